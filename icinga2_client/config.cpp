#include "icinga2_client/config.hpp"

#include "icinga2_client/error.hpp"
#include "platform/env/reader.hpp"
#include "platform/fs/fs.hpp"
#include "platform/http/error.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstddef>

namespace icinga2_client::config {

namespace {

const auto& schema() {
  namespace env = platform::env;
  static const auto k_schema = env::Schema<Icinga2Instance>::prefixed(
      "ICINGA2_",
      {
          env::field("url", &Icinga2Instance::url),
          env::field("ca_certificate", &Icinga2Instance::ca_certificate),
          env::field("username", &Icinga2Instance::username),
          env::field("password", &Icinga2Instance::password),
      });
  return k_schema;
}

// Far above any CA certificate; a bound, because the path may name a device that never ends.
constexpr std::size_t k_max_ca_file_bytes = std::size_t{1} << 20;

class Fd {
public:
  explicit Fd(int fd) : m_fd(fd) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() {
    if (m_fd >= 0) {
      ::close(m_fd);
    }
  }
  int get() const { return m_fd; }

private:
  int m_fd;
};

// Refuses what is not a regular file of at most `k_max_ca_file_bytes`.
void check_ca_file(const struct stat& st, const std::filesystem::path& path) {
  if (!S_ISREG(st.st_mode)) {
    throw platform::fs::Error("failed to read from file", path, EINVAL, "not a regular file");
  }
  if (st.st_size > static_cast<off_t>(k_max_ca_file_bytes)) {
    throw platform::fs::Error("failed to read from file", path, EFBIG, "larger than 1 MiB");
  }
}

// The CA file's content. Looked at before it is opened: opening a FIFO waits for a writer.
std::string read_ca_file(const std::filesystem::path& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    throw platform::fs::Error("failed to open file", path, errno);
  }
  check_ca_file(st, path);
  // Not blocking, and checked again once open: the path may have been replaced in between.
  const Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (fd.get() < 0) {
    throw platform::fs::Error("failed to open file", path, errno);
  }
  if (::fstat(fd.get(), &st) != 0) {
    throw platform::fs::Error("failed to read from file", path, errno);
  }
  check_ca_file(st, path);
  // The size is not trusted (it can grow, and some file systems report 0), so the read stops
  // itself at the bound.
  std::string content;
  std::array<char, 65536> buffer{};
  while (true) {
    const ssize_t n = ::read(fd.get(), buffer.data(), buffer.size());
    if (n > 0) {
      content.append(buffer.data(), static_cast<std::size_t>(n));
      if (content.size() > k_max_ca_file_bytes) {
        throw platform::fs::Error("failed to read from file", path, EFBIG, "larger than 1 MiB");
      }
    } else if (n == 0) {
      return content;
    } else if (errno != EINTR) {
      throw platform::fs::Error("failed to read from file", path, errno);
    }
  }
}

} // namespace

Icinga2Instance Icinga2Instance::from_env(const platform::env::Environment& environment) {
  return schema().read(environment);
}

void Icinga2Instance::write_debug(platform::debug::Writer& w) const {
  std::optional<std::string> ca;
  if (ca_certificate) {
    ca = ca_certificate->string();
  }
  w.record("Icinga2Instance")
      .field("url", platform::http::mask_url_password(url))
      .field("ca_certificate", ca)
      .field("username", username)
      .masked_field("password")
      .finish();
}

void Icinga2Auth::write_debug(platform::debug::Writer& w) const {
  const auto& basic = std::get<Basic>(form);
  w.record("Basic").field("username", basic.username).masked_field("password").finish();
}

ClientParts client_parts(std::string_view url,
                         const std::optional<std::filesystem::path>& ca_certificate) {
  std::vector<platform::http::Header> headers = {
      {"Content-Type", "application/json", false},
      {"Accept", "application/json", false},
  };
  std::optional<platform::http::Certificate> certificate;
  if (ca_certificate) {
    std::string pem;
    try {
      pem = read_ca_file(*ca_certificate);
    } catch (platform::fs::Error& e) {
      throw error::Error(error::CouldNotReadCACertFile{std::move(e)});
    }
    try {
      certificate = platform::http::parse_pem_certificate(pem);
    } catch (platform::http::Error& e) {
      throw error::Error(error::CouldNotParsePEMCACertificate{std::move(e)});
    }
  }
  try {
    return ClientParts{std::move(headers), std::move(certificate), platform::url::Url::parse(url)};
  } catch (platform::url::ParseError& e) {
    throw error::Error(error::CouldNotParseUrlInConfig{e});
  }
}

} // namespace icinga2_client::config
