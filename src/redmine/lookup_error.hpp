#pragma once

#include "platform/error/error.hpp"

#include <string>
#include <utility>

namespace ferrycat::redmine {

// A fixed-text failure of a Redmine lookup, such as "Tracker not found in list". Its display is
// the text; its debug form is the quoted text.
class LookupError : public platform::Error {
public:
  explicit LookupError(std::string text) : m_text(std::move(text)) {}
  std::string display() const override { return m_text; }
  void write_debug(platform::debug::Writer& w) const override;

private:
  std::string m_text;
};

} // namespace ferrycat::redmine
