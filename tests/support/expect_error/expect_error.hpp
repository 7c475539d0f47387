#pragma once

#include <gtest/gtest.h>

#include <exception>
#include <optional>
#include <string>
#include <typeinfo>
#include <utility>

namespace ferry_test {

// Runs `f` and returns the error of type `E` it throws; fails the test (and returns nothing)
// when it returns normally or throws something else. For asserts on more than the display text:
//   auto error = ferry_test::caught<Error>([&] { read(text); });
//   ASSERT_TRUE(error); EXPECT_EQ(error->debug(), "Json(…)");
template <class E, class F> std::optional<E> caught(F&& f) {
  try {
    std::forward<F>(f)();
  } catch (const E& error) {
    return error;
  } catch (const std::exception& other) {
    ADD_FAILURE() << "expected " << typeid(E).name() << ", got " << typeid(other).name() << ": "
                  << other.what();
    return std::nullopt;
  }
  ADD_FAILURE() << "expected " << typeid(E).name() << ", nothing was thrown";
  return std::nullopt;
}

// The display text of what `f` throws as `E` (`display()` for our errors, `what()` otherwise),
// or a text that says what happened instead.
template <class E, class F> std::string display_of(F&& f) {
  try {
    std::forward<F>(f)();
  } catch (const E& error) {
    if constexpr (requires { error.display(); }) {
      return error.display();
    } else {
      return error.what();
    }
  } catch (const std::exception& other) {
    return std::string("<other error: ") + other.what() + ">";
  }
  return "<no error>";
}

// The debug form of what `f` throws as `E`, or a text that says what happened instead.
template <class E, class F> std::string debug_of(F&& f) {
  try {
    std::forward<F>(f)();
  } catch (const E& error) {
    return error.debug();
  } catch (const std::exception& other) {
    return std::string("<other error: ") + other.what() + ">";
  }
  return "<no error>";
}

} // namespace ferry_test

// Expects `statement` to throw `E` whose display text is `text`, like {fmt}'s EXPECT_THROW_MSG.
#define FERRY_EXPECT_THROW_MSG(statement, E, text)                                                 \
  EXPECT_EQ(::ferry_test::display_of<E>([&] { statement; }), text)
