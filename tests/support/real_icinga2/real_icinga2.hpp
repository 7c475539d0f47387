#pragma once

#include <filesystem>
#include <string>

// The real Icinga2 that the ctest fixture `real_icinga2` starts for peer tests (see
// scripts/icinga2-test-server for its objects). Tests that use it are registered with
// `ferry_add_test(... REAL_ICINGA2)`, which requires the fixture and holds its lock.
// Every accessor throws std::runtime_error when the fixture has not written its state: a
// failure, never a skip.
namespace ferry_test {

// "https://localhost:PORT/": the node certificate names localhost.
std::string real_icinga2_url();
// The daemon's own CA certificate (PEM).
std::filesystem::path real_icinga2_ca_file();
// The API user with every permission, and its password.
std::string real_icinga2_username();
std::string real_icinga2_password();

} // namespace ferry_test
