#include "src/source/text_error.hpp"

#include "platform/log/log.hpp"

#include <cstdio>

namespace ferrycat {

void TextError::write_debug(platform::debug::Writer& w) const {
  w.record("TextError").field("err", m_err).finish();
}

void exit_with_error_line(const std::string& text) {
  FERRY_LOG_ERROR("ferrycat", "{}", text);
  std::fputs((text + "\n").c_str(), stderr);
  throw DirectExit{1};
}

} // namespace ferrycat
