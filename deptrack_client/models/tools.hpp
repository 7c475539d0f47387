#pragma once

#include "deptrack_client/models/reading.hpp"
#include "platform/json/value.hpp"

#include <optional>
#include <vector>

namespace deptrack_client::models::tools {

// The tools of project metadata, kept as free JSON values.
struct Tools {
  std::optional<std::vector<nlohmann::json>> components;
  std::optional<std::vector<nlohmann::json>> services;

  static constexpr auto json_record() {
    return json::record("Tools",
                        json::optional("components", &Tools::components),
                        json::optional("services", &Tools::services));
  }
};

} // namespace deptrack_client::models::tools

namespace deptrack_client::models {
using tools::Tools;
} // namespace deptrack_client::models
