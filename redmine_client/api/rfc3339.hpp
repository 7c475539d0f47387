#pragma once

#include "platform/json/json.hpp"
#include "platform/time/time.hpp"
#include "redmine_client/api/date.hpp"

#include <optional>
#include <string>

// Field readers of the date-times and dates in Redmine records, for both reader forms.
namespace redmine_client::api {

namespace json = platform::json;

// Reads a JSON string as an RFC 3339 date-time, keeping its offset. A value that is not a
// string fails with the invalid-type error, a text that does not parse with the date-time
// parser's message.
template <class R> platform::time::DateTime deserialize_rfc3339(R& r) {
  if (r.peek() != json::Token::String) {
    r.fail_invalid_type("an RFC 3339 formatted date and time string");
  }
  std::string text(r.read_string());
  try {
    return platform::time::parse_rfc3339(text);
  } catch (const platform::time::TimeError& e) {
    r.fail(e.display());
  }
}

// null gives no value; anything else is read as by `deserialize_rfc3339`.
template <class R> std::optional<platform::time::DateTime> deserialize_optional_rfc3339(R& r) {
  if (r.peek() == json::Token::Null) {
    r.read_null();
    return std::nullopt;
  }
  return deserialize_rfc3339(r);
}

// Row readers for record tables: `json::field("created_on", &X::created_on).with<Rfc3339>()`.
struct Rfc3339 {
  template <class R> static void read(R& r, platform::time::DateTime& out) {
    out = deserialize_rfc3339(r);
  }
  template <class R> static void read(R& r, std::optional<platform::time::DateTime>& out) {
    out = deserialize_optional_rfc3339(r);
  }
  static void write(json::Writer& w, const platform::time::DateTime& value) {
    w.string(platform::time::format_rfc3339(value));
  }
  static void write(json::Writer& w, const std::optional<platform::time::DateTime>& value) {
    if (value) {
      write(w, *value);
    } else {
      w.null();
    }
  }
};

// A date as "YYYY-MM-DD"; null gives no value for an optional member. A date that cannot be
// written fails with "failed formatting `Date`".
struct DateText {
  template <class R> static Date read_one(R& r) {
    if (r.peek() != json::Token::String) {
      r.fail_invalid_type("a date string in the form YYYY-MM-DD");
    }
    const std::string_view text = r.read_string();
    if (auto date = Date::parse(text)) {
      return *date;
    }
    r.fail_invalid_value(json::describe_string(text), "a date in the form YYYY-MM-DD");
  }
  template <class R> static void read(R& r, Date& out) { out = read_one(r); }
  template <class R> static void read(R& r, std::optional<Date>& out) {
    if (r.peek() == json::Token::Null) {
      r.read_null();
      out.reset();
      return;
    }
    out = read_one(r);
  }
  static void write(json::Writer& w, const Date& value);
  static void write(json::Writer& w, const std::optional<Date>& value) {
    if (value) {
      write(w, *value);
    } else {
      w.null();
    }
  }
};

} // namespace redmine_client::api
