/*
 * Maps an error answer onto a struct: detail, status and title are bound as plain fields, while
 * instance and type may be missing.
 */
#pragma once

#include "deptrack_client/models/reading.hpp"

#include <cstdint>
#include <optional>
#include <string>

namespace deptrack_client::models::problem_details {

// The problem-details body of an error answer.
struct ProblemDetails {
  std::string detail;
  std::optional<std::string> instance;
  // Starts at 0 because a default-initialised integer would otherwise be indeterminate; 0
  // therefore means that no status has been stored yet.
  std::int32_t status = 0;
  std::string title;
  std::optional<std::string> type;

  static constexpr auto json_record() {
    return json::record("ProblemDetails",
                        json::field("detail", &ProblemDetails::detail),
                        json::optional("instance", &ProblemDetails::instance),
                        json::field("status", &ProblemDetails::status),
                        json::field("title", &ProblemDetails::title),
                        json::optional("type", &ProblemDetails::type));
  }
};

} // namespace deptrack_client::models::problem_details

namespace deptrack_client::models {
using problem_details::ProblemDetails;
} // namespace deptrack_client::models
