#include "tests/support/real_icinga2/real_icinga2.hpp"

#include <fmt/format.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace ferry_test {
namespace {

std::filesystem::path state_path(const std::string& name) {
  return std::filesystem::path(FERRY_REAL_ICINGA2_STATE) / name;
}

std::string state_file(const std::string& name) {
  std::ifstream in(state_path(name));
  std::stringstream text;
  text << in.rdbuf();
  std::string value = text.str();
  while (!value.empty() && (value.back() == '\n' || value.back() == '\r')) {
    value.pop_back();
  }
  if (!in || value.empty()) {
    throw std::runtime_error(fmt::format(
        "the real Icinga2 fixture wrote no {} (is the ctest fixture real_icinga2 set up?)",
        state_path(name).string()));
  }
  return value;
}

} // namespace

std::string real_icinga2_url() {
  return state_file("url");
}

std::filesystem::path real_icinga2_ca_file() {
  state_file("ca.crt");
  return state_path("ca.crt");
}

std::string real_icinga2_username() {
  return state_file("username");
}

std::string real_icinga2_password() {
  return state_file("password");
}

} // namespace ferry_test
