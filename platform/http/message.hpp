#pragma once

#include "platform/debug/debug.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform::http {

enum class Method { Get, Head, Post, Put, Patch, Delete, Options };

// The method as sent on the request line, such as "GET".
std::string_view method_name(Method method);

// One header field. A sensitive value (credentials, API keys) shows as the mask in every
// debug form.
struct Header {
  std::string name;
  std::string value;
  bool sensitive = false;
};

// A request body and the media type sent as its Content-Type.
struct Body {
  std::string media_type;
  std::string bytes;
};

// "Basic " and the Base64 form of `user:password` (an empty password still gives "user:").
std::string basic_authorization(std::string_view user, std::string_view password);

// One request. Headers are sent in the order given, after the client's default headers that
// the request does not name itself.
struct Request {
  Method method = Method::Get;
  // The whole serialized URL, query included; it is sent as it stands.
  std::string url;
  std::vector<Header> headers;
  std::optional<Body> body;

  Request(Method m, std::string u) : method(m), url(std::move(u)) {}

  // Appends a header; `sensitive` hides its value in debug forms.
  Request& header(std::string name, std::string value, bool sensitive = false);
  // Appends "Authorization: Basic …", sensitive unless said otherwise.
  Request& basic_auth(std::string_view user, std::string_view password, bool sensitive = true);
  // Appends "Authorization: Bearer <token>", sensitive unless said otherwise.
  Request& bearer_auth(std::string_view token, bool sensitive = true);
  // Sets the body; its media type replaces any Content-Type header.
  Request& body_bytes(std::string media_type, std::string bytes);

  // `Request { method: GET, url: "…", headers: {"a": "1", "authorization": ***}, body: … }`;
  // the URL's password masked, the body shown by media type and length only.
  void write_debug(debug::Writer& w) const;
};

// A media type split into its parts: type and subtype lower-cased, parameter names
// lower-cased, quoted parameter values unquoted.
struct MediaType {
  std::string type;
  std::string subtype;
  std::vector<std::pair<std::string, std::string>> parameters;

  // "type/subtype" without parameters.
  std::string essence() const { return type + "/" + subtype; }
  // The value of the first parameter of that name (compared without regard to ASCII case).
  std::optional<std::string_view> parameter(std::string_view name) const;

  void write_debug(debug::Writer& w) const;
};

// Parses "type/subtype; name=value; …"; absent when the text is not a media type.
std::optional<MediaType> parse_media_type(std::string_view text);

// True when every byte is visible ASCII (0x20 to 0x7E) or a tab: the values that are safe to
// read as text.
bool is_visible_ascii(std::string_view value);

// A character that may stand in a token (a header name, a media type, a parameter name).
bool is_token_char(char c);

// A received answer: the status, every header in the order received (repeated ones kept), the
// whole body.
struct Response {
  std::string url;
  int status = 0;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;

  // The first value of the header `name` (case-insensitive).
  std::optional<std::string_view> header(std::string_view name) const;
  // Every value of the header `name`, in the order received.
  std::vector<std::string_view> header_values(std::string_view name) const;
  // The first Content-Type value when it is visible ASCII, else absent: such an answer counts
  // as "application/octet-stream".
  std::optional<std::string_view> content_type() const;

  // `Response { url: "…", status: 200, headers: {…} }` without the body.
  void write_debug(debug::Writer& w) const;

  // A view whose debug form also shows the body (quoted when UTF-8, else its length).
  struct WithBody {
    const Response& response;
    void write_debug(debug::Writer& w) const;
  };
  WithBody with_body() const { return WithBody{*this}; }
};

} // namespace platform::http
