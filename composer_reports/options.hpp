#pragma once

#include "platform/debug/debug.hpp"

#include <string>
#include <vector>

namespace composer_reports {

// The options of the "composer-outdated" subcommand.
struct ComposerOutdatedOptions {
  // From the repeatable `-i`/`--ignore`, in command-line order.
  std::vector<std::string> ignored_packages;

  void write_debug(platform::debug::Writer& w) const {
    w.record("ComposerOutdatedOptions").field("ignored_packages", ignored_packages).finish();
  }
};

} // namespace composer_reports
