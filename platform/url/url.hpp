#pragma once

#include "platform/debug/debug.hpp"
#include "platform/error/error.hpp"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// URLs as web browsers read them: parsing, resolution of references against a base, the
// percent-encodings and the form-urlencoded query serializer.
namespace platform::url {

// Why a text is not a URL (or a setter was refused). `display()` is the message users see.
class ParseError : public platform::Error {
public:
  enum class Kind {
    EmptyHost,
    IdnaError,
    InvalidPort,
    InvalidIpv4Address,
    InvalidIpv6Address,
    InvalidDomainCharacter,
    RelativeUrlWithoutBase,
    RelativeUrlWithCannotBeABaseBase,
    SetHostOnCannotBeABaseUrl,
    Overflow,
  };

  explicit ParseError(Kind kind) : m_kind(kind) {}
  Kind kind() const { return m_kind; }
  // Such as "relative URL without a base" or "empty host".
  std::string display() const override;
  // The variant name, such as `RelativeUrlWithoutBase`.
  void write_debug(debug::Writer& w) const override;

private:
  Kind m_kind;
};

// What the host of a URL is; `None` when the URL has no host at all (`mailto:x`).
enum class HostKind { None, Domain, Ipv4, Ipv6, Opaque, Empty };

// Ordered query name/value pairs, encoded only when written into a URL.
using QueryPair = std::pair<std::string, std::string>;

// A parsed absolute URL. Always valid: every constructor parses, every setter keeps it valid.
class Url {
public:
  // Parses an absolute URL; throws `ParseError` ("relative URL without a base" for a text
  // without a scheme). Leading/trailing blanks and controls and every tab or newline are ignored.
  static Url parse(std::string_view text);
  // Parses `text` as a reference resolved against `base` (a full URL in `text` ignores `base`).
  static Url parse(std::string_view text, const Url& base);
  // Resolves `reference` against this URL: "issues.json" replaces the last path segment,
  // "/issues/5" replaces the path; the query and fragment of this URL are dropped. Throws
  // `ParseError`, e.g. "relative URL with a cannot-be-a-base base" when this URL has an opaque
  // path.
  Url join(std::string_view reference) const { return parse(reference, *this); }

  // The whole serialization, with the password in the clear: use it for requests, not for logs.
  const std::string& href() const { return m_href; }
  // The serialization with a non-empty password replaced by "***": for logs and errors.
  std::string display() const;
  // A copy without user name and password.
  Url without_credentials() const;

  // Lower-case scheme without ":", such as "https".
  const std::string& scheme() const { return m_scheme; }
  // True for http, https, ws, wss, ftp and file.
  bool is_special() const;
  // Percent-encoded user name; empty when there is none.
  const std::string& username() const { return m_username; }
  // Percent-encoded password; absent when empty.
  std::optional<std::string_view> password() const;
  // Serialized host ("example.com", "127.0.0.1", "[::1]"); absent when the URL has no host.
  std::optional<std::string_view> host() const;
  HostKind host_kind() const { return m_host_kind; }
  // The explicit port; absent when none was given or it is the scheme's default.
  std::optional<std::uint16_t> port() const { return m_port; }
  // The explicit port, else the scheme's default (80, 443, 21, ...), else absent.
  std::optional<std::uint16_t> port_or_known_default() const;
  // Serialized path: "/a/b" for hierarchical paths, the raw text for an opaque path.
  const std::string& path() const { return m_path; }
  // True when the path is opaque ("mailto:x", "host.example:3000"): nothing resolves against it.
  bool has_opaque_path() const { return m_opaque_path; }
  // Query without "?"; absent when the URL has no "?". Empty when it ends in "?".
  std::optional<std::string_view> query() const;
  // Fragment without "#"; absent when the URL has no "#".
  std::optional<std::string_view> fragment() const;

  // Replaces the query (absent removes the "?"); the text is percent-encoded where needed.
  void set_query(std::optional<std::string_view> query);
  // Replaces a hierarchical path, resolving "." and ".." and percent-encoding as a parse
  // would. Does nothing on a URL with an opaque path.
  void set_path(std::string_view path);
  // Replaces the fragment (absent removes the "#").
  void set_fragment(std::optional<std::string_view> fragment);
  // Replaces the host; throws "a cannot-be-a-base URL doesn't have a host to set" for an
  // opaque path, "empty host" for an empty host of a special URL, or the host parser's error.
  void set_host(std::string_view host);

  // `Url("https://user:***@host/")`: the masked serialization, never the password.
  void write_debug(debug::Writer& w) const;

  friend bool operator==(const Url& a, const Url& b) { return a.m_href == b.m_href; }

private:
  friend class Parser;
  Url() = default;
  void rebuild();
  std::string serialize(bool mask_password) const;

  std::string m_scheme;
  std::string m_username;
  std::string m_password;
  std::optional<std::string> m_host;
  HostKind m_host_kind = HostKind::None;
  std::optional<std::uint16_t> m_port;
  std::string m_path;
  bool m_opaque_path = false;
  std::optional<std::string> m_query;
  std::optional<std::string> m_fragment;
  std::string m_href;
};

// The application/x-www-form-urlencoded byte serializer: ASCII letters, digits and "*-._"
// unchanged, blank as "+", every other UTF-8 byte as "%XX" (upper-case hex).
std::string form_urlencode(std::string_view text);
// "name=value" pairs, each side form-urlencoded, joined by "&"; empty for no pairs.
std::string form_urlencode_pairs(std::span<const QueryPair> pairs);
// Sets the query of `url` to the encoded pairs, replacing any query. The "?" is always
// written, so a URL without pairs ends in "?".
void set_query_pairs(Url& url, std::span<const QueryPair> pairs);
// Appends the encoded pairs to the query of `url` ("?" first when it has none, "&" between
// pairs). No pairs leaves the URL unchanged.
void append_query_pairs(Url& url, std::span<const QueryPair> pairs);

// Percent-encodes `text` for use as one path segment: "/", "?", "#", "%", blanks, controls,
// non-ASCII and the characters a path never carries raw are encoded; letters, digits, "-",
// "_", "." and "~" stay.
std::string encode_path_segment(std::string_view text);
// Percent-encodes `text` with the path percent-encode set ("/" stays, "?" and "#" encoded).
std::string encode_path(std::string_view text);

} // namespace platform::url
