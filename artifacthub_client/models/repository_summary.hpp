/*
 * Holds the repository part of a package answer and the table that maps its JSON keys to members.
 * The JSON reader walks that table: rows made with `field` must be present, rows made with
 * `optional` may be missing and then leave their member empty.
 */
#pragma once

#include "artifacthub_client/models/reading.hpp"
#include "artifacthub_client/models/repository_kind.hpp"
#include "platform/uuid/uuid.hpp"

#include <optional>
#include <string>

namespace artifacthub_client::models::repository_summary {

// The repository that publishes a package.
struct RepositorySummary {
  // An absent key leaves the outer optional empty; `"cncf": null` fills it with an empty inner
  // one. Test the outer level before reading the inner one.
  TriState cncf;
  std::optional<std::string> display_name;
  RepositoryKind kind{};
  std::string name;
  bool official = false;
  std::optional<std::string> organization_display_name;
  std::optional<std::string> organization_name;
  // The underscore avoids the C++ keyword; the JSON key is plain `private`.
  std::optional<bool> private_;
  platform::uuid::Uuid repository_id;
  bool scanner_disabled = false;
  std::string url;
  std::optional<std::string> user_alias;
  bool verified_publisher = false;

  static constexpr auto json_record() {
    // Row order is also the element order of the array form, so moving a row changes which element
    // fills which member.
    return json::record(
        "RepositorySummary",
        json::optional("cncf", &RepositorySummary::cncf).with<GivenOrNull>().may_end_array_early(),
        json::optional("display_name", &RepositorySummary::display_name),
        json::field("kind", &RepositorySummary::kind),
        json::field("name", &RepositorySummary::name),
        json::field("official", &RepositorySummary::official),
        json::optional("organization_display_name", &RepositorySummary::organization_display_name),
        json::optional("organization_name", &RepositorySummary::organization_name),
        json::optional("private", &RepositorySummary::private_),
        json::field("repository_id", &RepositorySummary::repository_id),
        json::field("scanner_disabled", &RepositorySummary::scanner_disabled),
        json::field("url", &RepositorySummary::url),
        json::optional("user_alias", &RepositorySummary::user_alias),
        json::field("verified_publisher", &RepositorySummary::verified_publisher));
  }
};

} // namespace artifacthub_client::models::repository_summary

namespace artifacthub_client::models {
using repository_summary::RepositorySummary;
} // namespace artifacthub_client::models
