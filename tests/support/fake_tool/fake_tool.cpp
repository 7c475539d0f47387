/*
 * Writes a shell script that stands in for a command-line program and reads back how it was
 * called. The constructor creates the script in a temporary folder; the script appends to a
 * "calls" file there, which the query methods read anew each time.
 */
#include "tests/support/fake_tool/fake_tool.hpp"

#include <sys/stat.h>

#include <cstdlib>
#include <sstream>

namespace ferry_test {

FakeTool::FakeTool(const std::string& name, const std::string& body) {
  std::filesystem::create_directory(bin());
  const auto script = bin() / name;
  // printf reuses its format for each argument, so "install" and "--force" are recorded as
  // "install|--force|", and echo ends the line. Arguments must therefore hold neither "|" nor a
  // newline. The body runs last and so decides the exit status.
  platform::fs::write_file_atomically(script,
                                      "#!/bin/sh\nprintf '%s|' \"$@\" >> '" + file("calls") +
                                          "'\necho >> '" + file("calls") + "'\n" + body + "\n");
  ::chmod(script.c_str(), 0755);
}

std::string FakeTool::path() const {
  const char* inherited = std::getenv("PATH");
  return bin().string() + ":" + (inherited != nullptr ? inherited : "/usr/bin:/bin");
}

platform::process::Options FakeTool::options() const {
  platform::process::Options options;
  options.environment.set["PATH"] = path();
  return options;
}

std::vector<std::string> FakeTool::calls() const {
  std::vector<std::string> out;
  // The file appears with the first call, so its absence means no calls.
  if (!std::filesystem::exists(file("calls"))) {
    return out;
  }
  std::istringstream in(platform::fs::read_file(file("calls")));
  for (std::string line; std::getline(in, line);) {
    out.push_back(line);
  }
  return out;
}

std::vector<std::string> FakeTool::recorded_args() const {
  const auto all = calls();
  std::vector<std::string> args;
  if (all.empty()) {
    return args;
  }
  // The closing "|" yields no extra entry, while an empty argument between two bars is kept as an
  // empty string.
  std::istringstream in(all.back());
  for (std::string arg; std::getline(in, arg, '|');) {
    args.push_back(arg);
  }
  return args;
}

std::string FakeTool::file(std::string_view name) const {
  return (m_dir.path() / name).string();
}

} // namespace ferry_test
