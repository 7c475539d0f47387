#pragma once

#include <filesystem>
#include <string>

using SSL_CTX = struct ssl_ctx_st;

// Throw-away certificates made at test time: nothing is committed, nothing outlives the run.
namespace ferry_test {

// The CA that signs the fake HTTPS server's certificate (for 127.0.0.1 and localhost).
const std::string& test_ca_pem();
// The same CA written to a temporary file, for code that takes a path.
const std::filesystem::path& test_ca_file();
// A second CA that signed nothing the fake server presents.
const std::string& other_ca_pem();
const std::filesystem::path& other_ca_file();

// A new TLS server context presenting the leaf certificate; the caller frees it.
SSL_CTX* new_server_tls_context();

} // namespace ferry_test
