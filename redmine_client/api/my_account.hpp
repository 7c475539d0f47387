/*
 * Models the answer to "my/account.json" and the request that fetches it. GetMyAccount takes no
 * parameters, so callers default-construct it instead of going through a build step, and its
 * Response places MyAccount inside the wrapper type it takes from the users header. The record in
 * MyAccount ties each JSON key to a member, passes the three time members through Rfc3339 and
 * marks the key as masked.
 */
#pragma once

#include "platform/json/json.hpp"
#include "platform/time/time.hpp"
#include "redmine_client/api/custom_fields.hpp"
#include "redmine_client/api/request.hpp"
#include "redmine_client/api/rfc3339.hpp"
#include "redmine_client/api/users.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace redmine_client::api::my_account {

// The account behind the API key. Its debug form shows `api_key` masked.
struct MyAccount {
  std::uint64_t id = 0;
  std::string login;
  bool admin = false;
  std::string firstname;
  std::string lastname;
  std::optional<std::string> mail;
  platform::time::DateTime created_on;
  std::optional<platform::time::DateTime> last_login_on;
  // Holds the real key as the server sent it. The masking belongs to the debug form, so printing
  // this string directly would still show the key.
  std::string api_key;
  std::optional<std::string> twofa_scheme;
  std::optional<std::uint64_t> auth_source_id;
  std::optional<bool> must_change_passwd;
  std::optional<platform::time::DateTime> passwd_changed_on;
  std::optional<std::vector<custom_fields::CustomFieldEssentialsWithValue>> custom_fields;

  static constexpr auto json_record() {
    namespace json = platform::json;
    using A = MyAccount;
    // The five entries marked may_end_array_early form an unbroken tail. An entry without that
    // mark belongs before "twofa_scheme", so that no unmarked one follows a marked one.
    return json::record(
        "MyAccount",
        json::field("id", &A::id),
        json::field("login", &A::login),
        json::field("admin", &A::admin),
        json::field("firstname", &A::firstname),
        json::field("lastname", &A::lastname),
        json::optional("mail", &A::mail),
        json::field("created_on", &A::created_on).with<Rfc3339>(),
        json::field("last_login_on", &A::last_login_on).with<Rfc3339>(),
        json::field("api_key", &A::api_key).masked(),
        json::optional("twofa_scheme", &A::twofa_scheme).may_end_array_early(),
        json::optional("auth_source_id", &A::auth_source_id).may_end_array_early(),
        json::optional("must_change_passwd", &A::must_change_passwd).may_end_array_early(),
        json::optional("passwd_changed_on", &A::passwd_changed_on)
            .with<Rfc3339>()
            .may_end_array_early(),
        json::optional("custom_fields", &A::custom_fields).may_end_array_early());
  }
};

// GET "my/account.json".
class GetMyAccount final : public Endpoint {
public:
  using Response = users::UserWrapper<MyAccount>;
  Method method() const override { return Method::Get; }
  std::string endpoint() const override { return "my/account.json"; }
};

} // namespace redmine_client::api::my_account
