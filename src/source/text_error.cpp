#include "src/source/text_error.hpp"

#include "platform/log/log.hpp"

#include <cstdio>

namespace ferrycat {

void TextError::write_debug(platform::debug::Writer& w) const {
  w.record("TextError").field("err", m_err).finish();
}

void exit_with_error_line(const std::string& text) {
  FERRY_LOG_ERROR("ferrycat", "{}", text);
  // A name from a custom variable may hold U+0000: write every byte, not a C string.
  const std::string line = text + "\n";
  std::fwrite(line.data(), 1, line.size(), stderr);
  throw DirectExit{1};
}

} // namespace ferrycat
