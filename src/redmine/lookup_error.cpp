/*
 * Quotes the stored message for debug output, while display() returns it bare.
 */
#include "src/redmine/lookup_error.hpp"

namespace ferrycat::redmine {

void LookupError::write_debug(platform::debug::Writer& w) const {
  w.raw(platform::debug::quote(m_text));
}

} // namespace ferrycat::redmine
