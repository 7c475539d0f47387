#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform::http {

// An answer's body as it arrives, kept below a limit in size and in capacity: a string grown
// by doubling would take up to twice the limit just before refusing the bytes past it.
class BodyBuffer {
public:
  explicit BodyBuffer(std::size_t limit) : m_limit(limit) {}

  // Makes room for an announced length (at most the limit) in one allocation; does nothing
  // once bytes have arrived.
  void expect(std::size_t length);
  // Appends `bytes` unless the body would pass the limit; then it is left as it was.
  [[nodiscard]] bool append(std::string_view bytes);

  std::size_t size() const { return m_bytes.size(); }
  std::size_t capacity() const { return m_bytes.capacity(); }
  std::size_t limit() const { return m_limit; }
  // The body; the buffer is empty afterwards.
  std::string take();

private:
  void grow_to(std::size_t capacity);

  std::string m_bytes;
  std::size_t m_limit;
};

// The capacity to grow to when `needed` bytes do not fit into `capacity`: the smallest of
// limit, limit / 2, limit / 4, … (rounded up) that holds `needed` and half as much again as
// `capacity`, so that doubling from any of them lands on the limit itself.
std::size_t grown_body_capacity(std::size_t capacity, std::size_t needed, std::size_t limit);

} // namespace platform::http
