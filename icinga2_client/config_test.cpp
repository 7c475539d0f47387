#include "icinga2_client/api/blocking.hpp"
#include "icinga2_client/config.hpp"
#include "icinga2_client/error.hpp"
#include "platform/env/error.hpp"
#include "platform/fs/fs.hpp"
#include "tests/support/expect_error/expect_error.hpp"
#include "tests/support/fake_server/test_pki.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace icinga2_client::config {
namespace {

namespace debug = platform::debug;
using platform::env::Environment;

// An error's debug form and display text.
template <class E> std::string debug_and_display(const E& e) {
  return e.debug() + " / " + e.display();
}

std::string read_outcome(const Environment& environment) {
  return ferry_test::outcome_of<platform::env::Error>(
      [&] { return debug::to_string(Icinga2Instance::from_env(environment)); },
      std::identity{},
      debug_and_display<platform::env::Error>);
}

TEST(Icinga2Settings, ReadThePrefixedVariablesOfTheRunsEnvironment) {
  struct Case {
    const char* what;
    Environment environment;
    std::string expected;
  };
  const Case cases[] = {
      {"all three, no CA",
       {{"ICINGA2_URL", "https://icinga:5665/"},
        {"ICINGA2_USERNAME", "root"},
        {"ICINGA2_PASSWORD", "s3cret"},
        {"ICINGA2_FRONTEND_URL", "https://web/"},
        {"ICINGA2_OTHER", "x"},
        {"ICINGA2_", "x"}},
       R"(Icinga2Instance { url: "https://icinga:5665/", ca_certificate: None, username: "root", )"
       R"(password: *** })"},
      {"mixed-case rest, doubled prefix, empty CA path",
       {{"ICINGA2_Url", "u"},
        {"ICINGA2_ICINGA2_USERNAME", "n"},
        {"ICINGA2_PASSWORD", ""},
        {"ICINGA2_CA_CERTIFICATE", ""},
        {"icinga2_URL", "ignored"}},
       R"(Icinga2Instance { url: "u", ca_certificate: Some(""), username: "n", password: *** })"},
      {"a password in the URL is masked",
       {{"ICINGA2_URL", "https://root:pw@icinga/"},
        {"ICINGA2_USERNAME", "root"},
        {"ICINGA2_PASSWORD", "pw"}},
       R"(Icinga2Instance { url: "https://root:***@icinga/", ca_certificate: None, username: )"
       R"("root", password: *** })"},
      {"neither url nor username",
       {{"ICINGA2_PASSWORD", "p"}},
       R"(MissingValue("url") / missing value for field url)"},
      {"only the password missing",
       {{"ICINGA2_URL", "u"}, {"ICINGA2_USERNAME", "n"}},
       R"(MissingValue("password") / missing value for field password)"},
      {"two variables for url",
       {{"ICINGA2_URL", "a"}, {"ICINGA2_ICINGA2_URL", "b"}},
       "Custom(\"duplicate field `url`\") / duplicate field `url`"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(read_outcome(c.environment), c.expected);
  }
}

std::string client_error(const std::string& url, const std::optional<std::filesystem::path>& ca) {
  return ferry_test::outcome_of<error::Error>(
      [&] { api::blocking::Icinga2::from_parts(url, ca, Icinga2Auth::basic("u", "p")); },
      "built",
      debug_and_display<error::Error>);
}

TEST(Icinga2Construction, ReportsTheCaFileBeforeTheUrl) {
  platform::fs::TempDir dir{"ferry-test-"};
  const auto key_only = dir.path() / "key.pem";
  std::ofstream(key_only) << "-----BEGIN PRIVATE KEY-----\nAAAA\n-----END PRIVATE KEY-----\n";
  const std::string missing = (dir.path() / "missing.pem").string();

  EXPECT_EQ(client_error("not a url", missing),
            "CouldNotReadCACertFile(FileError { operation: \"failed to open file\", path: \"" +
                missing +
                "\", code: 2, message: \"No such file or directory\" }) / could not read CA "
                "certificate file: failed to open file `" +
                missing + "`: No such file or directory (os error 2)");
  EXPECT_EQ(client_error("https://x/", dir.path()),
            "CouldNotReadCACertFile(FileError { operation: \"failed to read from file\", path: "
            "\"" +
                dir.path().string() +
                "\", code: 22, message: \"not a regular file\" }) / could not read CA "
                "certificate file: failed to read from file `" +
                dir.path().string() + "`: not a regular file");
  EXPECT_EQ(ferry_test::display_of<error::Error>([&] {
              api::blocking::Icinga2::from_parts("https://x/", "", Icinga2Auth::basic("u", "p"));
            }),
            "could not read CA certificate file: failed to open file ``: No such file or "
            "directory (os error 2)");
  const auto pem = ferry_test::caught<error::Error>([&] {
    api::blocking::Icinga2::from_parts("not a url", key_only, Icinga2Auth::basic("u", "p"));
  });
  ASSERT_TRUE(pem);
  EXPECT_TRUE(pem->get_if<error::CouldNotParsePEMCACertificate>());
  EXPECT_EQ(pem->cause(), nullptr);
  EXPECT_EQ(client_error("not a url", std::nullopt),
            "CouldNotParseUrlInConfig(RelativeUrlWithoutBase) / could not parse URL in config: "
            "relative URL without a base");
  EXPECT_EQ(client_error("https://", std::nullopt),
            "CouldNotParseUrlInConfig(EmptyHost) / could not parse URL in config: empty host");
  EXPECT_EQ(client_error("https://icinga:5665/", ferry_test::test_ca_file()), "built");
}

// Only a regular file of at most 1 MiB is read: a FIFO would block the run in `open`, a device
// such as /dev/zero would read until memory runs out.
TEST(Icinga2Construction, ReadsOnlyARegularCaFileOfAtMost1MiB) {
  platform::fs::TempDir dir{"ferry-test-"};
  const auto fifo = dir.path() / "fifo.pem";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const auto link_to_fifo = dir.path() / "fifo-link.pem";
  std::filesystem::create_symlink(fifo, link_to_fifo);
  // The CA, then comment lines up to exactly 1 MiB; PEM text around a block is ignored.
  const std::size_t k_mib = 1048576;
  std::string padded = ferry_test::test_ca_pem();
  while (padded.size() < k_mib) {
    padded += std::string(std::min<std::size_t>(79, k_mib - padded.size() - 1), '#') + "\n";
  }
  ASSERT_EQ(padded.size(), k_mib);
  const auto at_limit = dir.path() / "at-limit.pem";
  std::ofstream(at_limit, std::ios::binary) << padded;
  const auto link_to_at_limit = dir.path() / "at-limit-link.pem";
  std::filesystem::create_symlink(at_limit, link_to_at_limit);
  const auto past_limit = dir.path() / "past-limit.pem";
  std::ofstream(past_limit, std::ios::binary) << padded << "#";

  const auto refused = [](const std::filesystem::path& path, int code, const std::string& reason) {
    return "CouldNotReadCACertFile(FileError { operation: \"failed to read from file\", path: \"" +
           path.string() + "\", code: " + std::to_string(code) + ", message: \"" + reason +
           "\" }) / could not read CA certificate file: failed to read from file `" +
           path.string() + "`: " + reason;
  };
  struct Case {
    std::filesystem::path path;
    std::string expected;
  };
  const Case cases[] = {
      {fifo, refused(fifo, EINVAL, "not a regular file")},
      {link_to_fifo, refused(link_to_fifo, EINVAL, "not a regular file")},
      {"/dev/zero", refused("/dev/zero", EINVAL, "not a regular file")},
      {"/dev/null", refused("/dev/null", EINVAL, "not a regular file")},
      {past_limit, refused(past_limit, EFBIG, "larger than 1 MiB")},
      {at_limit, "built"},
      {link_to_at_limit, "built"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path.string());
    EXPECT_EQ(client_error("https://icinga:5665/", c.path), c.expected);
  }
  // A regular file whose size reads 0 and whose content runs to gigabytes: the read stops
  // itself, whatever the size said.
  const std::filesystem::path endless = "/proc/self/pagemap";
  if (std::filesystem::exists(endless)) {
    EXPECT_EQ(client_error("https://icinga:5665/", endless),
              refused(endless, EFBIG, "larger than 1 MiB"));
  }
  EXPECT_EQ(client_parts("https://icinga/", at_limit).ca_certificate->pem(),
            platform::http::parse_pem_certificate(ferry_test::test_ca_pem()).pem());
}

TEST(Icinga2Construction, KeepsTheFirstCertificateOfTheCaFile) {
  platform::fs::TempDir dir{"ferry-test-"};
  const auto two = dir.path() / "two.pem";
  std::ofstream(two) << ferry_test::test_ca_pem() << ferry_test::other_ca_pem();
  const auto parts = client_parts("https://icinga/", two);
  ASSERT_TRUE(parts.ca_certificate);
  EXPECT_EQ(parts.ca_certificate->pem(),
            platform::http::parse_pem_certificate(ferry_test::test_ca_pem()).pem());
  ASSERT_EQ(parts.headers.size(), 2U);
  EXPECT_EQ(parts.headers[0].name, "Content-Type");
  EXPECT_EQ(parts.headers[1].name, "Accept");
  EXPECT_EQ(parts.headers[1].value, "application/json");
}

TEST(Icinga2Auth, ShowsThePasswordMasked) {
  EXPECT_EQ(debug::to_string(Icinga2Auth::basic("root", "s3cret")),
            R"(Basic { username: "root", password: *** })");
}

} // namespace
} // namespace icinga2_client::config
