#pragma once

#include "redmine_client/api/redmine.hpp"
#include "tests/support/fake_server/fake_server.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <utility>

// Helpers shared by the client's tests.
namespace redmine_client::testing {

// Runs `f`, expecting it to throw `E`; returns the error, or nothing (and a test failure).
template <class E, class F> std::optional<E> expect_throw(F&& f) {
  try {
    std::forward<F>(f)();
  } catch (const E& e) {
    return e;
  }
  ADD_FAILURE() << "expected an error";
  return std::nullopt;
}

// A handle on `base_url` with the key "secret-key" and a short time-out.
inline api::Redmine redmine_at(const std::string& base_url) {
  using namespace std::chrono_literals;
  platform::http::ClientOptions options;
  options.timeout = 10s;
  return api::Redmine(
      platform::http::Client(options), platform::url::Url::parse(base_url), "secret-key");
}

} // namespace redmine_client::testing
