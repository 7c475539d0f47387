/*
 * Keeps the display text in the object, because what() returns a pointer into it.
 */
#include "platform/error/error.hpp"

namespace platform {

const char* Error::what() const noexcept {
  try {
    if (m_what.empty()) {
      m_what = display();
    }
    return m_what.c_str();
  } catch (...) {
    // An exception must not leave a noexcept function, so a failing display() ends here.
    return "error";
  }
}

} // namespace platform
