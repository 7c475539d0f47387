#pragma once

#include "platform/json/json.hpp"

#include <fmt/format.h>

#include <cstddef>
#include <string_view>

namespace npm_reports::audit::detail {

// Reads the fields of an array form one by one and fails as a held value would: too few
// elements name the record's count text, too many are counted whole.
template <class R> class Positional {
public:
  // Standing at the array: consumes "[".
  Positional(R& r, std::string_view count_text) : m_r(r), m_count_text(count_text) {
    m_r.begin_array();
    m_more = m_r.first_element();
  }
  // Inside an array whose leading elements the caller has read; `more` tells whether another
  // element follows.
  Positional(R& r, std::string_view count_text, bool more)
      : m_r(r), m_count_text(count_text), m_more(more) {}
  template <class F> void next(F&& read) {
    if (!m_more) {
      m_r.fail(fmt::format("invalid length {}, expected {}", m_count, m_count_text));
    }
    read(m_r);
    ++m_count;
    m_more = m_r.next_element();
  }
  void finish() {
    if (!m_more) {
      return;
    }
    std::size_t expected = m_count;
    std::size_t total = m_count;
    while (m_more) {
      m_r.skip_value();
      ++total;
      m_more = m_r.next_element();
    }
    m_r.fail(fmt::format("invalid length {}, expected {} elements in sequence", total, expected));
  }

private:
  R& m_r;
  std::string_view m_count_text;
  bool m_more = false;
  std::size_t m_count = 0;
};

} // namespace npm_reports::audit::detail
