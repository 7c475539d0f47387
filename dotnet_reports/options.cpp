#include "dotnet_reports/options.hpp"

namespace dotnet_reports {

void DotnetOutdatedOptions::write_debug(platform::debug::Writer& w) const {
  std::optional<std::string> dir;
  if (input_dir) {
    dir = input_dir->string();
  }
  w.record("DotnetOutdatedOptions")
      .field("include_auto_references", include_auto_references)
      .field("pre_release", pre_release)
      .field("include", include)
      .field("exclude", exclude)
      .field("transitive", transitive)
      .field("transitive_depth", transitive_depth)
      .field("version_lock", version_lock)
      .field("input_dir", dir)
      .finish();
}

} // namespace dotnet_reports
