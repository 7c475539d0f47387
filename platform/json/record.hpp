#pragma once

#include "platform/debug/debug.hpp"
#include "platform/json/codec.hpp"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

// Record tables: one row per field, in declaration order, with the JSON key, the member and
// the field's behaviour. The table drives reading (object and array form, both readers),
// writing and the debug form. Declare it as a static member function of the record:
//
//   struct Tracker {
//     std::uint64_t id = 0;
//     std::string name;
//     std::optional<IssueStatusEssentials> default_status;
//     static constexpr auto json_record() {
//       return json::record("Tracker", json::field("id", &Tracker::id),
//                           json::field("name", &Tracker::name),
//                           json::optional("default_status", &Tracker::default_status));
//     }
//   };
//
// or by specialising `platform::json::record_of<T>` with the same expression.
namespace platform::json {

enum class Presence {
  // The key must be present; null is accepted only when the member is a std::optional.
  Required,
  // The key may be missing; a missing key or null leaves the member absent.
  Optional,
};

// Marks rows whose value is read and written by the member type's `Codec`.
struct ByCodec {};

// For list rows: null elements are dropped instead of failing; null for the list gives an
// empty list.
struct SkipNullElements {
  template <class R, class T, class A> static void read(R& r, std::vector<T, A>& out) {
    out.clear();
    if (r.peek() == Token::Null) {
      r.read_null();
      return;
    }
    read_elements(r, "a sequence", [&](std::size_t) {
      if (r.peek() == Token::Null) {
        r.read_null();
      } else {
        out.push_back(Codec<T>::read(r));
      }
    });
  }
};

template <class Owner, class M, class Via = ByCodec> struct FieldRow {
  using owner_type = Owner;
  using member_type = M;
  using via_type = Via;

  std::string_view key;
  std::string_view name;
  M Owner::*member;
  Presence presence;
  bool secret = false;
  bool always_written = false;
  bool may_end_array = false;

  // The declared field name of the debug form, when it differs from the JSON key.
  constexpr FieldRow named(std::string_view declared) const {
    auto copy = *this;
    copy.name = declared;
    return copy;
  }
  // A credential: the debug form shows the mask, never the value.
  constexpr FieldRow masked() const {
    auto copy = *this;
    copy.secret = true;
    return copy;
  }
  // An optional field whose key is written (as null) also when absent.
  constexpr FieldRow written_when_absent() const {
    auto copy = *this;
    copy.always_written = true;
    return copy;
  }
  // In the array form, the array may end before this field (it keeps its default).
  constexpr FieldRow may_end_array_early() const {
    auto copy = *this;
    copy.may_end_array = true;
    return copy;
  }
  // Read (and write, if `V` has `write`) through `V`: `template <class R> static void
  // read(R& r, M& out)` and optionally `static void write(Writer&, const M&)`. `V` sees
  // null too, also in optional rows.
  template <class V> constexpr FieldRow<Owner, M, V> with() const {
    return {key, name, member, presence, secret, always_written, may_end_array};
  }
};

// A field whose key is required (null allowed only for a std::optional member).
template <class Owner, class M>
constexpr FieldRow<Owner, M> field(std::string_view key, M Owner::*member) {
  return {key, key, member, Presence::Required};
}

// A field whose key may be missing; missing or null leaves the member absent.
template <class Owner, class M>
constexpr FieldRow<Owner, M> optional(std::string_view key, M Owner::*member) {
  return {key, key, member, Presence::Optional};
}

// A nested record whose keys stand in the same object: it is read from the keys that the
// outer record does not claim, in their order of arrival, after the outer record's own keys.
template <class Owner, class M> struct FlattenRow {
  using owner_type = Owner;
  std::string_view name;
  M Owner::*member;
};
template <class Owner, class M>
constexpr FlattenRow<Owner, M> flatten(std::string_view name, M Owner::*member) {
  return {name, member};
}

// Every key the record does not list, kept with its value as a generic value (include
// "platform/json/value.hpp"). Written after the listed fields in ascending byte order.
template <class Owner, class M> struct RestRow {
  using owner_type = Owner;
  std::string_view name;
  M Owner::*member;
};
template <class Owner, class M>
constexpr RestRow<Owner, M> rest(std::string_view name, M Owner::*member) {
  return {name, member};
}

// How a rest member takes and gives its keys; specialised in value.hpp.
template <class M> struct RestOps;

template <class Owner, class... Rows> struct Record {
  using owner_type = Owner;
  std::string_view name;
  std::string_view expecting_text;
  bool object_only;
  std::tuple<Rows...> rows;

  // Replaces "struct {name}" in error texts (e.g. "struct variant Action::Install").
  constexpr Record expecting(std::string_view text) const {
    auto copy = *this;
    copy.expecting_text = text;
    return copy;
  }
  // Refuses the array form (as records with flattened or rest fields always do).
  constexpr Record objects_only() const {
    auto copy = *this;
    copy.object_only = true;
    return copy;
  }
};

// The record table: its name (for "struct {name}" and the debug form) and its rows.
template <class First, class... Rows>
constexpr auto record(std::string_view name, First first, Rows... rows) {
  using Owner = typename First::owner_type;
  return Record<Owner, First, Rows...>{name, {}, false, {first, rows...}};
}

struct NotRecord {};

namespace detail {
template <class T> constexpr auto default_record_of() {
  if constexpr (requires { T::json_record(); }) {
    return T::json_record();
  } else {
    return NotRecord{};
  }
}
} // namespace detail

// The table of record `T`; specialise it, or give `T` a `static constexpr json_record()`.
template <class T> inline constexpr auto record_of = detail::default_record_of<T>();

template <class T>
concept IsRecord = !std::is_same_v<std::remove_cvref_t<decltype(record_of<T>)>, NotRecord>;

// One member of an object held for a later reading: its key and where its value stands.
template <class R> struct HeldMember {
  std::string key;
  typename R::Held held;
};

namespace detail {

struct RecordInfo;

// One row, type-erased: the record reading algorithm runs once for every record.
struct FieldOps {
  enum class Kind { Value, Flatten, Rest };
  Kind kind = Kind::Value;
  std::string_view key;
  std::string_view name;
  Presence presence = Presence::Required;
  bool secret = false;
  bool always_written = false;
  bool may_end_array = false;
  void (*read_text)(void* record, TextReader& r) = nullptr;
  void (*read_value)(void* record, ValueReader& r) = nullptr;
  // Rest: adds one unlisted key with its value.
  void (*rest_text)(void* record, std::string key, TextReader& r) = nullptr;
  void (*rest_value)(void* record, std::string key, ValueReader& r) = nullptr;
  // Flatten: the inner record and its table.
  void* (*inner)(void* record) = nullptr;
  const RecordInfo& (*inner_info)() = nullptr;
  bool (*present)(const void* record) = nullptr;
  void (*write)(const void* record, Writer& w) = nullptr;
  void (*debug)(const void* record, debug::Writer::Record& d) = nullptr;
};

struct RecordInfo {
  std::string_view name;
  std::string expecting;
  std::string count_text;
  std::vector<FieldOps> fields;
  // A key as the lookup compares it: its length and two words that together cover its first
  // and last bytes (all of it up to sixteen bytes), so that most keys compare in three steps.
  struct KeyWords {
    std::uint64_t head = 0;
    std::uint64_t tail = 0;
    std::size_t size = 0;
  };
  // The key words of each row (empty for rows without a key).
  std::vector<KeyWords> keys;
  // Each row's member start as compact text shows it after another member, `,"key":`, for
  // taking a guessed key without scanning it; empty for rows without a key or with one that the
  // text would escape.
  std::vector<std::string> members;
  // Value rows by key hash (open addressing, a power of two long): row index + 1, 0 for empty.
  std::vector<std::uint16_t> slots;
  std::size_t slot_mask = 0;
  int flatten = -1;
  int rest = -1;
  bool object_only = false;

  // For each row (and, at 0, the start of an object), the row whose key came next in the last
  // object read: answers repeat their key order, whatever order the table has. A guess only,
  // shared between threads without ordering.
  mutable std::vector<std::uint16_t> follows;
  // The rows whose key must be present.
  std::vector<std::uint16_t> required;

  void finish_setup();
  // The row of `key`, or -1; `previous` is the row of the key before it (-1 at the start).
  int find(std::string_view key, int previous) const;
};

void read_record(const RecordInfo& info, void* record, TextReader& r);
void read_record(const RecordInfo& info, void* record, ValueReader& r);
void read_record_members(const RecordInfo& info, void* record,
                         std::vector<HeldMember<TextReader>>& members, TextReader& outer);
void read_record_members(const RecordInfo& info, void* record,
                         std::vector<HeldMember<ValueReader>>& members, ValueReader& outer);
void write_record(const RecordInfo& info, const void* record, Writer& w);
void debug_record(const RecordInfo& info, const void* record, debug::Writer& w);

template <class M> struct IsOptional : std::false_type {};
template <class T> struct IsOptional<std::optional<T>> : std::true_type {};
template <class T> struct IsOptional<Compact<T>> : std::true_type {};
template <class M> struct IsBoxed : std::false_type {};
template <class T> struct IsBoxed<std::unique_ptr<T>> : std::true_type {};

// `Some(value)` for a boxed optional that is present.
template <class T> struct SomeOf {
  const T* value;
  void write_debug(debug::Writer& w) const { w.tuple("Some").field(*value).finish(); }
};

template <class M> bool member_present(const M& m) {
  if constexpr (IsOptional<M>::value || IsBoxed<M>::value) {
    return static_cast<bool>(m);
  } else {
    return true;
  }
}

template <class M> void make_absent(M& m) {
  if constexpr (IsOptional<M>::value || IsBoxed<M>::value) {
    m.reset();
  } else {
    m = M{};
  }
}

template <class Row, class R> void read_row(const Row& row, typename Row::member_type& m, R& r) {
  using Via = typename Row::via_type;
  if constexpr (!std::is_same_v<Via, ByCodec>) {
    Via::read(r, m);
  } else if constexpr (IsOptional<typename Row::member_type>::value) {
    // The optional's codec reads null as absent, whatever the row's presence.
    read_into(r, m);
  } else {
    if (row.presence == Presence::Optional && r.peek() == Token::Null) {
      r.read_null();
      make_absent(m);
      return;
    }
    read_into(r, m);
  }
}

template <class Row> void write_row(const typename Row::member_type& m, Writer& w) {
  using Via = typename Row::via_type;
  using M = typename Row::member_type;
  if constexpr (requires { Via::write(w, m); }) {
    Via::write(w, m);
  } else {
    Codec<M>::write(w, m);
  }
}

template <class M>
void debug_member(debug::Writer::Record& d, std::string_view name, const M& m, bool optional_row,
                  bool secret) {
  if constexpr (IsBoxed<M>::value) {
    if (!m) {
      d.field(name, debug::Verbatim{"None"});
    } else if (secret) {
      d.masked_field(name);
    } else if (optional_row) {
      d.field(name, SomeOf<typename M::element_type>{m.get()});
    } else {
      d.field(name, *m);
    }
  } else if constexpr (IsOptional<M>::value) {
    if (secret) {
      if (m) {
        d.field(name, std::optional<debug::Masked>(debug::Masked{}));
      } else {
        d.field(name, debug::Verbatim{"None"});
      }
    } else {
      d.field(name, m);
    }
  } else {
    if (secret) {
      d.masked_field(name);
    } else {
      d.field(name, m);
    }
  }
}

template <class T> const RecordInfo& record_info();

template <class Row> struct IsFlattenRow : std::false_type {};
template <class O, class M> struct IsFlattenRow<FlattenRow<O, M>> : std::true_type {};
template <class Row> struct IsRestRow : std::false_type {};
template <class O, class M> struct IsRestRow<RestRow<O, M>> : std::true_type {};

template <class T, std::size_t I> FieldOps make_field_ops() {
  using Row = std::remove_cvref_t<decltype(std::get<I>(record_of<T>.rows))>;
  [[maybe_unused]] constexpr const auto& row = std::get<I>(record_of<T>.rows);
  FieldOps ops;
  if constexpr (!IsFlattenRow<Row>::value && !IsRestRow<Row>::value) {
    using M = typename Row::member_type;
    ops.kind = FieldOps::Kind::Value;
    ops.key = row.key;
    ops.name = row.name;
    ops.presence = row.presence;
    ops.secret = row.secret;
    ops.always_written = row.always_written;
    ops.may_end_array = row.may_end_array;
    ops.read_text = [](void* rec, TextReader& r) {
      constexpr const auto& rw = std::get<I>(record_of<T>.rows);
      read_row(rw, static_cast<T*>(rec)->*rw.member, r);
    };
    ops.read_value = [](void* rec, ValueReader& r) {
      constexpr const auto& rw = std::get<I>(record_of<T>.rows);
      read_row(rw, static_cast<T*>(rec)->*rw.member, r);
    };
    ops.present = [](const void* rec) {
      constexpr const auto& rw = std::get<I>(record_of<T>.rows);
      if (rw.presence == Presence::Required) {
        return true;
      }
      return member_present(static_cast<const T*>(rec)->*rw.member);
    };
    ops.write = [](const void* rec, Writer& w) {
      constexpr const auto& rw = std::get<I>(record_of<T>.rows);
      write_row<Row>(static_cast<const T*>(rec)->*rw.member, w);
    };
    ops.debug = [](const void* rec, debug::Writer::Record& d) {
      constexpr const auto& rw = std::get<I>(record_of<T>.rows);
      debug_member<M>(d,
                      rw.name,
                      static_cast<const T*>(rec)->*rw.member,
                      rw.presence == Presence::Optional,
                      rw.secret);
    };
  } else if constexpr (IsFlattenRow<Row>::value) {
    using Inner = std::remove_cvref_t<decltype(std::declval<T&>().*row.member)>;
    ops.kind = FieldOps::Kind::Flatten;
    ops.name = row.name;
    ops.inner = [](void* rec) -> void* {
      return &(static_cast<T*>(rec)->*std::get<I>(record_of<T>.rows).member);
    };
    ops.inner_info = &record_info<Inner>;
    ops.present = [](const void*) { return true; };
    ops.debug = [](const void* rec, debug::Writer::Record& d) {
      constexpr const auto& rw = std::get<I>(record_of<T>.rows);
      d.field(rw.name, static_cast<const T*>(rec)->*rw.member);
    };
  } else {
    using M = std::remove_cvref_t<decltype(std::declval<T&>().*row.member)>;
    ops.kind = FieldOps::Kind::Rest;
    ops.name = row.name;
    ops.rest_text = [](void* rec, std::string key, TextReader& r) {
      RestOps<M>::insert(
          static_cast<T*>(rec)->*std::get<I>(record_of<T>.rows).member, std::move(key), r);
    };
    ops.rest_value = [](void* rec, std::string key, ValueReader& r) {
      RestOps<M>::insert(
          static_cast<T*>(rec)->*std::get<I>(record_of<T>.rows).member, std::move(key), r);
    };
    ops.present = [](const void*) { return true; };
    ops.write = [](const void* rec, Writer& w) {
      RestOps<M>::write_members(w,
                                static_cast<const T*>(rec)->*std::get<I>(record_of<T>.rows).member);
    };
    ops.debug = [](const void* rec, debug::Writer::Record& d) {
      constexpr const auto& rw = std::get<I>(record_of<T>.rows);
      d.field(rw.name, static_cast<const T*>(rec)->*rw.member);
    };
  }
  return ops;
}

template <class T, std::size_t... I> RecordInfo build_record_info(std::index_sequence<I...>) {
  constexpr const auto& table = record_of<T>;
  RecordInfo info;
  info.name = table.name;
  info.expecting = table.expecting_text.empty() ? "struct " + std::string(table.name)
                                                : std::string(table.expecting_text);
  info.object_only = table.object_only;
  info.fields = {make_field_ops<T, I>()...};
  info.finish_setup();
  return info;
}

template <class T> const RecordInfo& record_info() {
  static const RecordInfo info = build_record_info<T>(
      std::make_index_sequence<std::tuple_size_v<decltype(record_of<T>.rows)>>{});
  return info;
}

} // namespace detail

template <IsRecord T> struct Codec<T> {
  template <class R> static T read(R& r) {
    T value{};
    detail::read_record(detail::record_info<T>(), &value, r);
    return value;
  }
  template <class R> static void read_into(R& r, T& out) {
    detail::read_record(detail::record_info<T>(), &out, r);
  }
  static void write(Writer& w, const T& value) {
    detail::write_record(detail::record_info<T>(), &value, w);
  }
};

// Reads record `T` from members held earlier (in their order of arrival), as if they formed an
// object of their own: for records whose tag or outer keys are read first. Errors stand where
// `outer` stands.
template <IsRecord T, class R>
void read_from_members(R& outer, std::vector<HeldMember<R>>& members, T& out) {
  detail::read_record_members(detail::record_info<T>(), &out, members, outer);
}

} // namespace platform::json

namespace platform::debug {
// Records show as `Name { field: value, ... }` by their declared field names.
template <json::IsRecord T> struct Debug<T> {
  static void write(Writer& w, const T& value) {
    json::detail::debug_record(json::detail::record_info<T>(), &value, w);
  }
};
} // namespace platform::debug
