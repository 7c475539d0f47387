#pragma once

#include "icinga2_client/json_readers.hpp"
#include "platform/json/json.hpp"
#include "tests/support/expect_error/expect_error.hpp"

#include <string>

// Reading answers with the client's options, for the record tests.
namespace ferry_test::icinga2 {

template <class T> T read(const std::string& text) {
  return platform::json::read_text<T>(text, icinga2_client::json_readers::k_read_options);
}

// "path: message" of a reading error (without the position).
inline std::string path_and_message(const platform::json::Error& e) {
  return e.path_text() + ": " + e.message();
}

// "ok", or "path: message" of the failure of reading `text` as `T`.
template <class T> std::string outcome(const std::string& text) {
  return outcome_of<platform::json::Error>([&] { read<T>(text); }, "ok", path_and_message);
}

} // namespace ferry_test::icinga2
