/*
 * Turns the host text of a URL into its kind and serialized form, or throws ParseError. Bracketed
 * text is read as IPv6 into eight 16-bit groups and written back in its shortest form. Hosts of
 * special schemes are percent-decoded and converted to an ASCII domain, and one whose last label
 * looks numeric must then be a valid IPv4 address. Other hosts stay opaque and merely have some
 * bytes encoded. The ICU converter is the one object shared between calls.
 */
#include "platform/url/host.hpp"

#include "platform/ascii/ascii.hpp"
#include "platform/url/percent.hpp"

#include <unicode/uidna.h>

#include <array>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace platform::url::host {

namespace {

using Kind = ParseError::Kind;

// '%' is absent from this set, so an opaque host may keep its percent escapes.
bool is_forbidden_host(unsigned char c) {
  switch (c) {
  case 0x00:
  case '\t':
  case '\n':
  case '\r':
  case ' ':
  case '#':
  case '/':
  case ':':
  case '<':
  case '>':
  case '?':
  case '@':
  case '[':
  case '\\':
  case ']':
  case '^':
  case '|':
    return true;
  default:
    return false;
  }
}

// Applied after percent-decoding, so a '%' still present here is literal text and is refused, as
// are the remaining control characters.
bool is_forbidden_domain(unsigned char c) {
  return is_forbidden_host(c) || c <= 0x1f || c == '%' || c == 0x7f;
}

// Returns at least one part, so callers may use back() without a check. Empty parts are kept:
// "1.2." gives "1", "2" and "". The views point into the caller's text, which must outlive them.
std::vector<std::string_view> split_dots(std::string_view text) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (true) {
    std::size_t dot = text.find('.', start);
    if (dot == std::string_view::npos) {
      parts.push_back(text.substr(start));
      return parts;
    }
    parts.push_back(text.substr(start, dot - start));
    start = dot + 1;
  }
}

// One IPv4 part in decimal, octal ("0" prefix) or hex ("0x" prefix). Values past 2^32 are
// clamped: they are refused later anyway, and the clamp keeps huge inputs from overflowing.
std::optional<std::uint64_t> parse_ipv4_number(std::string_view text) {
  if (text.empty()) {
    return std::nullopt;
  }
  unsigned radix = 10;
  // A bare "0x" leaves no digits and yields 0, because the loop below does not run. A lone "0" is
  // too short for either prefix and is read as decimal. "08" fails, as 8 is not an octal digit.
  if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    text.remove_prefix(2);
    radix = 16;
  } else if (text.size() >= 2 && text[0] == '0') {
    text.remove_prefix(1);
    radix = 8;
  }
  std::uint64_t value = 0;
  // The largest limit checked later is 2^32, so a clamped value is still too big for it. The next
  // step then computes at most 2^33 * 16 + 15, far inside 64 bits.
  constexpr std::uint64_t k_clamp = std::uint64_t{1} << 33;
  for (char c : text) {
    int digit = ascii::hex_value(c);
    if (digit < 0 || static_cast<unsigned>(digit) >= radix) {
      return std::nullopt;
    }
    value = value * radix + static_cast<unsigned>(digit);
    if (value > k_clamp) {
      value = k_clamp;
    }
  }
  return value;
}

bool ends_in_a_number(std::string_view text) {
  auto parts = split_dots(text);
  if (parts.back().empty()) {
    if (parts.size() == 1) {
      return false;
    }
    parts.pop_back();
  }
  std::string_view last = parts.back();
  if (!last.empty()) {
    bool digits = true;
    for (char c : last) {
      digits = digits && ascii::is_digit(c);
    }
    if (digits) {
      return true;
    }
  }
  return parse_ipv4_number(last).has_value();
}

std::string parse_ipv4(std::string_view text) {
  auto parts = split_dots(text);
  if (parts.back().empty() && parts.size() > 1) {
    parts.pop_back();
  }
  if (parts.size() > 4) {
    throw ParseError(Kind::InvalidIpv4Address);
  }
  std::vector<std::uint64_t> numbers;
  for (auto part : parts) {
    auto n = parse_ipv4_number(part);
    if (!n) {
      throw ParseError(Kind::InvalidIpv4Address);
    }
    numbers.push_back(*n);
  }
  for (std::size_t i = 0; i + 1 < numbers.size(); ++i) {
    if (numbers[i] > 255) {
      throw ParseError(Kind::InvalidIpv4Address);
    }
  }
  std::uint64_t ipv4 = numbers.back();
  // The last part fills all bytes the earlier parts leave open, so its limit is 256 to the power
  // of 5 minus the number of parts. For "127.1" that is 2^24, and the result is 127 * 2^24 + 1,
  // written 127.0.0.1.
  if (ipv4 >= (std::uint64_t{1} << (8 * (5 - numbers.size())))) {
    throw ParseError(Kind::InvalidIpv4Address);
  }
  for (std::size_t i = 0; i + 1 < numbers.size(); ++i) {
    ipv4 += numbers[i] << (8 * (3 - i));
  }
  std::string out;
  for (int shift = 24; shift >= 0; shift -= 8) {
    out += std::to_string((ipv4 >> shift) & 0xff);
    if (shift != 0) {
      out.push_back('.');
    }
  }
  return out;
}

// Fills the groups from the left and remembers in compress where "::" stood. Once the input is
// used up, the groups after that point are moved to the right end. Without "::" exactly eight
// groups are required.
std::array<std::uint16_t, 8> parse_ipv6(std::string_view input) {
  std::array<std::uint16_t, 8> address{};
  std::size_t slot = 0;
  std::optional<std::size_t> compress;
  std::size_t p = 0;
  const std::size_t n = input.size();
  // Reading past the end gives a zero byte, which the input may also contain, so the length is
  // tested separately.
  auto at = [&](std::size_t i) { return i < n ? input[i] : '\0'; };
  auto fail = [] { throw ParseError(Kind::InvalidIpv6Address); };

  if (at(p) == ':' && p < n) {
    if (at(p + 1) != ':' || p + 1 >= n) {
      fail();
    }
    p += 2;
    // A leading "::" stands for at least one zero group, so slot 0 stays zero and the gap begins
    // at 1.
    ++slot;
    compress = slot;
  }
  while (p < n) {
    if (slot == 8) {
      fail();
    }
    // The colon after a group is consumed together with that group, so a colon seen here is the
    // second one of "::". It may occur once.
    if (input[p] == ':') {
      if (compress) {
        fail();
      }
      ++p;
      ++slot;
      compress = slot;
      continue;
    }
    unsigned value = 0;
    std::size_t length = 0;
    // A fifth hex digit is left unread and fails below, since neither ':' nor the end follows the
    // group.
    while (length < 4 && p < n && ascii::hex_value(input[p]) >= 0) {
      value = value * 16 + static_cast<unsigned>(ascii::hex_value(input[p]));
      ++p;
      ++length;
    }
    if (p < n && input[p] == '.') {
      if (length == 0) {
        fail();
      }
      // The digits were read as hex, so go back and read them again as decimal. The dotted tail
      // needs two free slots, hence the limit of 6.
      p -= length;
      if (slot > 6) {
        fail();
      }
      int numbers_seen = 0;
      while (p < n) {
        std::optional<unsigned> v4;
        if (numbers_seen > 0) {
          if (input[p] == '.' && numbers_seen < 4) {
            ++p;
          } else {
            fail();
          }
        }
        if (p >= n || !ascii::is_digit(input[p])) {
          fail();
        }
        while (p < n && ascii::is_digit(input[p])) {
          auto digit = static_cast<unsigned>(input[p] - '0');
          if (!v4) {
            // A digit after a leading zero is refused, so "01" is an error here and not octal.
            v4 = digit;
          } else if (*v4 == 0) {
            fail();
          } else {
            v4 = *v4 * 10 + digit;
          }
          if (*v4 > 255) {
            fail();
          }
          ++p;
        }
        // Two decimal parts share one group: 192 and then 168 give 192 * 256 + 168 = 0xc0a8.
        address[slot] = static_cast<std::uint16_t>(address[slot] * 0x100 + *v4);
        ++numbers_seen;
        if (numbers_seen == 2 || numbers_seen == 4) {
          ++slot;
        }
      }
      if (numbers_seen != 4) {
        fail();
      }
      break;
    }
    if (p < n && input[p] == ':') {
      ++p;
      // A single colon at the end is an error, while "1::" passes because its second colon is
      // still unread.
      if (p >= n) {
        fail();
      }
    } else if (p < n) {
      fail();
    }
    address[slot] = static_cast<std::uint16_t>(value);
    ++slot;
  }
  if (compress) {
    // For "1::2" the groups are 1, 0, 2 with slot 3 and compress 2. One swap moves the 2 from
    // index 2 to index 7, and the zeros fill the gap.
    std::size_t swaps = slot - *compress;
    slot = 7;
    while (slot != 0 && swaps > 0) {
      std::swap(address[slot], address[*compress + swaps - 1]);
      --slot;
      --swaps;
    }
  } else if (slot != 8) {
    fail();
  }
  return address;
}

std::string serialize_ipv6(const std::array<std::uint16_t, 8>& address) {
  // The first longest run of two or more zero groups is written as "::".
  std::optional<std::size_t> compress;
  // Starting at 1 leaves a lone zero group as "0". With 1:0:0:2:0:0:0:3 the run of three beats the
  // earlier run of two and gives 1:0:0:2::3.
  std::size_t best = 1;
  for (std::size_t i = 0; i < 8;) {
    if (address[i] != 0) {
      ++i;
      continue;
    }
    std::size_t j = i;
    while (j < 8 && address[j] == 0) {
      ++j;
    }
    if (j - i > best) {
      best = j - i;
      compress = i;
    }
    i = j;
  }
  std::string out = "[";
  bool ignore_zero = false;
  for (std::size_t i = 0; i < 8; ++i) {
    if (ignore_zero && address[i] == 0) {
      continue;
    }
    ignore_zero = false;
    // The group before has already written its colon, so one more completes the "::"; at index 0
    // both are needed.
    if (compress == i) {
      out += i == 0 ? "::" : ":";
      ignore_zero = true;
      continue;
    }
    bool started = false;
    for (int shift = 12; shift >= 0; shift -= 4) {
      unsigned digit = (address[i] >> shift) & 0xFU;
      if (digit != 0 || started || shift == 0) {
        out.push_back(ascii::k_hex_lower[digit]);
        started = true;
      }
    }
    if (i != 7) {
      out.push_back(':');
    }
  }
  out.push_back(']');
  return out;
}

const UIDNA* uts46() {
  // Nontransitional with Bidi and ContextJ checks and without the STD3 rules, as browsers do.
  static const UIDNA* idna = [] {
    UErrorCode error = U_ZERO_ERROR;
    UIDNA* created = uidna_openUTS46(
        UIDNA_CHECK_BIDI | UIDNA_CHECK_CONTEXTJ | UIDNA_NONTRANSITIONAL_TO_ASCII, &error);
    // ICU warnings are negative and failures positive, so a warning still yields the converter. A
    // failed attempt is remembered as null, which callers have to check.
    return error > U_ZERO_ERROR ? nullptr : created;
  }();
  return idna;
}

std::string domain_to_ascii(const std::string& domain) {
  bool ascii = true;
  for (char c : domain) {
    ascii = ascii && static_cast<unsigned char>(c) < 0x80;
  }
  if (ascii) {
    std::string lowered = domain;
    for (char& c : lowered) {
      if (c >= 'A' && c <= 'Z') {
        c = static_cast<char>(c - 'A' + 'a');
      }
    }
    bool punycode = false;
    // A label with the "xn--" prefix goes through ICU even in plain ASCII, so that its encoded
    // form is checked.
    for (auto label : split_dots(lowered)) {
      punycode = punycode || label.starts_with("xn--");
    }
    if (!punycode) {
      return lowered;
    }
  }
  const UIDNA* idna = uts46();
  // The bound keeps the buffer size, twice the input plus 16, within the int32_t lengths ICU
  // takes.
  if (idna == nullptr || domain.size() > INT32_MAX / 8) {
    throw ParseError(Kind::IdnaError);
  }
  std::string out(domain.size() * 2 + 16, '\0');
  auto convert = [&](UIDNAInfo& info, UErrorCode& error) {
    return uidna_nameToASCII_UTF8(idna,
                                  domain.data(),
                                  static_cast<int32_t>(domain.size()),
                                  out.data(),
                                  static_cast<int32_t>(out.size()),
                                  &info,
                                  &error);
  };
  UIDNAInfo info = UIDNA_INFO_INITIALIZER;
  UErrorCode error = U_ZERO_ERROR;
  int32_t length = convert(info, error);
  if (error == U_BUFFER_OVERFLOW_ERROR && length > 0) {
    out.assign(static_cast<std::size_t>(length), '\0');
    // ICU functions do nothing when handed a failed error code, so it must be reset before the
    // retry with the exact length.
    info = UIDNA_INFO_INITIALIZER;
    error = U_ZERO_ERROR;
    length = convert(info, error);
  }
  // Hyphen placement and DNS lengths are not checked for URLs.
  constexpr std::uint32_t k_ignored = UIDNA_ERROR_HYPHEN_3_4 | UIDNA_ERROR_LEADING_HYPHEN |
                                      UIDNA_ERROR_TRAILING_HYPHEN | UIDNA_ERROR_EMPTY_LABEL |
                                      UIDNA_ERROR_LABEL_TOO_LONG | UIDNA_ERROR_DOMAIN_NAME_TOO_LONG;
  // A length of zero means that mapping removed every character, which leaves no host.
  if (error > U_ZERO_ERROR || (info.errors & ~k_ignored) != 0 || length <= 0) {
    throw ParseError(Kind::IdnaError);
  }
  out.resize(static_cast<std::size_t>(length));
  return out;
}

} // namespace

Host parse(std::string_view input, bool special) {
  if (input.starts_with('[')) {
    if (!input.ends_with(']') || input.size() < 2) {
      throw ParseError(Kind::InvalidIpv6Address);
    }
    return {HostKind::Ipv6, serialize_ipv6(parse_ipv6(input.substr(1, input.size() - 2)))};
  }
  if (!special) {
    for (char c : input) {
      if (is_forbidden_host(static_cast<unsigned char>(c))) {
        throw ParseError(Kind::InvalidDomainCharacter);
      }
    }
    Host host{input.empty() ? HostKind::Empty : HostKind::Opaque, {}};
    percent::append_encoded(host.text, input, percent::Set::C0Control);
    return host;
  }
  // Decoding comes first so that escaped letters are mapped like plain ones. The forbidden
  // characters are checked on the result, since "%2F" turns into a '/' only here.
  std::string ascii = domain_to_ascii(percent::decode(input));
  for (char c : ascii) {
    if (is_forbidden_domain(static_cast<unsigned char>(c))) {
      throw ParseError(Kind::InvalidDomainCharacter);
    }
  }
  if (ends_in_a_number(ascii)) {
    return {HostKind::Ipv4, parse_ipv4(ascii)};
  }
  return {HostKind::Domain, std::move(ascii)};
}

} // namespace platform::url::host
