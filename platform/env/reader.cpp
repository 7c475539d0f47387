/*
 * Walks an environment once, matches variable names to a record's field keys and hands each
 * accepted value to the caller's callback. A name goes through prefix removal, a length and UTF-8
 * check and lower-casing before it is looked up. Problems met on the walk throw at once; missing
 * required fields are looked for only afterwards.
 */
#include "platform/env/reader.hpp"

#include "platform/utf8/utf8.hpp"

#include <fmt/format.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <algorithm>

namespace platform::env {
namespace {

// Longer names cannot be field names; the bound also keeps ICU's 32-bit lengths safe.
constexpr std::size_t k_max_name_length = 4096;

std::string lower_case(std::string_view name) {
  if (std::all_of(name.begin(), name.end(), [](char c) { return (c & 0x80) == 0; })) {
    std::string lowered(name);
    for (char& c : lowered) {
      if (c >= 'A' && c <= 'Z') {
        c = static_cast<char>(c - 'A' + 'a');
      }
    }
    return lowered;
  }
  icu::UnicodeString text = icu::UnicodeString::fromUTF8(
      icu::StringPiece(name.data(), static_cast<int32_t>(name.size())));
  // The root locale keeps matching independent of the machine's language; Turkish rules, for one,
  // would lower "I" to a dotless i.
  text.toLower(icu::Locale::getRoot());
  std::string lowered;
  text.toUTF8String(lowered);
  return lowered;
}

// The prefix must not be empty: every name starts with an empty prefix, and removing nothing would
// loop forever.
std::string_view strip_prefix(std::string_view name, std::string_view prefix) {
  while (name.starts_with(prefix)) {
    name.remove_prefix(prefix.size());
  }
  return name;
}

} // namespace

namespace detail {

void read_fields(const Environment& environment, std::string_view prefix,
                 std::span<const FieldKey> keys,
                 const std::function<void(std::size_t, std::string_view)>& assign) {
  std::vector<bool> filled(keys.size(), false);
  for (const auto& variable : environment.variables()) {
    std::string_view name = variable.name;
    if (!prefix.empty()) {
      if (!name.starts_with(prefix)) {
        continue;
      }
      name = strip_prefix(name, prefix);
    }
    // A name that is not UTF-8 cannot be any field's name.
    if (name.size() > k_max_name_length || !utf8::is_valid(name)) {
      continue;
    }
    const std::string lowered = lower_case(name);
    const auto key = std::find_if(
        keys.begin(), keys.end(), [&](const FieldKey& k) { return k.name == lowered; });
    if (key == keys.end()) {
      continue;
    }
    const auto index = static_cast<std::size_t>(key - keys.begin());
    // Tested before the value, so a second variable is reported as a duplicate even when its value
    // is also bad.
    if (filled[index]) {
      throw Error::custom(fmt::format("duplicate field `{}`", key->name));
    }
    if (!utf8::is_valid(variable.value)) {
      throw Error::custom(fmt::format("value of field `{}` is not valid UTF-8", key->name));
    }
    try {
      assign(index, variable.value);
    } catch (const Error&) {
      // This handler must come before the base-class one, which would turn a MissingValue into a
      // Custom.
      throw;
    } catch (const platform::Error& error) {
      throw Error::custom(error.display());
    }
    filled[index] = true;
  }
  for (std::size_t i = 0; i < keys.size(); ++i) {
    if (keys[i].required && !filled[i]) {
      throw Error::missing_value(std::string(keys[i].name));
    }
  }
}

} // namespace detail
} // namespace platform::env
