#include "src/source/text_error.hpp"

namespace ferrycat {

void TextError::write_debug(platform::debug::Writer& w) const {
  w.record("TextError").field("err", m_err).finish();
}

} // namespace ferrycat
