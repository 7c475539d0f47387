/*
 * Pins the exact text of the debug forms: quoting, byte strings, nested records in both layouts,
 * scalars and maps. Status, Tracker and Empty are sample types that join in through a write_debug
 * member, which to_string and to_pretty_string reach through write. Tracker nests an optional
 * Status and a vector of strings, so one value passes through the record, tuple and list code
 * together.
 */
#include "platform/debug/debug.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace platform::debug {
namespace {

struct Status {
  std::uint64_t id = 0;
  std::string name;
  void write_debug(Writer& w) const {
    w.record("Status").field("id", id).field("name", name).finish();
  }
};

struct Tracker {
  std::uint64_t id = 0;
  std::optional<Status> default_status;
  std::vector<std::string> tags;
  std::string secret;
  // Fields print in the order of these calls. For the secret just the field name is handed to the
  // writer, not the value.
  void write_debug(Writer& w) const {
    w.record("Tracker")
        .field("id", id)
        .field("default_status", default_status)
        .field("tags", tags)
        .masked_field("secret")
        .finish();
  }
};

struct Empty {
  void write_debug(Writer& w) const { w.record("Empty").finish(); }
};

TEST(Quote, EscapesLikeTheErrorExit) {
  struct Case {
    std::string in, out;
  };
  // The explicit length matters for "nul\0x": built from a plain literal, the string would end at
  // the NUL and the case would test just "nul".
  const Case cases[] = {
      {"plain", R"("plain")"},
      {"a\"b\\c", R"("a\"b\\c")"},
      {"l\nr\rt\t", R"("l\nr\rt\t")"},
      {std::string("\x01\x1b\x7f", 3), R"("\u{1}\u{1b}\u{7f}")"},
      {"grüße ✓", "\"grüße ✓\""},
      {std::string("nul\0x", 5), R"("nul\u{0}x")"},
      // C1 controls (two bytes in UTF-8) are escaped; U+00A0 and the letters after it are not.
      {"a\u0085b", R"("a\u{85}b")"},
      {"\u0080\u009f", R"("\u{80}\u{9f}")"},
      {"nb\u00a0sp \u00bf\u00c0", "\"nb\u00a0sp \u00bf\u00c0\""},
      // A lone lead byte or one before a non-C1 byte stays as it was.
      {"\xc2", "\"\xc2\""},
      {"\xc2z", "\"\xc2z\""},
  };
  for (const auto& c : cases) {
    // Names the failing case by its expected text, since all cases share one assertion.
    SCOPED_TRACE(c.out);
    EXPECT_EQ(quote(c.in), c.out);
  }
}

TEST(DebugForm, ByteStringsEscapeEveryByteOutsidePrintableAscii) {
  // The length of 12 counts the NUL and the z after it.
  EXPECT_EQ(quote_bytes(std::string("a\"b\\\n\r\t\x01\x7f\xff\0z", 12)),
            R"(b"a\"b\\\n\r\t\x01\x7f\xff\x00z")");
  EXPECT_EQ(quote_bytes("gr\xC3\xBC\xC3\x9F"), R"(b"gr\xc3\xbc\xc3\x9f")");
  EXPECT_EQ(quote_bytes(""), R"(b"")");
}

TEST(DebugForm, SingleLineRecordWithNestedValues) {
  Tracker t{3, Status{1, "Neu"}, {"a", "b"}, "hunter2"};
  EXPECT_EQ(to_string(t),
            R"(Tracker { id: 3, default_status: Some(Status { id: 1, name: "Neu" }), )"
            R"(tags: ["a", "b"], secret: *** })");
  Tracker none{4, std::nullopt, {}, ""};
  EXPECT_EQ(to_string(none), "Tracker { id: 4, default_status: None, tags: [], secret: *** }");
  EXPECT_EQ(to_string(Empty{}), "Empty");
}

TEST(DebugForm, PrettyIndentsNestedRecordsByFour) {
  Tracker t{3, Status{1, "Neu"}, {"a"}, "hunter2"};
  // Each open bracket adds one level: Status sits at 8 blanks inside the Some( at 4, and its
  // fields at 12.
  EXPECT_EQ(to_pretty_string(t),
            "Tracker {\n"
            "    id: 3,\n"
            "    default_status: Some(\n"
            "        Status {\n"
            "            id: 1,\n"
            "            name: \"Neu\",\n"
            "        },\n"
            "    ),\n"
            "    tags: [\n"
            "        \"a\",\n"
            "    ],\n"
            "    secret: ***,\n"
            "}");
  EXPECT_EQ(to_pretty_string(std::vector<int>{}), "[]");
  EXPECT_EQ(to_pretty_string(Empty{}), "Empty");
}

TEST(DebugForm, ScalarsAndMaps) {
  EXPECT_EQ(to_string(true), "true");
  EXPECT_EQ(to_string(-5), "-5");
  EXPECT_EQ(to_string(1.0), "1.0");
  EXPECT_EQ(to_string(0.1), "0.1");
  // std::map iterates in key order, so a prints first though b is listed first.
  EXPECT_EQ(to_string(std::map<std::string, int>{{"b", 2}, {"a", 1}}), R"({"a": 1, "b": 2})");
  Writer w;
  w.tuple("HttpErrorResponse").field(404).finish();
  EXPECT_EQ(w.take(), "HttpErrorResponse(404)");
}

} // namespace
} // namespace platform::debug
