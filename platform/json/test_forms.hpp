#pragma once

#include "platform/json/json.hpp"
#include "platform/json/value.hpp"
#include "tests/support/expect_error/expect_error.hpp"

#include <string>
#include <string_view>

// What reading `text` as `T` comes to in the text form and in the JSON-value form: "ok", or the
// display text of the error. The record tests compare the two forms case by case.
namespace ferry_test::json {

template <class T>
std::string text_form(std::string_view text, const platform::json::ReadOptions& o = {}) {
  return outcome_of<platform::json::Error>([&] { (void)platform::json::read_text<T>(text, o); },
                                           "ok");
}

template <class T>
std::string value_form(std::string_view text, const platform::json::ReadOptions& o = {}) {
  return outcome_of<platform::json::Error>(
      [&] { (void)platform::json::read_value<T>(platform::json::parse(text, o), o); }, "ok");
}

} // namespace ferry_test::json
