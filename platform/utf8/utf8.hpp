#pragma once

#include "platform/error/error.hpp"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// UTF-8 checks shared by every reader of outside text.
namespace platform::utf8 {

// Where and how a byte string stops being well-formed UTF-8.
struct Utf8Error {
  // Bytes before the fault that form valid UTF-8.
  std::size_t valid_up_to = 0;
  // Length of the invalid sequence, or none when the text ends inside a sequence.
  std::optional<std::size_t> error_len;

  // "invalid utf-8 sequence of 1 bytes from index 5" or
  // "incomplete utf-8 byte sequence from index 5".
  std::string display() const;
};

// A text that is not well-formed UTF-8, as an error that can be thrown or wrapped as a cause.
class DecodeError : public platform::Error {
public:
  explicit DecodeError(Utf8Error fault) : m_fault(fault) {}

  const Utf8Error& fault() const { return m_fault; }
  // "invalid utf-8 sequence of 1 bytes from index 5".
  std::string display() const override { return m_fault.display(); }
  // `Utf8Error { valid_up_to: 5, error_len: Some(1) }`.
  void write_debug(platform::debug::Writer& w) const override;

private:
  Utf8Error m_fault;
};

// The first fault of `bytes` (no overlong forms, surrogates or code points past U+10FFFF).
std::optional<Utf8Error> validate(std::string_view bytes);

inline bool is_valid(std::string_view bytes) {
  return !validate(bytes).has_value();
}

// `bytes` with each maximal invalid subpart replaced by U+FFFD, for texts that are only shown.
std::string to_lossy(std::string_view bytes);

// The byte length of the Unicode white space character (White_Space) that starts at byte `pos`
// of `text`, or 0 (also past the end).
std::size_t whitespace_at(std::string_view text, std::size_t pos);

} // namespace platform::utf8
