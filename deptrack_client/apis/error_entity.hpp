#pragma once

#include "deptrack_client/models/problem_details.hpp"
#include "platform/debug/debug.hpp"

#include <nlohmann/json.hpp>

#include <string_view>
#include <variant>

// The error bodies that the API documents per call. They carry no tag: a body is parsed once
// and the variants are tried in declaration order, whatever the status was.
namespace deptrack_client::apis {

// `Status401()` or `UnknownValue(any JSON value)`.
class ProjectListErrorEntity {
public:
  enum class Kind { Status401, UnknownValue };

  static ProjectListErrorEntity status401() { return ProjectListErrorEntity(std::monostate{}); }
  static ProjectListErrorEntity unknown_value(nlohmann::json value) {
    return ProjectListErrorEntity(std::move(value));
  }

  Kind kind() const { return static_cast<Kind>(m_value.index()); }
  // The body of `UnknownValue`; null for the other variant.
  const nlohmann::json* unknown_value() const { return std::get_if<nlohmann::json>(&m_value); }

  // `Status401` or `UnknownValue(<compact JSON>)`.
  void write_debug(platform::debug::Writer& w) const;

protected:
  // "[]" is `Status401`; any other JSON value `UnknownValue`. Throws on text that is not JSON.
  static ProjectListErrorEntity read(std::string_view body);

private:
  explicit ProjectListErrorEntity(std::variant<std::monostate, nlohmann::json> value)
      : m_value(std::move(value)) {}
  std::variant<std::monostate, nlohmann::json> m_value;
};

// `Status401()`, `Status403(ProblemDetails)`, `Status404()` or `UnknownValue(any JSON value)`.
class ProblemErrorEntity {
public:
  enum class Kind { Status401, Status403, Status404, UnknownValue };

  static ProblemErrorEntity status401() { return ProblemErrorEntity(Kind::Status401, {}); }
  static ProblemErrorEntity status403(models::ProblemDetails details) {
    return ProblemErrorEntity(Kind::Status403, Value(std::move(details)));
  }
  static ProblemErrorEntity status404() { return ProblemErrorEntity(Kind::Status404, {}); }
  static ProblemErrorEntity unknown_value(nlohmann::json value) {
    return ProblemErrorEntity(Kind::UnknownValue, Value(std::move(value)));
  }

  Kind kind() const { return m_kind; }
  // The problem details of `Status403`; null otherwise.
  const models::ProblemDetails* problem_details() const {
    return std::get_if<models::ProblemDetails>(&m_value);
  }
  // The body of `UnknownValue`; null otherwise.
  const nlohmann::json* unknown_value() const { return std::get_if<nlohmann::json>(&m_value); }

  // `Status401`, `Status403(ProblemDetails { … })`, `Status404` or `UnknownValue(<JSON>)`.
  void write_debug(platform::debug::Writer& w) const;

protected:
  // "[]" is `Status401` (so never `Status404`), a problem-details value `Status403`, any other
  // JSON value `UnknownValue`. Throws on text that is not JSON.
  static ProblemErrorEntity read(std::string_view body);

private:
  using Value = std::variant<std::monostate, models::ProblemDetails, nlohmann::json>;
  ProblemErrorEntity(Kind kind, Value value) : m_kind(kind), m_value(std::move(value)) {}
  Kind m_kind;
  Value m_value;
};

} // namespace deptrack_client::apis
