/*
 * Declares a sample error with one case for each way a cause can be found, then checks that its
 * texts, cause and lookups follow from the case it holds.
 */
#include "platform/error/variant_error.hpp"

#include <gtest/gtest.h>

#include <string>

namespace platform {
namespace {

class Leaf : public Error {
public:
  std::string display() const override { return "leaf"; }
  void write_debug(debug::Writer& w) const override { w.raw("Leaf"); }
};

// A value that points at its own cause.
struct Wrapping {
  // Neither a shared error nor an error itself, so the cause is found through the cause() method
  // below.
  ErrorPtr inner;
  const Error* cause() const { return inner.get(); }
  void write_debug(debug::Writer& w) const { w.record("Wrapping").field("inner", inner).finish(); }
};

using Closed = Case<"Closed">;
using Status = Case<"Status", int>;
using Shared = Case<"Shared", ErrorPtr>;
using Held = Case<"Held", Leaf>;
using Wrapped = Case<"Wrapped", Wrapping>;

// Each case needs its own describe(), because display() visits them all and would not compile with
// one missing.
class Sample : public VariantError<Sample, Closed, Status, Shared, Held, Wrapped> {
public:
  using VariantError::VariantError;
  static std::string describe(const Closed&) { return "closed"; }
  static std::string describe(const Status& c) { return "status " + std::to_string(c.value); }
  static std::string describe(const Shared& c) { return "shared: " + c.value->display(); }
  static std::string describe(const Held& c) { return "held: " + c.value.display(); }
  static std::string describe(const Wrapped&) { return "wrapped"; }
};

TEST(VariantError, DisplayDebugAndCauseFollowFromTheCases) {
  struct Row {
    Sample error;
    std::string display;
    std::string debug;
    bool has_cause;
  };
  // The Shared and Wrapped rows point at this one object, while the Held row carries its own Leaf
  // inside the error.
  const ErrorPtr leaf = share(Leaf());
  const Row rows[] = {
      {Sample(Closed{}), "closed", "Closed", false},
      {Sample(Status{404}), "status 404", "Status(404)", false},
      {Sample(Shared{leaf}), "shared: leaf", "Shared(Leaf)", true},
      {Sample(Held{Leaf()}), "held: leaf", "Held(Leaf)", true},
      {Sample(Wrapped{{leaf}}), "wrapped", "Wrapped(Wrapping { inner: Leaf })", true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.debug);
    EXPECT_EQ(row.error.display(), row.display);
    EXPECT_EQ(row.error.what(), row.display);
    EXPECT_EQ(row.error.debug(), row.debug);
    // Stops the test on a mismatch, so the dereference below never meets a null cause.
    ASSERT_EQ(row.error.cause() != nullptr, row.has_cause);
    if (row.has_cause) {
      EXPECT_EQ(row.error.cause()->display(), "leaf");
    }
  }
}

TEST(VariantError, TellsWhichCaseItHolds) {
  const Sample error(Status{500});
  // Positions count from zero in the order of the template arguments: Closed is 0, Status is 1.
  EXPECT_EQ(error.index(), 1U);
  EXPECT_EQ(error.name(), "Status");
  EXPECT_TRUE(error.is<Status>());
  EXPECT_FALSE(error.is<Closed>());
  ASSERT_NE(error.get_if<Status>(), nullptr);
  EXPECT_EQ(error.get_if<Status>()->value, 500);
  EXPECT_EQ(error.get_if<Shared>(), nullptr);
}

TEST(VariantError, PrettyDebugIndentsTheCarriedValue) {
  const Sample error(Wrapped{{share(Leaf())}});
  // Each nested level adds four spaces, and the carried value and its field both end with a comma.
  EXPECT_EQ(error.pretty_debug(), "Wrapped(\n    Wrapping {\n        inner: Leaf,\n    },\n)");
}

} // namespace
} // namespace platform
