#pragma once

#include "icinga2_client/types/ipv6.hpp"
#include "icinga2_client/types/names.hpp"
#include "platform/json/codec.hpp"
#include "platform/json/options.hpp"
#include "platform/time/time.hpp"

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

// The value readers of the Icinga2 records, for `json::field(...).with<Reader>()` rows, and the
// reading rules every Icinga2 answer is read under.
namespace icinga2_client::json_readers {

namespace json = platform::json;
namespace time = platform::time;

// 127 open arrays and objects at most (the answer's outer object is the first), skipped values
// counted too; errors carry their path, within held values too; bytes after the first complete
// value are not examined.
inline constexpr json::ReadOptions k_read_options{
    .max_depth = 127,
    .count_skipped_depth = true,
    .track_path = true,
    .track_path_in_held = true,
    .allow_trailing = true,
    .variant_list = json::VariantList::OneOf,
    .enum_other_kind = json::EnumOtherKind::InvalidType,
};

// Seconds since the Unix epoch (any JSON number) as a UTC date-time; fails "timestamp was not in
// range" outside -9999-01-01T00:00:00Z..9999-12-31T23:59:59Z.
time::DateTime timestamp_from_seconds(double seconds);
// The seconds of a date-time as a double (for writing).
double seconds_of(const time::DateTime& value);

// A required timestamp: 0 is the epoch; null and non-numbers are type errors.
template <class R> time::DateTime deserialize_icinga_timestamp(R& r) {
  if (r.peek() != json::Token::Number) {
    r.fail_invalid_type("f64");
  }
  const json::Number n = r.read_number();
  try {
    return timestamp_from_seconds(n.as_double());
  } catch (const time::TimeError& e) {
    r.fail(e.display());
  }
}

// As `deserialize_icinga_timestamp`, but a number equal to zero (tested before any scaling)
// means not set.
template <class R> std::optional<time::DateTime> deserialize_optional_icinga_timestamp(R& r) {
  if (r.peek() != json::Token::Number) {
    r.fail_invalid_type("f64");
  }
  const json::Number n = r.read_number();
  const bool zero = (n.kind == json::Number::Kind::Unsigned && n.u == 0) ||
                    (n.kind == json::Number::Kind::Signed && n.i == 0) ||
                    (n.kind == json::Number::Kind::Float && n.f == 0.0);
  if (zero) {
    return std::nullopt;
  }
  try {
    return timestamp_from_seconds(n.as_double());
  } catch (const time::TimeError& e) {
    r.fail(e.display());
  }
}

// How the empty-string-or-parse reader turns a non-empty text into its target.
template <class T> struct ParseText;
template <class Tag> struct ParseText<types::names::Name<Tag>> {
  template <class R> static types::names::Name<Tag> parse(R&, std::string text) {
    return types::names::Name<Tag>(std::move(text));
  }
  static const std::string& text(const types::names::Name<Tag>& value) { return value.text; }
};
template <> struct ParseText<types::Ipv6Address> {
  template <class R> static types::Ipv6Address parse(R& r, const std::string& text) {
    auto address = types::Ipv6Address::parse(text);
    if (!address) {
      r.fail("invalid IPv6 address syntax");
    }
    return *address;
  }
  static std::string text(const types::Ipv6Address& value) { return value.text(); }
};
template <> struct ParseText<std::string> {
  template <class R> static std::string parse(R&, std::string text) { return text; }
  static const std::string& text(const std::string& value) { return value; }
};

// null or "" give not set; any other JSON string is converted to `T` unchanged; other JSON
// types are type errors.
template <class T, class R> std::optional<T> deserialize_empty_string_or_parse(R& r) {
  const json::Token t = r.peek();
  if (t == json::Token::Null) {
    r.read_null();
    return std::nullopt;
  }
  if (t != json::Token::String) {
    r.fail_invalid_type("a string");
  }
  std::string text(r.read_string());
  if (text.empty()) {
    return std::nullopt;
  }
  return ParseText<T>::parse(r, std::move(text));
}

// null or "" give not set; any other JSON string is the text unchanged.
template <class R> std::optional<std::string> deserialize_empty_string_or_string(R& r) {
  return deserialize_empty_string_or_parse<std::string>(r);
}

// A JSON number of seconds as a signed duration (an integer in the signed 64-bit range, or a
// number with a fraction or an exponent to the nanosecond); null gives not set; an integer past
// the range is a range error.
template <class R> std::optional<time::Duration> deserialize_optional_seconds_as_duration(R& r) {
  const json::Token t = r.peek();
  if (t == json::Token::Null) {
    r.read_null();
    return std::nullopt;
  }
  if (t != json::Token::Number) {
    r.fail_invalid_type("i64");
  }
  const json::Number n = r.read_number();
  // Icinga2 2.13 sends a fractional interval ("check_interval = 1.5s" comes back as 1.5) as the
  // number it holds: read to the nanosecond. Anything past the signed 64-bit range of seconds
  // fails as the integer reader says.
  if (n.kind == json::Number::Kind::Float && std::isfinite(n.f) && n.f > -9.2e18 && n.f < 9.2e18) {
    const double whole = std::floor(n.f);
    return time::Duration::from_parts(static_cast<std::int64_t>(whole),
                                      std::llround((n.f - whole) * 1e9));
  }
  return time::Duration{json::integer_from<std::int64_t>(r, n), 0};
}

// A value that carries no data.
struct Nothing {
  void write_debug(platform::debug::Writer& w) const { w.raw("()"); }
};

// The row readers (`json::field(...).with<Timestamp>()`) over the functions above. Each also
// writes its value back in the form it reads.
struct Timestamp {
  template <class R> static void read(R& r, time::DateTime& out) {
    out = deserialize_icinga_timestamp(r);
  }
  static void write(json::Writer& w, const time::DateTime& value) { w.number(seconds_of(value)); }
};

struct OptionalTimestamp {
  template <class R> static void read(R& r, std::optional<time::DateTime>& out) {
    out = deserialize_optional_icinga_timestamp(r);
  }
  static void write(json::Writer& w, const std::optional<time::DateTime>& value) {
    w.number(value ? seconds_of(*value) : 0.0);
  }
};

template <class T> struct EmptyStringOrParse {
  template <class R> static void read(R& r, std::optional<T>& out) {
    out = deserialize_empty_string_or_parse<T>(r);
  }
  static void write(json::Writer& w, const std::optional<T>& value) {
    w.string(value ? std::string(ParseText<T>::text(*value)) : std::string());
  }
};

using EmptyStringOrString = EmptyStringOrParse<std::string>;

struct SecondsDuration {
  template <class R> static void read(R& r, std::optional<time::Duration>& out) {
    out = deserialize_optional_seconds_as_duration(r);
  }
  static void write(json::Writer& w, const std::optional<time::Duration>& value) {
    if (value) {
      w.number(value->seconds);
    } else {
      w.null();
    }
  }
};

// Accepts only null.
struct NullOnly {
  template <class R> static void read(R& r, std::optional<Nothing>& out) {
    if (r.peek() != json::Token::Null) {
      r.fail_invalid_type("unit");
    }
    r.read_null();
    out.reset();
  }
  static void write(json::Writer& w, const std::optional<Nothing>&) { w.null(); }
};

} // namespace icinga2_client::json_readers
