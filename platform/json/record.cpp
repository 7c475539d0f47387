/*
 * Reads, writes and prints records by walking a table of type-erased rows, so one algorithm serves
 * all record types. RecordInfo::finish_setup has to run on a table first, since it builds the hash
 * slots, key words and member texts that lookups use. An object is then read key by key from a
 * source, either the reader itself or a list of held members. Keys are matched to rows by a guess
 * or a hash probe, and unmatched ones are held for a flattened record, given to a rest field or
 * skipped. After setup only the follows guesses change, shared between threads through relaxed
 * atomics.
 */
#include "platform/json/record.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <stdexcept>

namespace platform::json::detail {

namespace {

// Sizes the bit set in Seen, which does no bounds check of its own: finish_setup refuses larger
// tables. Keep it a multiple of 64, or the division there drops bits.
constexpr std::size_t k_max_fields = 256;

// One bit per row, held on the stack so that reading an object allocates nothing for it. Row 70 is
// bit 6 of word 1.
class Seen {
public:
  bool test(std::size_t i) const { return ((m_bits[i / 64] >> (i % 64)) & 1U) != 0; }
  void set(std::size_t i) { m_bits[i / 64] |= std::uint64_t{1} << (i % 64); }

private:
  std::array<std::uint64_t, k_max_fields / 64> m_bits{};
};

using KeyWords = RecordInfo::KeyWords;

// The two words overlap when the key is shorter than both together: "description" (11 bytes) gives
// head "descript" and tail "cription", "name" gives the same four bytes twice, and "id" takes byte
// 1 for both n/2 and n-1. An empty key leaves both words zero.
KeyWords key_words(std::string_view key) {
  KeyWords w;
  const char* p = key.data();
  std::size_t n = key.size();
  w.size = n;
  if (n >= 8) {
    std::memcpy(&w.head, p, 8);
    std::memcpy(&w.tail, p + n - 8, 8);
  } else if (n >= 4) {
    std::uint32_t head = 0;
    std::uint32_t tail = 0;
    std::memcpy(&head, p, 4);
    std::memcpy(&tail, p + n - 4, 4);
    w.head = head;
    w.tail = tail;
  } else if (n > 0) {
    // Bytes 0, n/2 and n-1 are every byte of a key of one to three bytes.
    w.head = static_cast<unsigned char>(p[0]) |
             (std::uint64_t{static_cast<unsigned char>(p[n / 2])} << 8) |
             (std::uint64_t{static_cast<unsigned char>(p[n - 1])} << 16);
  }
  return w;
}

// Equal words and length are equal keys up to sixteen bytes; longer ones compare the middle.
bool same_key(const KeyWords& a, std::string_view row_key, const KeyWords& b,
              std::string_view key) {
  if (a.size != b.size || a.head != b.head || a.tail != b.tail) {
    return false;
  }
  // Head and tail already cover the first and last eight bytes. For a 20-byte key this compares
  // the four bytes from offset 8 on.
  return b.size <= 16 || std::memcmp(row_key.data() + 8, key.data() + 8, b.size - 16) == 0;
}

// Mixes the length and the two words: cheap, and it tells apart the keys of every table seen so
// far. Collisions only cost a probe.
std::size_t key_hash(const KeyWords& w) {
  // Keys of four bytes have equal head and tail, so a plain XOR of the two would cancel out;
  // multiplying the tail first keeps them apart.
  std::uint64_t h = (w.head ^ (w.tail * 0x9E3779B97F4A7C15ULL) ^ w.size) * 0xFF51AFD7ED558CCDULL;
  // The slot mask keeps only low bits, and the low bits of a product depend only on the low bits
  // of its factors, so higher bits are folded down here.
  return static_cast<std::size_t>(h ^ (h >> 29));
}

template <class R> void read_field(const FieldOps& f, void* record, R& r) {
  if constexpr (std::is_same_v<R, TextReader>) {
    f.read_text(record, r);
  } else {
    f.read_value(record, r);
  }
}

template <class R> void add_rest(const FieldOps& f, void* record, const std::string& key, R& r) {
  if constexpr (std::is_same_v<R, TextReader>) {
    f.rest_text(record, key, r);
  } else {
    f.rest_value(record, key, r);
  }
}

// The row whose key came after row `previous` (-1: the start) in the last object read.
std::uint16_t guess_after(const RecordInfo& info, int previous) {
  // The entries are shifted by one so that -1, the start of an object, lands on entry 0. Relaxed
  // order is enough because callers check the hint against the real key before using it.
  std::atomic_ref<std::uint16_t> guess(info.follows[static_cast<std::size_t>(previous) + 1]);
  return guess.load(std::memory_order_relaxed);
}

// The members of an object being read from the reader itself.
template <class R> class ObjectSource {
public:
  explicit ObjectSource(R& r) : m_r(r) {}
  // The row of the next key when it is the guessed one, taken as `next` would take it; -1 when
  // it is not (nothing is read then).
  int take_guess(const RecordInfo& info, int previous) {
    if constexpr (std::is_same_v<R, TextReader>) {
      std::uint16_t hint = guess_after(info, previous);
      // An empty member text marks a row that cannot be matched as raw text, so its key has to go
      // through next and find.
      if (hint >= info.members.size() || info.members[hint].empty()) {
        return -1;
      }
      std::string_view member = info.members[hint];
      // Stored texts begin with a comma, which the first member of an object lacks: ,"id": is
      // tried as "id": there.
      if (m_first) {
        member.remove_prefix(1);
      }
      if (!m_r.take_member(member)) {
        return -1;
      }
      m_first = false;
      return hint;
    } else {
      (void)info;
      (void)previous;
      return -1;
    }
  }
  std::optional<std::string_view> next() {
    auto key = m_first ? m_r.first_key() : m_r.next_key();
    m_first = false;
    return key;
  }
  R& value_reader() { return m_r; }
  [[noreturn]] void fail_duplicate(std::string message) { m_r.fail_at_key(std::move(message)); }
  [[noreturn]] void fail_end(std::string message) { m_r.fail(std::move(message)); }

private:
  R& m_r;
  bool m_first = true;
};

// The members that an outer record left for its flattened inner record.
template <class R> class ListSource {
public:
  ListSource(R& outer, std::vector<HeldMember<R>>& members) : m_outer(outer), m_members(members) {}
  // The keys are already at hand here, so nothing is gained by a raw text match; find still uses
  // the guess for them.
  int take_guess(const RecordInfo&, int) { return -1; }
  std::optional<std::string_view> next() {
    if (m_index >= m_members.size()) {
      return std::nullopt;
    }
    // Each call replaces the sub-reader, so value_reader may be used only after a key was returned
    // and only until the next call. The key view points into the held list and outlives the value
    // read.
    auto& member = m_members[m_index++];
    m_sub.emplace(m_outer.reread(member.held));
    return std::string_view(member.key);
  }
  R& value_reader() { return *m_sub; }
  [[noreturn]] void fail_duplicate(std::string message) { m_outer.fail(std::move(message)); }
  [[noreturn]] void fail_end(std::string message) { m_outer.fail(std::move(message)); }

private:
  R& m_outer;
  std::vector<HeldMember<R>>& m_members;
  std::size_t m_index = 0;
  std::optional<R> m_sub;
};

// Reads all members of one object into the record, then checks for missing keys, then hands the
// unclaimed members to the flattened record by calling itself with a ListSource. The same outer
// reader is passed down through nested flattening, since held values are reread from it.
template <class R, class Source>
void read_members(const RecordInfo& info, void* record, Source& src, R& outer) {
  Seen seen;
  std::vector<HeldMember<R>> leftovers;
  int previous = -1;
  for (;;) {
    std::optional<std::string_view> key;
    // After a hit, key stays unset; only the branch for idx < 0 below may dereference it, and
    // there next has filled it.
    int idx = src.take_guess(info, previous);
    if (idx < 0) {
      key = src.next();
      if (!key) {
        break;
      }
      idx = info.find(*key, previous);
    }
    R& vr = src.value_reader();
    if (idx < 0) {
      // The key's view may live in the reader's scratch buffer, which the value overwrites.
      std::string saved;
      bool keep = info.flatten >= 0 || info.rest >= 0;
      if (keep || vr.tracks_path()) {
        saved.assign(key->data(), key->size());
      }
      try {
        if (info.flatten >= 0) {
          // The key is copied, not moved, because the handler below still needs it for the error
          // path.
          leftovers.push_back({saved, vr.hold()});
        } else if (info.rest >= 0) {
          add_rest(info.fields[static_cast<std::size_t>(info.rest)], record, saved, vr);
        } else {
          vr.skip_value();
        }
      } catch (Error& e) {
        // The path is built from the inside out: each level adds its own key while the exception
        // rises through it.
        if (vr.tracks_path()) {
          e.add_outer_key(saved);
        }
        throw;
      }
      // previous is left alone, so after id, x, name with x unlisted, the guess for name is still
      // looked up under id.
      continue;
    }
    previous = idx;
    const FieldOps& f = info.fields[static_cast<std::size_t>(idx)];
    if (seen.test(static_cast<std::size_t>(idx))) {
      src.fail_duplicate(fmt::format("duplicate field `{}`", f.key));
    }
    seen.set(static_cast<std::size_t>(idx));
    try {
      read_field(f, record, vr);
    } catch (Error& e) {
      if (vr.tracks_path()) {
        e.add_outer_key(f.key);
      }
      throw;
    }
  }
  // The list is in row order, so the first missing row is the one reported, whatever order the
  // keys came in. This runs before the flattened record, so a missing outer key wins over inner
  // faults.
  for (std::uint16_t i : info.required) {
    if (!seen.test(i)) {
      src.fail_end(fmt::format("missing field `{}`", info.fields[i].key));
    }
  }
  if (info.flatten >= 0) {
    const FieldOps& f = info.fields[static_cast<std::size_t>(info.flatten)];
    ListSource<R> inner(outer, leftovers);
    try {
      read_members(f.inner_info(), f.inner(record), inner, outer);
    } catch (Error& e) {
      // Inner faults are reported where the outer record stands.
      outer.relocate(e);
      throw;
    }
  }
}

// Element i belongs to row i. That holds because a flatten or rest row makes the table
// object_only, and such tables do not get here.
template <class R> void read_array_form(const RecordInfo& info, void* record, R& r) {
  r.begin_array();
  bool more = r.first_element();
  const std::size_t n = info.fields.size();
  for (std::size_t i = 0; i < n; ++i) {
    if (!more) {
      // Past the end each field is tried in turn: one that may end the array keeps its
      // default, the first other one is the missing element.
      for (std::size_t j = i; j < n; ++j) {
        if (!info.fields[j].may_end_array) {
          r.fail(fmt::format("invalid length {}, expected {}", j, info.count_text));
        }
      }
      return;
    }
    try {
      read_field(info.fields[i], record, r);
    } catch (Error& e) {
      if (r.tracks_path()) {
        e.add_outer_index(i);
      }
      throw;
    }
    more = r.next_element();
  }
  if (more) {
    r.fail_surplus_elements(n);
  }
}

template <class R> void read_record_impl(const RecordInfo& info, void* record, R& r) {
  Token t = r.peek();
  if (t == Token::Object) {
    r.begin_object();
    ObjectSource<R> src(r);
    read_members(info, record, src, r);
  } else if (t == Token::Array && !info.object_only) {
    read_array_form(info, record, r);
  } else {
    r.fail_invalid_type(info.expecting);
  }
}

void write_members(const RecordInfo& info, const void* record, Writer& w) {
  for (const auto& f : info.fields) {
    switch (f.kind) {
    case FieldOps::Kind::Value:
      // Required rows count as present even when their optional member is empty, so those are
      // written by their codec instead of being left out.
      if (f.present(record)) {
        w.key(f.key);
        f.write(record, w);
      } else if (f.always_written) {
        w.key(f.key);
        w.null();
      }
      break;
    case FieldOps::Kind::Flatten:
      // Only the members are written, with no braces, so the inner keys land in the same object.
      // The cast is needed because inner also serves reading; nothing is changed through it.
      write_members(f.inner_info(), f.inner(const_cast<void*>(record)), w);
      break;
    case FieldOps::Kind::Rest:
      f.write(record, w);
      break;
    }
  }
}

} // namespace

// Expects fields, expecting and object_only to be filled in already: count_text is built from
// expecting, and object_only is only ever raised here.
void RecordInfo::finish_setup() {
  if (fields.size() > k_max_fields) {
    throw std::logic_error("a JSON record table has more than 256 rows");
  }
  std::size_t value_rows = 0;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const auto& f = fields[i];
    if (f.kind == FieldOps::Kind::Value) {
      ++value_rows;
      if (f.presence == Presence::Required) {
        required.push_back(static_cast<std::uint16_t>(i));
      }
    } else if (f.kind == FieldOps::Kind::Flatten) {
      flatten = static_cast<int>(i);
      object_only = true;
    } else {
      rest = static_cast<int>(i);
      object_only = true;
    }
  }
  if (flatten >= 0 && rest >= 0) {
    throw std::logic_error("a JSON record table cannot both flatten and keep the rest");
  }
  // At least twice as many slots as value rows, so a probe always meets an empty slot and ends.
  // Five value rows need ten, which rounds up to 16.
  std::size_t size = 4;
  while (size < value_rows * 2) {
    size *= 2;
  }
  slots.assign(size, 0);
  follows.assign(fields.size() + 1, 0);
  keys.assign(fields.size(), KeyWords{});
  members.assign(fields.size(), std::string());
  slot_mask = size - 1;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (fields[i].kind != FieldOps::Kind::Value) {
      continue;
    }
    keys[i] = key_words(fields[i].key);
    const std::string_view key = fields[i].key;
    if (std::all_of(key.begin(), key.end(), [](char c) {
          return k_plain_string_byte[static_cast<unsigned char>(c)];
        })) {
      members[i] = ",\"" + std::string(key) + "\":";
    }
    std::size_t at = key_hash(keys[i]) & slot_mask;
    // Linear probing; find must step in the same way, or keys moved past a collision would be
    // lost.
    while (slots[at] != 0) {
      at = (at + 1) & slot_mask;
    }
    slots[at] = static_cast<std::uint16_t>(i + 1);
  }
  count_text =
      fmt::format("{} with {} element{}", expecting, value_rows, value_rows == 1 ? "" : "s");
}

int RecordInfo::find(std::string_view key, int previous) const {
  const KeyWords words = key_words(key);
  std::atomic_ref<std::uint16_t> guess(follows[static_cast<std::size_t>(previous) + 1]);
  std::uint16_t hint = guess.load(std::memory_order_relaxed);
  // The kind test matters for an empty key: rows without a key have all-zero key words, which
  // would otherwise match it.
  if (hint < keys.size() && fields[hint].kind == FieldOps::Kind::Value &&
      same_key(keys[hint], fields[hint].key, words, key)) {
    return hint;
  }
  for (std::size_t at = key_hash(words) & slot_mask;; at = (at + 1) & slot_mask) {
    std::uint16_t slot = slots[at];
    if (slot == 0) {
      return -1;
    }
    std::size_t row = slot - 1U;
    if (same_key(keys[row], fields[row].key, words, key)) {
      // Only a probe that finds a listed key updates the guess; an unlisted key leaves it as it
      // was.
      guess.store(static_cast<std::uint16_t>(row), std::memory_order_relaxed);
      return static_cast<int>(row);
    }
  }
}

void read_record(const RecordInfo& info, void* record, TextReader& r) {
  read_record_impl(info, record, r);
}

void read_record(const RecordInfo& info, void* record, ValueReader& r) {
  read_record_impl(info, record, r);
}

void read_record_members(const RecordInfo& info, void* record,
                         std::vector<HeldMember<TextReader>>& members, TextReader& outer) {
  ListSource<TextReader> src(outer, members);
  try {
    read_members(info, record, src, outer);
  } catch (Error& e) {
    // Faults in held values arise in sub-readers, so they are moved to where the outer reader
    // stands.
    outer.relocate(e);
    throw;
  }
}

void read_record_members(const RecordInfo& info, void* record,
                         std::vector<HeldMember<ValueReader>>& members, ValueReader& outer) {
  ListSource<ValueReader> src(outer, members);
  read_members(info, record, src, outer);
}

void write_record(const RecordInfo& info, const void* record, Writer& w) {
  w.begin_object();
  write_members(info, record, w);
  w.end_object();
}

void debug_record(const RecordInfo& info, const void* record, debug::Writer& w) {
  auto d = w.record(info.name);
  for (const auto& f : info.fields) {
    f.debug(record, d);
  }
  d.finish();
}

} // namespace platform::json::detail
