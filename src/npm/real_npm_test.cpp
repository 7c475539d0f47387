#include "npm_reports/audit.hpp"
#include "npm_reports/error.hpp"
#include "npm_reports/outdated.hpp"
#include "platform/fs/fs.hpp"
#include "platform/process/process.hpp"
#include "src/npm/outdated_markup.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

// The real npm of this machine, against the npm registry.
namespace ferrycat::npm {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

class InDirectory {
public:
  explicit InDirectory(const std::filesystem::path& dir) : m_old(std::filesystem::current_path()) {
    std::filesystem::current_path(dir);
  }
  ~InDirectory() { std::filesystem::current_path(m_old); }
  InDirectory(const InDirectory&) = delete;
  InDirectory& operator=(const InDirectory&) = delete;

private:
  std::filesystem::path m_old;
};

// A copy of the example project in a folder named "my-app", its pinned dependencies installed.
class RealProject : public ::testing::Test {
protected:
  void SetUp() override {
    m_dir = m_tmp.path() / "my-app";
    std::filesystem::create_directory(m_dir);
    std::filesystem::copy_file(std::string(FERRY_TESTDATA) + "/project/package.json",
                               m_dir / "package.json");
    platform::process::Options options;
    options.working_directory = m_dir.string();
    auto install = platform::process::run(
        "npm", {"install", "--no-audit", "--no-fund", "--ignore-scripts"}, options);
    if (!install.status.success()) {
      GTEST_SKIP() << "npm install failed (is the registry reachable?): " << install.err;
    }
  }

  platform::fs::TempDir m_tmp{"ferry-test-"};
  std::filesystem::path m_dir;
};

TEST_F(RealProject, OutdatedListsThePinnedPackagesAndWritesTheirRows) {
  InDirectory in(m_dir);
  auto [indication, data] = npm_reports::outdated::outdated();
  // npm ends with 1 when something is outdated.
  EXPECT_EQ(indication, npm_reports::outdated::IndicatedUpdateRequirement::UpdateRequired);

  ASSERT_EQ(data.packages.count("is-number"), 1U);
  const auto& is_number = data.packages.at("is-number");
  EXPECT_EQ(is_number.wanted, "6.0.0");
  EXPECT_NE(is_number.latest, "6.0.0");
  EXPECT_EQ(is_number.package_type, "dependencies");
  EXPECT_EQ(is_number.dependent, "my-app");
  ASSERT_EQ(data.packages.count("ms"), 1U);
  EXPECT_EQ(data.packages.at("ms").package_type, "devDependencies");
  // Installed at its latest version: not listed.
  EXPECT_EQ(data.packages.count("left-pad"), 0U);

  std::string w;
  write_outdated_as_markup(w, markup::MarkupFormat::Textile, data);
  EXPECT_THAT(w, StartsWith("|_.Modul|_.neueste Version laut package.json|"));
  EXPECT_THAT(w,
              HasSubstr("\r\n| is-number| 6.0.0| " + is_number.latest +
                        "| direkte Abhängigkeit| dependencies| "));
  EXPECT_THAT(w, HasSubstr("\r\n| ms| 2.0.0| "));
  EXPECT_TRUE(has_outdated_packages(data));
}

TEST_F(RealProject, AuditProbesTheVersionAndReadsOrRejectsTheAnswer) {
  InDirectory in(m_dir);
  // The registry may refuse the audit endpoints; npm then prints an error object, which is no
  // report. Either way the run must end in a report or a reading error, not a crash.
  try {
    auto [indication, data] = npm_reports::audit::audit();
    EXPECT_EQ(data.index(), 1U) << "npm of this machine is 7 or later";
  } catch (const npm_reports::Error& e) {
    EXPECT_EQ(e.kind(), npm_reports::Error::Kind::JsonPathError) << e.display();
  }
}

} // namespace
} // namespace ferrycat::npm
