#pragma once

#include "platform/json/json.hpp"
#include "redmine_client/api/request.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace redmine_client::api::users {

// A reference to a user: authors, watchers, journal users, membership users.
struct UserEssentials {
  std::uint64_t id = 0;
  std::string name;

  static constexpr auto json_record() {
    namespace json = platform::json;
    return json::record("UserEssentials",
                        json::field("id", &UserEssentials::id),
                        json::field("name", &UserEssentials::name));
  }
};

// The answer of the account and user requests: one user record under "user".
template <class T> struct UserWrapper {
  T user;

  static constexpr auto json_record() {
    namespace json = platform::json;
    return json::record("UserWrapper", json::field("user", &UserWrapper::user));
  }
};

// What the user request may bring along.
enum class UserInclude { Memberships, Groups };

// "memberships" or "groups".
std::string as_value(UserInclude include);

FERRY_REDMINE_BUILDER_ERROR(GetUserBuilderError);

// GET "users/{id}.json", or "users/current.json" without an id. The answer's record is chosen
// by the caller: `json_response_body<GetUser, UserWrapper<R>>`.
class GetUser final : public Endpoint {
public:
  struct Fields {
    std::optional<std::uint64_t> id = {};
    std::optional<std::vector<UserInclude>> include = {};
  };
  // Never fails: without an id the request asks for the current user.
  static GetUser build(Fields fields) { return GetUser(std::move(fields)); }

  const Fields& fields() const { return m_fields; }
  Method method() const override { return Method::Get; }
  std::string endpoint() const override;
  QueryParams parameters() const override;

private:
  explicit GetUser(Fields fields) : m_fields(std::move(fields)) {}
  Fields m_fields;
};

} // namespace redmine_client::api::users
