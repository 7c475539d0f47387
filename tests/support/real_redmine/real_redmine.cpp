#include "tests/support/real_redmine/real_redmine.hpp"

#include "platform/process/process.hpp"

#include <fmt/format.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace ferry_test {
namespace {

std::string state_file(const std::string& name) {
  const std::string path = std::string(FERRY_REAL_REDMINE_STATE) + "/" + name;
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  std::string value = text.str();
  while (!value.empty() && (value.back() == '\n' || value.back() == '\r')) {
    value.pop_back();
  }
  if (!in || value.empty()) {
    throw std::runtime_error(fmt::format(
        "the real Redmine fixture wrote no {} (is the ctest fixture real_redmine set up?)", path));
  }
  return value;
}

} // namespace

std::string real_redmine_url() {
  return state_file("url");
}

std::string real_redmine_key() {
  return state_file("key");
}

void reset_real_redmine() {
  using namespace std::chrono_literals;
  platform::process::Options options;
  options.timeout = 180s;
  const auto output = platform::process::run(
      FERRY_REDMINE_TEST_SERVER, {"reset", FERRY_REAL_REDMINE_STATE}, options);
  if (!output.status.success()) {
    throw std::runtime_error(fmt::format(
        "resetting the real Redmine failed ({}): {}", output.status.display(), output.err));
  }
}

} // namespace ferry_test
