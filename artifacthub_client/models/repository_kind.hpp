/*
 * Ties the repository kind to its JSON number and its debug text. Reading checks the number
 * against the codec's bounds before casting, and the debug form is built from the same number, so
 * the enumerators, the bounds and the debug names must stay in step.
 */
#pragma once

#include "artifacthub_client/models/reading.hpp"
#include "platform/debug/debug.hpp"

#include <cstdint>

namespace artifacthub_client::models::repository_kind {

// The kind of a repository, written as its number 0 to 27; the numbers carry no further
// meaning here.
enum class RepositoryKind : std::int64_t {
  Variant0 = 0,
  // Values count up from 0, so inserting or moving an enumerator changes the numbers read and
  // written.
  Variant1,
  Variant2,
  Variant3,
  Variant4,
  Variant5,
  Variant6,
  Variant7,
  Variant8,
  Variant9,
  Variant10,
  Variant11,
  Variant12,
  Variant13,
  Variant14,
  Variant15,
  Variant16,
  Variant17,
  Variant18,
  Variant19,
  Variant20,
  Variant21,
  Variant22,
  Variant23,
  Variant24,
  Variant25,
  Variant26,
  Variant27,
};

} // namespace artifacthub_client::models::repository_kind

namespace artifacthub_client::models {
using repository_kind::RepositoryKind;
} // namespace artifacthub_client::models

// Both bounds are inclusive: 27 reads as `Variant27`, 28 fails. A new last enumerator also needs a
// higher bound here.
template <>
struct platform::json::Codec<artifacthub_client::models::RepositoryKind>
    : artifacthub_client::models::detail::IntegerEnumCodec<
          artifacthub_client::models::RepositoryKind, 0, 27> {};

// `Variant27`.
template <> struct platform::debug::Debug<artifacthub_client::models::RepositoryKind> {
  static void write(Writer& w, artifacthub_client::models::RepositoryKind value) {
    w.raw("Variant" + std::to_string(static_cast<std::int64_t>(value)));
  }
};
