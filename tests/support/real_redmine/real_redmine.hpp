#pragma once

#include <string>

// The real Redmine that the ctest fixture `real_redmine` starts for peer tests. Tests that use
// it are registered with `ferry_add_test(... REAL_REDMINE)`, which requires the fixture and
// serialises them on its lock.
namespace ferry_test {

// The server's base URL ("http://127.0.0.1:PORT/"), read from the fixture's state directory.
// Throws std::runtime_error when the fixture has not written it: a failure, never a skip.
std::string real_redmine_url();
// The admin API key of the seeded server; throws like `real_redmine_url`.
std::string real_redmine_key();
// Restores the seeded database and restarts the server (some seconds). The URL may change.
// Throws std::runtime_error when the restart fails.
void reset_real_redmine();

} // namespace ferry_test
