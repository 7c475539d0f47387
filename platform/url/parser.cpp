/*
 * Parses URL text with a state machine that reads one byte at a time and fills the fields of a
 * Url, resolving against a base when one is given. Each state handles the current byte, chooses
 * the next state and may move the position back so that the next state sees the same byte. Text
 * collects in a shared buffer until a delimiter shows what it was. The same machine, started at
 * the path, replaces the path of an existing Url, while replacing the host goes straight to the
 * host parser. Each entry point calls rebuild once the fields are final.
 */
#include "platform/url/parser.hpp"

#include "platform/url/host.hpp"
#include "platform/url/percent.hpp"

#include <cstddef>
#include <cstdint>
#include <limits>

namespace platform::url {

namespace {

using Kind = ParseError::Kind;
using percent::Set;

enum class State {
  SchemeStart,
  Scheme,
  NoScheme,
  SpecialRelativeOrAuthority,
  PathOrAuthority,
  Relative,
  RelativeSlash,
  SpecialAuthoritySlashes,
  SpecialAuthorityIgnoreSlashes,
  Authority,
  Host,
  Port,
  File,
  FileSlash,
  FileHost,
  PathStart,
  Path,
  OpaquePath,
  Query,
  Fragment,
};

// Bytes are fed in as 0 to 255, so -1 cannot be mistaken for one of them, not even a zero byte.
constexpr int k_eof = -1;

bool is_alpha(int c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool is_digit(int c) {
  return c >= '0' && c <= '9';
}
char to_lower(int c) {
  return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
}

bool is_windows_drive_letter(std::string_view s) {
  return s.size() == 2 && is_alpha(s[0]) && (s[1] == ':' || s[1] == '|');
}
bool is_normalized_windows_drive_letter(std::string_view s) {
  return s.size() == 2 && is_alpha(s[0]) && s[1] == ':';
}
// The letter must stand alone as a segment: "C:/x" and "C|" match, "C:x" does not.
bool starts_with_windows_drive_letter(std::string_view s) {
  if (s.size() < 2 || !is_windows_drive_letter(s.substr(0, 2))) {
    return false;
  }
  return s.size() == 2 || s[2] == '/' || s[2] == '\\' || s[2] == '?' || s[2] == '#';
}

bool iequals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) {
    return false;
  }
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (to_lower(a[i]) != to_lower(b[i])) {
      return false;
    }
  }
  return true;
}
// Escaped dots count as dots, in either case, so "%2E" cannot be used to keep a dot segment in the
// path.
bool is_single_dot(std::string_view s) {
  return s == "." || iequals(s, "%2e");
}
bool is_double_dot(std::string_view s) {
  return s == ".." || iequals(s, ".%2e") || iequals(s, "%2e.") || iequals(s, "%2e%2e");
}

// Gives "C:" for "/C:/x". The view points into path, and its first character is skipped as the
// leading slash.
std::string_view first_segment(const std::string& path) {
  if (path.empty()) {
    return {};
  }
  std::size_t end = path.find('/', 1);
  return std::string_view(path).substr(1, end == std::string::npos ? end : end - 1);
}

} // namespace

struct Parser::Machine {
  std::string_view in;
  // Not owned, and null when there is no base. It must stay alive until run returns.
  const Url* base = nullptr;
  Url url;
  State state = State::SchemeStart;
  // Set when one part of an existing Url is replaced. The path then takes '?' and '#' as ordinary
  // characters.
  bool override_state = false;
  // Signed because stepping back from the first byte makes it -1 until the loop adds one.
  std::ptrdiff_t p = 0;
  std::string buffer;
  bool special = false;
  bool at_sign_seen = false;
  bool inside_brackets = false;
  bool password_token_seen = false;

  [[nodiscard]] std::ptrdiff_t size() const { return static_cast<std::ptrdiff_t>(in.size()); }
  // The text after the current byte, for looking ahead; from_pointer includes the current byte.
  [[nodiscard]] std::string_view remaining() const {
    return p + 1 < size() ? in.substr(static_cast<std::size_t>(p + 1)) : std::string_view();
  }
  [[nodiscard]] std::string_view from_pointer() const {
    return p < size() ? in.substr(static_cast<std::size_t>(p)) : std::string_view();
  }

  void set_scheme(std::string scheme) {
    url.m_scheme = std::move(scheme);
    // Must match the scheme, as it decides whether '\' acts as a slash, how the host is read and
    // how the query is encoded.
    special = is_special_scheme(url.m_scheme);
  }
  void set_host(const host::Host& h) {
    url.m_host = h.text;
    url.m_host_kind = h.kind;
  }
  void set_empty_host() {
    url.m_host = std::string();
    url.m_host_kind = HostKind::Empty;
  }
  void copy_authority_from_base() {
    url.m_username = base->m_username;
    url.m_password = base->m_password;
    url.m_host = base->m_host;
    url.m_host_kind = base->m_host_kind;
    url.m_port = base->m_port;
  }
  // Removes the last segment: "/a/b" becomes "/a", and "/a" becomes empty. In a file URL a path
  // that is just a drive, such as "/C:", stays, so ".." cannot climb above it.
  void shorten_path() {
    std::string& path = url.m_path;
    if (url.m_scheme == "file" && path.size() == 3 &&
        is_normalized_windows_drive_letter(std::string_view(path).substr(1))) {
      return;
    }
    std::size_t slash = path.rfind('/');
    if (slash != std::string::npos) {
      path.resize(slash);
    }
  }
  [[nodiscard]] host::Host parse_host() const { return host::parse(buffer, special); }

  // Feeds each byte and then the end marker. A state that steps back at the end marker leaves p
  // below size, so the loop goes on and the next state gets the end marker as well.
  void run() {
    for (;; ++p) {
      int c = p < size() ? static_cast<unsigned char>(in[static_cast<std::size_t>(p)]) : k_eof;
      step(c);
      if (p >= size()) {
        return;
      }
    }
  }

  void step(int c);
};

void Parser::Machine::step(int c) {
  switch (state) {
  case State::SchemeStart:
    if (is_alpha(c)) {
      buffer.push_back(to_lower(c));
      state = State::Scheme;
    } else {
      state = State::NoScheme;
      --p;
    }
    return;

  case State::Scheme:
    if (is_alpha(c) || is_digit(c) || c == '+' || c == '-' || c == '.') {
      buffer.push_back(to_lower(c));
    } else if (c == ':') {
      // A moved-from string has no specified content, hence the clear that follows.
      set_scheme(std::move(buffer));
      buffer.clear();
      if (url.m_scheme == "file") {
        state = State::File;
      } else if (special && base != nullptr && base->m_scheme == url.m_scheme) {
        state = State::SpecialRelativeOrAuthority;
      } else if (special) {
        state = State::SpecialAuthoritySlashes;
      } else if (remaining().starts_with('/')) {
        state = State::PathOrAuthority;
        ++p;
      } else {
        url.m_opaque_path = true;
        state = State::OpaquePath;
      }
    } else {
      // Not a scheme after all: start over as a relative reference.
      buffer.clear();
      state = State::NoScheme;
      // The loop adds one, so reading resumes at the first byte.
      p = -1;
    }
    return;

  case State::NoScheme:
    if (base == nullptr) {
      throw ParseError(Kind::RelativeUrlWithoutBase);
    }
    // An opaque base has no segments to resolve against, so a bare fragment is all that can be
    // applied to it.
    if (base->m_opaque_path && c != '#') {
      throw ParseError(Kind::RelativeUrlWithCannotBeABaseBase);
    }
    if (base->m_opaque_path) {
      set_scheme(base->m_scheme);
      url.m_path = base->m_path;
      url.m_opaque_path = true;
      url.m_query = base->m_query;
      url.m_fragment = std::string();
      state = State::Fragment;
    } else if (base->m_scheme != "file") {
      state = State::Relative;
      --p;
    } else {
      state = State::File;
      --p;
    }
    return;

  case State::SpecialRelativeOrAuthority:
    if (c == '/' && remaining().starts_with('/')) {
      state = State::SpecialAuthorityIgnoreSlashes;
      ++p;
    } else {
      state = State::Relative;
      --p;
    }
    return;

  case State::PathOrAuthority:
    if (c == '/') {
      state = State::Authority;
    } else {
      state = State::Path;
      --p;
    }
    return;

  case State::Relative:
    set_scheme(base->m_scheme);
    if (c == '/' || (special && c == '\\')) {
      state = State::RelativeSlash;
    } else {
      // With base path /a/b and query q, an empty reference keeps both, "?x" replaces the query,
      // and "c" drops the query and the last segment to give /a/c.
      copy_authority_from_base();
      url.m_path = base->m_path;
      url.m_query = base->m_query;
      if (c == '?') {
        url.m_query = std::string();
        state = State::Query;
      } else if (c == '#') {
        url.m_fragment = std::string();
        state = State::Fragment;
      } else if (c != k_eof) {
        url.m_query.reset();
        shorten_path();
        state = State::Path;
        --p;
      }
    }
    return;

  case State::RelativeSlash:
    if (special && (c == '/' || c == '\\')) {
      state = State::SpecialAuthorityIgnoreSlashes;
    } else if (c == '/') {
      state = State::Authority;
    } else {
      copy_authority_from_base();
      state = State::Path;
      --p;
    }
    return;

  case State::SpecialAuthoritySlashes:
    state = State::SpecialAuthorityIgnoreSlashes;
    if (c == '/' && remaining().starts_with('/')) {
      ++p;
    } else {
      --p;
    }
    return;

  case State::SpecialAuthorityIgnoreSlashes:
    if (c != '/' && c != '\\') {
      state = State::Authority;
      --p;
    }
    return;

  case State::Authority:
    // The last '@' ends the user info. In "a@b@c" the first one stores "a"; at the second the
    // buffer becomes "%40b" and is added to it, leaving c as the host.
    if (c == '@') {
      if (at_sign_seen) {
        buffer.insert(0, "%40");
      }
      at_sign_seen = true;
      for (char b : buffer) {
        // The first colon separates name and password; later ones belong to the password.
        if (b == ':' && !password_token_seen) {
          password_token_seen = true;
          continue;
        }
        percent::append_encoded(password_token_seen ? url.m_password : url.m_username,
                                static_cast<unsigned char>(b),
                                Set::Userinfo);
      }
      buffer.clear();
    } else if (c == k_eof || c == '/' || c == '?' || c == '#' || (special && c == '\\')) {
      if (at_sign_seen && buffer.empty()) {
        throw ParseError(Kind::EmptyHost);
      }
      // The buffer turned out to hold host and port, so go back over it. With three characters
      // buffered p drops by four, and the loop's increment lands on the first of them.
      p -= static_cast<std::ptrdiff_t>(buffer.size()) + 1;
      buffer.clear();
      state = State::Host;
    } else {
      buffer.push_back(static_cast<char>(c));
    }
    return;

  case State::Host:
    // Colons inside brackets belong to an IPv6 address and do not start a port.
    if (c == ':' && !inside_brackets) {
      if (buffer.empty()) {
        throw ParseError(Kind::EmptyHost);
      }
      set_host(parse_host());
      buffer.clear();
      state = State::Port;
    } else if (c == k_eof || c == '/' || c == '?' || c == '#' || (special && c == '\\')) {
      --p;
      if (special && buffer.empty()) {
        throw ParseError(Kind::EmptyHost);
      }
      set_host(parse_host());
      buffer.clear();
      state = State::PathStart;
    } else {
      if (c == '[') {
        inside_brackets = true;
      } else if (c == ']') {
        inside_brackets = false;
      }
      buffer.push_back(static_cast<char>(c));
    }
    return;

  case State::Port:
    if (is_digit(c)) {
      // Leading zeros are allowed, so cap the value instead of the length.
      buffer.push_back(static_cast<char>(c));
      // Dropping a zero once there are six digits keeps the value: "000080" becomes "00080", which
      // is 80.
      if (buffer.size() > 5 && buffer.front() == '0') {
        buffer.erase(0, 1);
      }
    } else if (c == k_eof || c == '/' || c == '?' || c == '#' || (special && c == '\\')) {
      if (!buffer.empty()) {
        // More than five digits without a leading zero is at least 100000, so it is refused
        // without calling stoul, which could throw on very long input.
        unsigned long value = buffer.size() > 5 ? 65536UL : std::stoul(buffer);
        if (value > 65535) {
          throw ParseError(Kind::InvalidPort);
        }
        auto port = static_cast<std::uint16_t>(value);
        // A port equal to the scheme's default is stored as absent, so both spellings give the
        // same Url.
        if (default_port(url.m_scheme) == port) {
          url.m_port.reset();
        } else {
          url.m_port = port;
        }
        buffer.clear();
      }
      state = State::PathStart;
      --p;
    } else {
      throw ParseError(Kind::InvalidPort);
    }
    return;

  case State::File:
    set_scheme("file");
    set_empty_host();
    if (c == '/' || c == '\\') {
      state = State::FileSlash;
    } else if (base != nullptr && base->m_scheme == "file") {
      url.m_host = base->m_host;
      url.m_host_kind = base->m_host_kind;
      url.m_path = base->m_path;
      url.m_query = base->m_query;
      if (c == '?') {
        url.m_query = std::string();
        state = State::Query;
      } else if (c == '#') {
        url.m_fragment = std::string();
        state = State::Fragment;
      } else if (c != k_eof) {
        url.m_query.reset();
        // A drive letter replaces the whole base path: "file:C:/x" keeps nothing of it, whereas
        // "x" loses just the last segment.
        if (!starts_with_windows_drive_letter(from_pointer())) {
          shorten_path();
        } else {
          url.m_path.clear();
        }
        state = State::Path;
        --p;
      }
    } else {
      state = State::Path;
      --p;
    }
    return;

  case State::FileSlash:
    if (c == '/' || c == '\\') {
      state = State::FileHost;
    } else {
      if (base != nullptr && base->m_scheme == "file") {
        url.m_host = base->m_host;
        url.m_host_kind = base->m_host_kind;
        std::string_view drive = first_segment(base->m_path);
        if (!starts_with_windows_drive_letter(from_pointer()) &&
            is_normalized_windows_drive_letter(drive)) {
          url.m_path += '/';
          url.m_path += drive;
        }
      }
      state = State::Path;
      --p;
    }
    return;

  case State::FileHost:
    if (c == k_eof || c == '/' || c == '\\' || c == '?' || c == '#') {
      --p;
      if (is_windows_drive_letter(buffer)) {
        // The buffer is kept and becomes the first path segment.
        state = State::Path;
      } else if (buffer.empty()) {
        set_empty_host();
        state = State::PathStart;
      } else {
        host::Host h = parse_host();
        if (h.text == "localhost") {
          set_empty_host();
        } else {
          set_host(h);
        }
        buffer.clear();
        state = State::PathStart;
      }
    } else {
      buffer.push_back(static_cast<char>(c));
    }
    return;

  case State::PathStart:
    if (special) {
      state = State::Path;
      if (c != '/' && c != '\\') {
        --p;
      }
    } else if (!override_state && c == '?') {
      url.m_query = std::string();
      state = State::Query;
    } else if (!override_state && c == '#') {
      url.m_fragment = std::string();
      state = State::Fragment;
    } else if (c != k_eof) {
      state = State::Path;
      if (c != '/') {
        --p;
      }
    } else if (override_state && !url.m_host) {
      url.m_path += '/';
    }
    return;

  case State::Path:
    if (c == k_eof || c == '/' || (special && c == '\\') ||
        (!override_state && (c == '?' || c == '#'))) {
      bool slash = c == '/' || (special && c == '\\');
      // A dot segment at the end leaves a trailing slash: "/a/b/.." gives "/a/". Before another
      // slash nothing is added, since the next segment brings its own: "/a/../c" gives "/c".
      if (is_double_dot(buffer)) {
        shorten_path();
        if (!slash) {
          url.m_path += '/';
        }
      } else if (is_single_dot(buffer) && !slash) {
        url.m_path += '/';
      } else if (!is_single_dot(buffer)) {
        // Only the first segment of a file path can be a drive; there "C|" is rewritten to "C:".
        if (url.m_scheme == "file" && url.m_path.empty() && is_windows_drive_letter(buffer)) {
          buffer[1] = ':';
        }
        url.m_path += '/';
        url.m_path += buffer;
      }
      buffer.clear();
      if (c == '?') {
        url.m_query = std::string();
        state = State::Query;
      } else if (c == '#') {
        url.m_fragment = std::string();
        state = State::Fragment;
      }
    } else {
      percent::append_encoded(buffer, static_cast<unsigned char>(c), Set::Path);
    }
    return;

  case State::OpaquePath:
    if (c == '?') {
      url.m_query = std::string();
      state = State::Query;
    } else if (c == '#') {
      url.m_fragment = std::string();
      state = State::Fragment;
    } else if (c == ' ') {
      // A blank right before "?" or "#" is encoded so that it survives their removal.
      std::string_view rest = remaining();
      url.m_path += rest.starts_with('?') || rest.starts_with('#') ? "%20" : " ";
    } else if (c != k_eof) {
      percent::append_encoded(url.m_path, static_cast<unsigned char>(c), Set::C0Control);
    }
    return;

  case State::Query:
    if (c == '#' && !override_state) {
      url.m_fragment = std::string();
      state = State::Fragment;
    } else if (c != k_eof) {
      // Each change to the Query state first assigns an empty string, so the optional holds a
      // value here. It also keeps "a?" distinct from "a", whose query is absent. The fragment
      // works the same way.
      percent::append_encoded(
          *url.m_query, static_cast<unsigned char>(c), special ? Set::SpecialQuery : Set::Query);
    }
    return;

  case State::Fragment:
    if (c != k_eof) {
      percent::append_encoded(*url.m_fragment, static_cast<unsigned char>(c), Set::Fragment);
    }
    return;
  }
}

Url Parser::parse(std::string_view input, const Url* base) {
  Machine m;
  m.in = input;
  m.base = base;
  m.run();
  m.url.rebuild();
  // A member is not moved implicitly on return, so without std::move the Url would be copied.
  return std::move(m.url);
}

// Works on a copy and assigns it at the end, so an exception leaves url as it was. An opaque path
// is left unchanged without an error.
void Parser::replace_path(Url& url, std::string_view input) {
  if (url.m_opaque_path) {
    return;
  }
  Machine m;
  m.in = input;
  m.url = url;
  m.url.m_path.clear();
  // The scheme was copied along with the Url and not set through set_scheme, so this flag has to
  // be filled in by hand.
  m.special = is_special_scheme(url.m_scheme);
  m.state = State::PathStart;
  m.override_state = true;
  m.run();
  m.url.rebuild();
  url = std::move(m.url);
}

// Replaces the host alone; port and user info stay. The whole input goes to the host parser, so
// for a special URL "h:80" is refused for its colon and does not set a port. The fields are
// touched after parsing succeeds.
void Parser::replace_host(Url& url, std::string_view input) {
  if (url.m_opaque_path) {
    throw ParseError(Kind::SetHostOnCannotBeABaseUrl);
  }
  bool special = is_special_scheme(url.m_scheme);
  if (input.empty()) {
    // Among the special schemes just file may have an empty host.
    if (special && url.m_scheme != "file") {
      throw ParseError(Kind::EmptyHost);
    }
    url.m_host = std::string();
    url.m_host_kind = HostKind::Empty;
  } else {
    host::Host h = host::parse(input, special);
    if (url.m_scheme == "file" && h.text == "localhost") {
      h = {HostKind::Empty, {}};
    }
    url.m_host = std::move(h.text);
    url.m_host_kind = h.kind;
  }
  url.rebuild();
}

} // namespace platform::url
