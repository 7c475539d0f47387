#include "platform/http/pem.hpp"

#include "platform/http/error.hpp"

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <climits>
#include <memory>

namespace platform::http {
namespace {

struct BioFree {
  void operator()(BIO* b) const { BIO_free(b); }
};
struct X509Free {
  void operator()(X509* x) const { X509_free(x); }
};

// The reason of the latest OpenSSL failure on this thread; clears the queue.
std::string openssl_reason() {
  unsigned long code = 0;
  unsigned long last = 0;
  while ((code = ERR_get_error()) != 0) {
    last = code;
  }
  if (last == 0) {
    return "unknown error";
  }
  const char* reason = ERR_reason_error_string(last);
  return reason != nullptr ? reason : "unknown error";
}

} // namespace

void Certificate::write_debug(debug::Writer& w) const {
  w.record("Certificate").field("subject", m_subject).finish();
}

Certificate parse_pem_certificate(std::string_view pem) {
  if (pem.size() > static_cast<std::size_t>(INT_MAX)) {
    throw Error(Error::Kind::Pem, std::nullopt, "PEM data too large");
  }
  ERR_clear_error();
  std::unique_ptr<BIO, BioFree> in(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
  if (!in) {
    throw Error(Error::Kind::Pem, std::nullopt, openssl_reason());
  }
  std::unique_ptr<X509, X509Free> cert(PEM_read_bio_X509(in.get(), nullptr, nullptr, nullptr));
  if (!cert) {
    const auto code = ERR_peek_last_error();
    if (ERR_GET_LIB(code) == ERR_LIB_PEM && ERR_GET_REASON(code) == PEM_R_NO_START_LINE) {
      ERR_clear_error();
      throw Error(Error::Kind::Pem, std::nullopt, "no certificate found in PEM data");
    }
    throw Error(Error::Kind::Pem, std::nullopt, "invalid certificate: " + openssl_reason());
  }
  std::unique_ptr<BIO, BioFree> out(BIO_new(BIO_s_mem()));
  if (!out || PEM_write_bio_X509(out.get(), cert.get()) != 1) {
    throw Error(Error::Kind::Pem, std::nullopt, openssl_reason());
  }
  char* data = nullptr;
  const long size = BIO_get_mem_data(out.get(), &data);
  std::string text(data, static_cast<std::size_t>(size));

  std::string subject;
  if (char* line = X509_NAME_oneline(X509_get_subject_name(cert.get()), nullptr, 0)) {
    subject = line;
    OPENSSL_free(line);
  }
  return Certificate(std::move(text), std::move(subject));
}

} // namespace platform::http
