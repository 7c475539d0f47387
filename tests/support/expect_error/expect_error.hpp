#pragma once

#include <gtest/gtest.h>

#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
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

// An error's display text: `display()` for our errors, `what()` otherwise.
struct Display {
  template <class E> std::string operator()(const E& error) const {
    if constexpr (requires { error.display(); }) {
      return error.display();
    } else {
      return error.what();
    }
  }
};

// The display text of what `f` throws as `E`, or a text that says what happened instead.
template <class E, class F> std::string display_of(F&& f) {
  try {
    std::forward<F>(f)();
  } catch (const E& error) {
    return Display{}(error);
  } catch (const std::exception& other) {
    return std::string("<other error: ") + other.what() + ">";
  }
  return "<no error>";
}

// What `f` comes to, as one text, so that one table holds the cases that succeed and those that
// fail: when it returns, `on_value` (a fixed text such as "ok", or a function of the returned
// value); when it throws `E`, `on_error(error)` (its display text unless given). Another error
// gives "<other error: …>", which no expected text matches.
//   EXPECT_EQ(ferry_test::outcome_of<Error>([&] { return parse(c.text).to_string(); }),
//   c.expected);
template <class E, class F, class OnValue = std::identity, class OnError = Display>
std::string outcome_of(F&& f, OnValue&& on_value = {}, OnError&& on_error = {}) {
  using Result = std::invoke_result_t<F&>;
  try {
    if constexpr (std::is_constructible_v<std::string, OnValue>) {
      (void)f();
      return std::string(std::forward<OnValue>(on_value));
    } else {
      static_assert(!std::is_void_v<Result>, "a function returning nothing needs a fixed text");
      return std::string(std::invoke(on_value, f()));
    }
  } catch (const E& error) {
    return std::string(std::invoke(on_error, error));
  } catch (const std::exception& other) {
    return std::string("<other error: ") + other.what() + ">";
  }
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

// Whether a command line ended with `status` and `message` as the first line of its error
// output (a usage error). `Exit` is any record with `status` and `err`, e.g. platform::cli::Exit.
//   EXPECT_TRUE(ferry_test::exits_with(exited(args), 2, "error: unexpected argument 'x' found"));
template <class Exit>
::testing::AssertionResult exits_with(const Exit& exit, int status, std::string_view message) {
  const std::string_view err = exit.err;
  const std::string_view first = err.substr(0, err.find('\n'));
  if (exit.status == status && first == message) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure()
         << "exit status " << exit.status << " (expected " << status
         << "), first line of the error output:\n  " << first << "\nexpected:\n  " << message;
}

} // namespace ferry_test

// Expects `statement` to throw `E` whose display text is `text`, like {fmt}'s EXPECT_THROW_MSG.
#define FERRY_EXPECT_THROW_MSG(statement, E, text)                                                 \
  EXPECT_EQ(::ferry_test::display_of<E>([&] { statement; }), text)
