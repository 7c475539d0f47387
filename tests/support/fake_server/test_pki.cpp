/*
 * Builds a small certificate tree in memory with OpenSSL: two self-signed authorities and one
 * server certificate signed by the first. All of it sits in one object created on first use, which
 * also writes both authority certificates to a fresh temporary folder and removes that folder at
 * process exit. The accessors return references into this object, and each new TLS context is
 * loaded with its server certificate and key. Failed checks surface as exceptions.
 */
#include "tests/support/fake_server/test_pki.hpp"

#include <openssl/bn.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string_view>
#include <system_error>

namespace ferry_test {
namespace {

// Deleters that let unique_ptr release OpenSSL objects, also when a check throws halfway.
struct KeyFree {
  void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
struct CertFree {
  void operator()(X509* x) const { X509_free(x); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyFree>;
using Cert = std::unique_ptr<X509, CertFree>;

// Turns a failed condition into an exception whose text names the step.
void check(bool ok, const char* what) {
  if (!ok) {
    throw std::runtime_error(std::string("test certificate: ") + what);
  }
}

// Adds one extension, with the value in OpenSSL's configuration syntax. A self-signed certificate
// passes itself as issuer. Call it before signing, because the signature covers the extensions.
void add_extension(X509* cert, X509* issuer, int nid, const char* value) {
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
  X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
  check(ext != nullptr, "extension");
  // X509_add_ext stores a copy, so the original is still freed here; -1 appends it after the
  // others.
  X509_add_ext(cert, ext, -1);
  X509_EXTENSION_free(ext);
}

// Fills in what both kinds of certificate share. The issuer name, the extensions and the signature
// are left to the caller, in that order.
Cert new_certificate(EVP_PKEY* key, std::string_view common_name) {
  Cert cert(X509_new());
  check(cert != nullptr, "X509_new");
  // The field counts from zero: 2 stands for X.509 version 3, the one that allows extensions.
  X509_set_version(cert.get(), 2);
  BIGNUM* serial = BN_new();
  // A random serial keeps certificates of the same issuer apart, also between test runs.
  BN_rand(serial, 64, BN_RAND_TOP_ANY, BN_RAND_BOTTOM_ANY);
  BN_to_ASN1_INTEGER(serial, X509_get_serialNumber(cert.get()));
  BN_free(serial);
  // Valid from one hour ago, so a slightly slow clock does not find it not yet valid, until 7 * 24
  // * 3600 = 604800 seconds from now.
  X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
  X509_gmtime_adj(X509_getm_notAfter(cert.get()), 7L * 24 * 3600);
  X509_set_pubkey(cert.get(), key);
  // This points into the certificate: adding an entry changes the subject in place, and the name
  // must not be freed. The length is passed because a string_view need not end in a null byte.
  X509_NAME* name = X509_get_subject_name(cert.get());
  X509_NAME_add_entry_by_txt(name,
                             "CN",
                             MBSTRING_ASC,
                             reinterpret_cast<const unsigned char*>(common_name.data()),
                             static_cast<int>(common_name.size()),
                             -1,
                             0);
  return cert;
}

std::string to_pem(X509* cert) {
  BIO* bio = BIO_new(BIO_s_mem());
  PEM_write_bio_X509(bio, cert);
  char* data = nullptr;
  const long size = BIO_get_mem_data(bio, &data);
  // The data belongs to the BIO, so it is copied before the BIO is freed.
  std::string pem(data, static_cast<std::size_t>(size));
  BIO_free(bio);
  return pem;
}

// The key and certificate together with the PEM text of the certificate; the private key is not
// part of the text.
struct Authority {
  Key key;
  Cert cert;
  std::string pem;
};

Authority make_ca(std::string_view common_name) {
  Key key(EVP_EC_gen("P-256"));
  check(key != nullptr, "CA key");
  Cert cert = new_certificate(key.get(), common_name);
  // Issuer equals subject, which with the signature by its own key makes this a root.
  X509_set_issuer_name(cert.get(), X509_get_subject_name(cert.get()));
  add_extension(cert.get(), cert.get(), NID_basic_constraints, "critical,CA:TRUE");
  add_extension(cert.get(), cert.get(), NID_key_usage, "critical,keyCertSign,cRLSign");
  // The hash is taken from the public key set in new_certificate. The leaf's authority key
  // identifier is later copied from this extension.
  add_extension(cert.get(), cert.get(), NID_subject_key_identifier, "hash");
  check(X509_sign(cert.get(), key.get(), EVP_sha256()) > 0, "CA signature");
  std::string pem = to_pem(cert.get());
  return Authority{std::move(key), std::move(cert), std::move(pem)};
}

std::filesystem::path write_file(const std::filesystem::path& dir, const char* name,
                                 const std::string& text) {
  auto path = dir / name;
  std::ofstream out(path, std::ios::binary);
  out << text;
  check(static_cast<bool>(out), "write CA file");
  return path;
}

// Made once per test process: key generation is the slow part.
struct Pki {
  // Both are initialized before the constructor body runs, which needs the first one to sign the
  // leaf.
  Authority ca = make_ca("ferry fake server CA");
  Authority other = make_ca("ferry unrelated CA");
  Key leaf_key;
  Cert leaf;
  std::filesystem::path dir;
  std::filesystem::path ca_file;
  std::filesystem::path other_file;

  Pki() {
    leaf_key.reset(EVP_EC_gen("P-256"));
    check(leaf_key != nullptr, "leaf key");
    leaf = new_certificate(leaf_key.get(), "127.0.0.1");
    X509_set_issuer_name(leaf.get(), X509_get_subject_name(ca.cert.get()));
    add_extension(leaf.get(), ca.cert.get(), NID_basic_constraints, "critical,CA:FALSE");
    add_extension(leaf.get(), ca.cert.get(), NID_key_usage, "critical,digitalSignature");
    add_extension(leaf.get(), ca.cert.get(), NID_ext_key_usage, "serverAuth");
    // Clients match the host against these names, so both the address and "localhost" have to be
    // listed.
    add_extension(leaf.get(), ca.cert.get(), NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost");
    add_extension(leaf.get(), ca.cert.get(), NID_authority_key_identifier, "keyid:always");
    // Signed with the authority's key, not the leaf's own, and only after the last extension is
    // in.
    check(X509_sign(leaf.get(), ca.key.get(), EVP_sha256()) > 0, "leaf signature");

    // mkdtemp replaces the X characters in this very string, so afterwards it holds the real
    // folder name.
    std::string templ = (std::filesystem::temp_directory_path() / "ferry-test-ca-XXXXXX").string();
    check(mkdtemp(templ.data()) != nullptr, "mkdtemp");
    dir = templ;
    ca_file = write_file(dir, "ca.pem", ca.pem);
    other_file = write_file(dir, "other-ca.pem", other.pem);
  }
  ~Pki() {
    // The error_code overload keeps a failed removal from throwing out of a destructor.
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
  }
  Pki(const Pki&) = delete;
  Pki& operator=(const Pki&) = delete;
};

// Built on the first call, with initialization guarded by the language against concurrent callers.
// If the constructor throws, the next call tries again.
Pki& pki() {
  static Pki instance;
  return instance;
}

} // namespace

const std::string& test_ca_pem() {
  return pki().ca.pem;
}

const std::filesystem::path& test_ca_file() {
  return pki().ca_file;
}

const std::string& other_ca_pem() {
  return pki().other.pem;
}

const std::filesystem::path& other_ca_file() {
  return pki().other_file;
}

SSL_CTX* new_server_tls_context() {
  SSL_CTX* ctx = SSL_CTX_new(TLS_server_method());
  check(ctx != nullptr, "SSL_CTX_new");
  // The certificate goes first, so that setting the key also checks that the two belong together.
  // The context takes its own references to both.
  if (SSL_CTX_use_certificate(ctx, pki().leaf.get()) != 1 ||
      SSL_CTX_use_PrivateKey(ctx, pki().leaf_key.get()) != 1) {
    // Freed before the check below throws, since no owner holds the context yet.
    SSL_CTX_free(ctx);
    check(false, "server certificate");
  }
  return ctx;
}

} // namespace ferry_test
