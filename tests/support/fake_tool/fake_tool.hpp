#pragma once

#include "platform/fs/fs.hpp"
#include "platform/process/process.hpp"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace ferry_test {

// A program (npm, composer, dotnet) as a shell script first on a PATH. Each call appends its
// arguments to a record, then runs `body` with "$@" holding them.
class FakeTool {
public:
  FakeTool(const std::string& name, const std::string& body);

  // PATH with the script's folder first.
  std::string path() const;
  // Options for `platform::process::run` whose child finds the script first.
  platform::process::Options options() const;
  // One entry per call: the arguments, each followed by "|".
  std::vector<std::string> calls() const;
  // The arguments of the last call; none before the first.
  std::vector<std::string> recorded_args() const;
  // A file in the tool's own folder, for bodies that read or write state between calls.
  std::string file(std::string_view name) const;

private:
  std::filesystem::path bin() const { return m_dir.path() / "bin"; }
  platform::fs::TempDir m_dir{"ferry-test-"};
};

} // namespace ferry_test
