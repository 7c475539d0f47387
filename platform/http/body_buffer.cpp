#include "platform/http/body_buffer.hpp"

#include <algorithm>
#include <limits>
#include <utility>

namespace platform::http {

std::size_t grown_body_capacity(std::size_t capacity, std::size_t needed, std::size_t limit) {
  const std::size_t wanted = std::max(needed, capacity + capacity / 2);
  if (wanted >= limit) {
    return limit;
  }
  // limit / 2^k rounded up, for the largest k at which it still holds `wanted`.
  std::size_t step = limit;
  for (int shift = 1; shift < std::numeric_limits<std::size_t>::digits; ++shift) {
    const std::size_t rest = limit & ((std::size_t{1} << shift) - 1);
    const std::size_t smaller = (limit >> shift) + (rest != 0 ? 1 : 0);
    if (smaller < wanted) {
      break;
    }
    step = smaller;
  }
  return step;
}

void BodyBuffer::expect(std::size_t length) {
  if (m_bytes.empty()) {
    grow_to(std::min(length, m_limit));
  }
}

bool BodyBuffer::append(std::string_view bytes) {
  if (bytes.size() > m_limit - m_bytes.size()) {
    return false;
  }
  const std::size_t needed = m_bytes.size() + bytes.size();
  if (needed > m_bytes.capacity()) {
    grow_to(grown_body_capacity(m_bytes.capacity(), needed, m_limit));
  }
  m_bytes.append(bytes);
  return true;
}

std::string BodyBuffer::take() {
  return std::exchange(m_bytes, std::string());
}

void BodyBuffer::grow_to(std::size_t capacity) {
  if (capacity <= m_bytes.capacity()) {
    return;
  }
  // A fresh string reserves exactly what it is asked for; growing the old one in place would
  // round up to twice its capacity, past the limit.
  std::string next;
  next.reserve(capacity);
  next.append(m_bytes);
  m_bytes = std::move(next);
}

} // namespace platform::http
