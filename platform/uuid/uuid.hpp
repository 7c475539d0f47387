#pragma once

#include "platform/debug/debug.hpp"
#include "platform/error/error.hpp"
#include "platform/json/codec.hpp"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform::uuid {

// Why a text is not a UUID, such as "invalid character: found `g` at 3".
class UuidError : public platform::Error {
public:
  explicit UuidError(std::string reason) : m_reason(std::move(reason)) {}
  std::string display() const override { return m_reason; }
  void write_debug(platform::debug::Writer& w) const override;

private:
  std::string m_reason;
};

// A 128-bit UUID.
class Uuid {
public:
  Uuid() = default;
  explicit Uuid(const std::array<std::uint8_t, 16>& bytes) : m_bytes(bytes) {}

  // Reads 32 hex digits, the hyphenated 8-4-4-4-12 form, that form in braces or behind
  // "urn:uuid:"; digits in either case. Throws `UuidError` otherwise.
  static Uuid parse(std::string_view text);

  const std::array<std::uint8_t, 16>& bytes() const { return m_bytes; }
  // The hyphenated lower-case form, as sent in request paths.
  std::string to_string() const;
  // The hyphenated lower-case form without quotes.
  void write_debug(platform::debug::Writer& w) const;

  friend bool operator==(const Uuid&, const Uuid&) = default;

private:
  std::array<std::uint8_t, 16> m_bytes{};
};

} // namespace platform::uuid

namespace platform::json {
// A JSON string holding a UUID; another kind of value is "a formatted UUID string" mismatch.
template <> struct Codec<platform::uuid::Uuid> {
  template <class R> static platform::uuid::Uuid read(R& r) {
    if (r.peek() != Token::String) {
      r.fail_invalid_type("a formatted UUID string");
    }
    std::string_view text = r.read_string();
    try {
      return platform::uuid::Uuid::parse(text);
    } catch (const platform::uuid::UuidError& e) {
      r.fail("UUID parsing failed: " + e.display());
    }
  }
  static void write(Writer& w, const platform::uuid::Uuid& value) { w.string(value.to_string()); }
};
} // namespace platform::json
