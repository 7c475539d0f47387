#pragma once

#include "platform/error/error.hpp"

#include <string>

namespace ferrycat::zot {

// A failure of the zot source told by a fixed text, such as "Zot repository team/app has no
// tag latest".
class ZotError : public platform::Error {
public:
  explicit ZotError(std::string err) : m_err(std::move(err)) {}
  const std::string& err() const { return m_err; }
  std::string display() const override { return m_err; }
  // `TextError { err: "…" }`, as every plain-text failure of a run.
  void write_debug(platform::debug::Writer& w) const override {
    w.record("TextError").field("err", m_err).finish();
  }

private:
  std::string m_err;
};

} // namespace ferrycat::zot
