#pragma once

#include "redmine_client/api/redmine.hpp"
#include "tests/support/fake_server/fake_server.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

// Helpers shared by the client's tests.
namespace ferry_test::redmine_api {

// A handle on `base_url` with the key "secret-key" and a short time-out.
inline redmine_client::api::Redmine redmine_at(const std::string& base_url) {
  using namespace std::chrono_literals;
  platform::http::ClientOptions options;
  options.timeout = 10s;
  return redmine_client::api::Redmine(
      platform::http::Client(options), platform::url::Url::parse(base_url), "secret-key");
}

} // namespace ferry_test::redmine_api
