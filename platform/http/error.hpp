#pragma once

#include "platform/error/error.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace platform::http {

// A failed HTTP exchange or client set-up. Never carries a header value or a password: URLs
// are kept with the password of their user information masked.
class Error : public platform::Error {
public:
  enum class Kind {
    Builder,       // the client or the request could not be built (bad URL, option, scheme)
    InvalidHeader, // a header name or value that cannot be sent (CR, LF, NUL, bad name)
    Connect,       // no connection: refused, unreachable, name not resolved
    Tls,           // TLS handshake or certificate verification failed
    Timeout,       // the exchange took longer than the client's time-out
    Send,          // sending the request failed after connecting
    Receive,       // the answer broke off or could not be read after its status line
    Pem,           // a PEM text holds no usable certificate
  };

  // `url` is masked here; `message` is the library's reason, without secrets.
  Error(Kind kind, std::optional<std::string_view> url, std::string message);

  Kind kind() const { return m_kind; }
  // The request URL with its password masked; absent for client and PEM errors.
  const std::optional<std::string>& url() const { return m_url; }
  // The lower-level reason, such as curl's error text.
  const std::string& message() const { return m_message; }

  // Such as "error sending request for url (https://host/path?q): operation timed out".
  std::string display() const override;
  // `Timeout { url: "…", message: "…" }`.
  void write_debug(debug::Writer& w) const override;

private:
  Kind m_kind;
  std::optional<std::string> m_url;
  std::string m_message;
};

// The name of a kind as it appears in the debug form, such as "Timeout".
std::string_view kind_name(Error::Kind kind);

// `url` with a non-empty password of its user information replaced by the mask, and every
// other byte as written. The authority is found as the URL parser finds it, whatever the
// spelling ("HTTP:/u:p@h", "http:u:p@h", tabs inside), else after the first "://".
std::string mask_url_password(std::string_view url);

} // namespace platform::http
