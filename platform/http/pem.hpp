#pragma once

#include "platform/debug/debug.hpp"

#include <string>
#include <string_view>

namespace platform::http {

// One X.509 certificate, validated, kept as PEM text.
class Certificate {
public:
  // The certificate alone, re-encoded as one PEM block.
  const std::string& pem() const { return m_pem; }
  // The subject in OpenSSL's one-line form, such as "/CN=Test CA".
  const std::string& subject() const { return m_subject; }

  // `Certificate { subject: "/CN=Test CA" }`.
  void write_debug(debug::Writer& w) const;

private:
  friend Certificate parse_pem_certificate(std::string_view pem);
  Certificate(std::string pem, std::string subject)
      : m_pem(std::move(pem)), m_subject(std::move(subject)) {}
  std::string m_pem;
  std::string m_subject;
};

// The first certificate of a PEM text; later blocks are ignored. Throws `Error` of kind `Pem`
// when there is no certificate block or the first one does not decode.
Certificate parse_pem_certificate(std::string_view pem);

} // namespace platform::http
