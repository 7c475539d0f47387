#pragma once

#include "platform/error/error.hpp"
#include "platform/http/message.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The request model: what every Redmine request type tells the drivers, the ordered query
// parameter list and the query texts of plain values.
namespace redmine_client::api {

using platform::http::Method;

// The query text of a plain value: decimal digits, "true"/"false", the text unchanged, ids
// joined by "," without blanks (an empty list gives an empty text).
std::string as_value(std::uint64_t value);
std::string as_value(bool value);
std::string as_value(std::string_view value);
std::string as_value(const std::string& value);
std::string as_value(const char* value);

// Types with a member `as_value()` (the filters) give that text.
template <class T>
requires requires(const T& v) {
  { v.as_value() } -> std::convertible_to<std::string>;
}
std::string as_value(const T& value) {
  return value.as_value();
}

// A list of values (ids, include names, sort columns): each element's text, joined by ",".
template <class T> std::string as_value(const std::vector<T>& list) {
  std::string out;
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (i > 0) {
      out.push_back(',');
    }
    out.append(as_value(list[i]));
  }
  return out;
}

// Ordered (name, value) pairs; insertion order kept, repeated names allowed.
struct QueryParams {
  std::vector<std::pair<std::string, std::string>> params;

  // Appends (name, the value's query text).
  template <class V> QueryParams& push(std::string name, const V& value) {
    params.emplace_back(std::move(name), as_value(value));
    return *this;
  }
  // As `push` when `value` is present; unchanged otherwise.
  template <class V> QueryParams& push_opt(std::string name, const std::optional<V>& value) {
    if (value) {
      push(std::move(name), *value);
    }
    return *this;
  }
  friend bool operator==(const QueryParams&, const QueryParams&) = default;
};

// One REST request: an immutable value that may be asked any number of times.
class Endpoint {
public:
  virtual ~Endpoint() = default;
  virtual Method method() const = 0;
  // The path relative to the base URL, without a leading "/" ("issues.json").
  virtual std::string endpoint() const = 0;
  virtual QueryParams parameters() const { return {}; }
  // The media type and bytes to send, if any. Throws redmine_client::Error (JsonError) when
  // the body cannot be written.
  virtual std::optional<platform::http::Body> body() const { return std::nullopt; }
};

// A list request whose answers carry their items in an array under one key.
class Pageable {
public:
  virtual ~Pageable() = default;
  virtual std::string_view response_wrapper_key() const = 0;
};

// The failure of a request builder's `build`. Each builder derives its own type of this shape.
class BuilderError : public platform::Error {
public:
  enum class Kind { UninitializedField, ValidationError };

  Kind kind() const { return m_kind; }
  // The field name of UninitializedField, the message of ValidationError.
  const std::string& text() const { return m_text; }

  // "`id` must be initialized", or the validation message itself.
  std::string display() const override;
  // `UninitializedField("id")`, `ValidationError("…")`.
  void write_debug(platform::debug::Writer& w) const override;

protected:
  BuilderError(Kind kind, std::string text) : m_kind(kind), m_text(std::move(text)) {}

private:
  Kind m_kind;
  std::string m_text;
};

// Declares the builder error type `Name` with the factories `uninitialized_field(field)` and
// `validation_error(message)`. Name is a type name here and cannot be parenthesised.
// NOLINTBEGIN(bugprone-macro-parentheses)
#define FERRY_REDMINE_BUILDER_ERROR(Name)                                                          \
  class Name : public ::redmine_client::api::BuilderError {                                        \
  public:                                                                                          \
    static Name uninitialized_field(std::string field) {                                           \
      return Name(Kind::UninitializedField, std::move(field));                                     \
    }                                                                                              \
    static Name validation_error(std::string message) {                                            \
      return Name(Kind::ValidationError, std::move(message));                                      \
    }                                                                                              \
                                                                                                   \
  private:                                                                                         \
    using BuilderError::BuilderError;                                                              \
  }
// NOLINTEND(bugprone-macro-parentheses)

} // namespace redmine_client::api
