#include "composer_reports/outdated.hpp"
#include "platform/fs/fs.hpp"
#include "tests/support/expect_error/expect_error.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace composer_reports {
namespace {

using ::testing::Field;
using ::testing::Optional;
using ::testing::StartsWith;

// Debian's composer against a project whose packages come from an inline repository, so the
// run needs no network; COMPOSER_HOME keeps the user's own configuration and cache out of it.
class RealComposer : public ::testing::Test {
protected:
  void SetUp() override {
    std::filesystem::copy_file(std::filesystem::path(FERRY_TESTDATA) / "project" / "composer.json",
                               m_project.path() / "composer.json");
    m_process.working_directory = m_project.path().string();
    m_process.environment.set["COMPOSER_HOME"] = m_home.path().string();
    m_process.environment.set["COMPOSER_NO_INTERACTION"] = "1";
    m_process.environment.set["COMPOSER_DISABLE_NETWORK"] = "1";
    m_process.environment.set["COMPOSER_ALLOW_SUPERUSER"] = "1";
    platform::process::Output lock;
    ASSERT_EQ(
        ferry_test::outcome_of<platform::process::Error>(
            [&] {
              lock = platform::process::run("composer", {"update", "--no-install"}, m_process);
            },
            ""),
        "")
        << "scripts/install-deps installs composer";
    ASSERT_TRUE(lock.status.success()) << lock.err;
  }

  platform::fs::TempDir m_project{"ferry-test-"};
  platform::fs::TempDir m_home{"ferry-test-"};
  platform::process::Options m_process;
};

TEST_F(RealComposer, ReadsTheReportOfOutdatedLockedPackages) {
  const auto [indication, report] = outdated({}, m_process);
  // --strict: outdated packages make composer fail.
  EXPECT_EQ(indication, IndicatedUpdateRequirement::UpdateRequired);
  ASSERT_EQ(report.locked.size(), 3u);

  // Minor updates only (-m): the logger's 2.0.0 is not offered.
  const auto& http = report.locked[0];
  EXPECT_EQ(http.name, "acme/http");
  EXPECT_EQ(http.version, "3.1.0");
  EXPECT_EQ(http.latest, "3.1.4");
  EXPECT_EQ(http.latest_status, UpdateRequirement::SemverSafeUpdate);
  // The package has no description, and composer writes null for it.
  EXPECT_EQ(http.description, std::nullopt);
  EXPECT_EQ(http.warning, std::nullopt);

  EXPECT_EQ(report.locked[1].name, "acme/logger");
  EXPECT_EQ(report.locked[1].latest, "1.2.0");
  EXPECT_EQ(report.locked[1].description, "A logger");

  const auto& old = report.locked[2];
  EXPECT_EQ(old.name, "acme/old");
  EXPECT_EQ(old.latest_status, UpdateRequirement::UpToDate);
  EXPECT_THAT(old.warning, Optional(StartsWith("Package acme/old is abandoned")));
}

TEST_F(RealComposer, IgnoredPackagesAreLeftOut) {
  const auto [indication, report] = outdated({{"acme/http", "acme/logger"}}, m_process);
  ASSERT_EQ(report.locked.size(), 1u);
  EXPECT_EQ(report.locked[0].name, "acme/old");
}

} // namespace
} // namespace composer_reports
