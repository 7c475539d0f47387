#pragma once

#include <cstddef>

namespace platform::json {

// How "unknown variant `x`, expected {}" lists the wire texts.
enum class VariantList {
  // Always "one of `a`, `b`, `c`".
  OneOf,
  // "`a`" for one text, "`a` or `b`" for two, "one of `a`, `b`, `c`" from three on.
  Natural,
};

// What an enumeration reports for a JSON value that is neither a string nor an object.
enum class EnumOtherKind {
  // "invalid type: {found}, expected variant identifier".
  InvalidType,
  // "expected value" at the value.
  ExpectedValue,
};

// Per-reader rules where the services' readers differ. The defaults are the strict document
// rules; each client states the few settings it changes.
struct ReadOptions {
  // Open arrays and objects allowed at once; opening one more fails "recursion limit exceeded".
  std::size_t max_depth = 128;
  // Whether values that are only skipped (unlisted keys) count against `max_depth`. Skipping
  // never recurses, so either way a deep skipped value cannot exhaust the stack.
  bool count_skipped_depth = true;
  // Errors carry the path of keys and indexes to the failing value.
  bool track_path = false;
  // With `track_path`, a syntax error inside a held value (an untagged value, the members of a
  // tagged record before its tag) also carries the steps within that value; without, its path
  // ends at the held value.
  bool track_path_in_held = false;
  // Stop after the first complete value instead of failing "trailing characters".
  bool allow_trailing = false;
  VariantList variant_list = VariantList::OneOf;
  EnumOtherKind enum_other_kind = EnumOtherKind::InvalidType;
};

} // namespace platform::json
