/*
 * Describes a project's issue categories and the request that lists them. Callers fill Fields and
 * pass it to build(), which checks it and returns a finished request; endpoint() later derives the
 * path from the stored copy. The answer has the shape of IssueCategoriesWrapper, the request's
 * Response type.
 */
#pragma once

#include "platform/json/json.hpp"
#include "redmine_client/api/issue_categories_essentials.hpp"
#include "redmine_client/api/issue_essentials.hpp"
#include "redmine_client/api/project_essentials.hpp"
#include "redmine_client/api/request.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace redmine_client::api::issue_categories {

// One category of a project's issue category list.
struct IssueCategory {
  std::uint64_t id = 0;
  std::string name;
  projects::ProjectEssentials project;
  // A category may have no default assignee, so this key is declared with json::optional, unlike
  // the others.
  std::optional<issues::AssigneeEssentials> assigned_to;

  static constexpr auto json_record() {
    namespace json = platform::json;
    return json::record("IssueCategory",
                        json::field("id", &IssueCategory::id),
                        json::field("name", &IssueCategory::name),
                        json::field("project", &IssueCategory::project),
                        json::optional("assigned_to", &IssueCategory::assigned_to));
  }
};

// The answer of the issue category list.
struct IssueCategoriesWrapper {
  std::vector<IssueCategory> issue_categories;

  static constexpr auto json_record() {
    namespace json = platform::json;
    return json::record("IssueCategoriesWrapper",
                        json::field("issue_categories", &IssueCategoriesWrapper::issue_categories));
  }
};

FERRY_REDMINE_BUILDER_ERROR(ListIssueCategoriesBuilderError);

// GET "projects/{id or identifier}/issue_categories.json".
class ListIssueCategories final : public Endpoint {
public:
  using Response = IssueCategoriesWrapper;
  struct Fields {
    // Optional so that build() can tell a project that was not given from one that was.
    std::optional<std::string> project_id_or_name = {};
  };
  // Throws ListIssueCategoriesBuilderError (UninitializedField "project_id_or_name").
  static ListIssueCategories build(Fields fields);

  const Fields& fields() const { return m_fields; }
  Method method() const override { return Method::Get; }
  std::string endpoint() const override;

private:
  // Private, so that outside code has to go through build() and its check.
  explicit ListIssueCategories(Fields fields) : m_fields(std::move(fields)) {}
  Fields m_fields;
};

} // namespace redmine_client::api::issue_categories
