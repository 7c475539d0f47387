#include "platform/http/error.hpp"
#include "platform/http/pem.hpp"
#include "tests/support/expect_error/expect_error.hpp"
#include "tests/support/fake_server/test_pki.hpp"

#include <gtest/gtest.h>

namespace platform::http {
namespace {

TEST(ParsePemCertificate, KeepsOnlyTheFirstCertificate) {
  const std::string both = ferry_test::test_ca_pem() + ferry_test::other_ca_pem();
  const auto cert = parse_pem_certificate(both);
  EXPECT_EQ(cert.pem(), ferry_test::test_ca_pem());
  EXPECT_EQ(cert.subject(), "/CN=ferry fake server CA");
  EXPECT_EQ(debug::to_string(cert), R"(Certificate { subject: "/CN=ferry fake server CA" })");

  // Text and other blocks before the certificate are skipped.
  const auto after_key = parse_pem_certificate(
      "comment\n-----BEGIN PRIVATE KEY-----\nAAAA\n-----END PRIVATE KEY-----\n" +
      ferry_test::other_ca_pem());
  EXPECT_EQ(after_key.pem(), ferry_test::other_ca_pem());
}

TEST(ParsePemCertificate, RefusesTextWithoutAUsableCertificate) {
  struct Case {
    std::string pem;
    std::string message;
  };
  const Case cases[] = {
      {"", "no certificate found in PEM data"},
      {"-----BEGIN PRIVATE KEY-----\nAAAA\n-----END PRIVATE KEY-----\n",
       "no certificate found in PEM data"},
      {"-----BEGIN CERTIFICATE-----\nAAAA\n-----END CERTIFICATE-----\n", "invalid certificate: "},
      {"-----BEGIN CERTIFICATE-----\n!!not base64!!\n-----END CERTIFICATE-----\n",
       "invalid certificate: "},
      {ferry_test::test_ca_pem().substr(0, 200), "invalid certificate: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pem);
    if (const auto e = ferry_test::caught<Error>([&] { (void)parse_pem_certificate(c.pem); })) {
      EXPECT_EQ(e->kind(), Error::Kind::Pem);
      EXPECT_EQ(e->display().substr(0, c.message.size()), c.message);
    }
  }
}

} // namespace
} // namespace platform::http
