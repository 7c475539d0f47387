#include "deptrack_client/apis/error_entity.hpp"

#include "platform/json/json.hpp"
#include "platform/json/value.hpp"

namespace deptrack_client::apis {

namespace {

bool is_empty_array(const nlohmann::json& value) {
  return value.is_array() && value.empty();
}

// The whole body as one JSON value (surrounding whitespace allowed), under the record rules.
nlohmann::json parse_error_body(std::string_view body) {
  return platform::json::parse(body, models::k_read_options);
}

} // namespace

void ProjectListErrorEntity::write_debug(platform::debug::Writer& w) const {
  if (const auto* value = unknown_value()) {
    w.tuple("UnknownValue").field(*value).finish();
  } else {
    w.raw("Status401");
  }
}

ProjectListErrorEntity ProjectListErrorEntity::read(std::string_view body) {
  nlohmann::json value = parse_error_body(body);
  if (is_empty_array(value)) {
    return status401();
  }
  return unknown_value(std::move(value));
}

void ProblemErrorEntity::write_debug(platform::debug::Writer& w) const {
  switch (m_kind) {
  case Kind::Status401:
    w.raw("Status401");
    break;
  case Kind::Status403:
    w.tuple("Status403").field(*problem_details()).finish();
    break;
  case Kind::Status404:
    w.raw("Status404");
    break;
  case Kind::UnknownValue:
    w.tuple("UnknownValue").field(*unknown_value()).finish();
    break;
  }
}

ProblemErrorEntity ProblemErrorEntity::read(std::string_view body) {
  nlohmann::json value = parse_error_body(body);
  if (is_empty_array(value)) {
    return status401();
  }
  try {
    // From the text, not the parsed value: the value keeps only the last of a repeated key,
    // and problem details with a repeated key are not problem details.
    return status403(
        platform::json::read_text<models::ProblemDetails>(body, models::k_read_options));
  } catch (const platform::json::Error&) {
    // Not problem details: the body is kept as it stands.
  }
  return unknown_value(std::move(value));
}

} // namespace deptrack_client::apis
