#include "platform/fs/fs.hpp"

#include "platform/log/log.hpp"

#include <fmt/format.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <thread>
#include <utility>

namespace platform::fs {

namespace {

constexpr std::string_view k_target = "platform::fs";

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
  // Hands the descriptor over; this object no longer closes it.
  int release() { return std::exchange(m_fd, -1); }
  // Closes now and reports the result; close can be where a delayed write error shows up.
  int close() {
    const int rc = ::close(m_fd);
    m_fd = -1;
    return rc;
  }

private:
  int m_fd;
};

bool valid_utf8(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x80) {
      ++i;
      continue;
    }
    std::size_t length = 0;
    std::uint32_t code = 0;
    if (byte >= 0xC2 && byte <= 0xDF) {
      length = 2;
      code = byte & 0x1Fu;
    } else if (byte >= 0xE0 && byte <= 0xEF) {
      length = 3;
      code = byte & 0x0Fu;
    } else if (byte >= 0xF0 && byte <= 0xF4) {
      length = 4;
      code = byte & 0x07u;
    } else {
      return false;
    }
    if (i + length > text.size()) {
      return false;
    }
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0u) != 0x80u) {
        return false;
      }
      code = (code << 6) | (next & 0x3Fu);
    }
    // Overlong forms, surrogates and values past U+10FFFF.
    if ((length == 3 && code < 0x800) || (length == 4 && code < 0x10000) || code > 0x10FFFF ||
        (code >= 0xD800 && code <= 0xDFFF)) {
      return false;
    }
    i += length;
  }
  return true;
}

std::string random_suffix() {
  std::array<unsigned char, 8> bytes{};
  std::size_t got = 0;
  while (got < bytes.size()) {
    const ssize_t n = ::getrandom(bytes.data() + got, bytes.size() - got, 0);
    if (n < 0) {
      if (errno == EINTR) {
        continue;
      }
      break; // O_EXCL still guards against collisions; the name is only less random
    }
    got += static_cast<std::size_t>(n);
  }
  std::string text;
  for (const unsigned char b : bytes) {
    text += fmt::format("{:02x}", b);
  }
  return text + fmt::format("{:x}", ::getpid());
}

// The file that a write to `path` must replace: the end of its chain of symbolic links, each
// relative one read from the folder of its link, whether that end exists yet or not (a first
// write creates it there). A link that cannot be read, or a chain longer than the system's 40
// links, leaves the path as given.
std::filesystem::path replacement_target(const std::filesystem::path& path) {
  constexpr int k_max_links = 40;
  std::filesystem::path current = path;
  for (int links = 0; links <= k_max_links; ++links) {
    struct stat st {};
    if (::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
      return current;
    }
    std::error_code ec;
    const std::filesystem::path next = std::filesystem::read_symlink(current, ec);
    if (ec) {
      return path;
    }
    // An absolute target replaces the folder.
    current = current.parent_path() / next;
  }
  return path;
}

// The folder that holds the replacement target: where its temporaries go and its lock is taken.
std::filesystem::path folder_of(const std::filesystem::path& target) {
  std::filesystem::path folder = target.parent_path();
  if (folder.empty()) {
    folder = ".";
  }
  return folder;
}

// Set by ForceInPlaceForTest: the errno the atomic replace pretends to fail with.
std::atomic<int> g_forced_in_place_errno{0};

// Set by ReplaceReservationForTest: the reservation the in-place rewrite calls instead.
std::atomic<ReplaceReservationForTest::Reserve> g_reservation_for_test{nullptr};

// The name start of the temporary files of `target`: ".state.json.tmp-".
std::string temporary_prefix(const std::filesystem::path& target) {
  return "." + target.filename().string() + ".tmp-";
}

} // namespace

std::string Error::display() const {
  if (m_reason) {
    return fmt::format("{} `{}`: {}", m_operation, m_path.string(), *m_reason);
  }
  if (m_os_error == EILSEQ) {
    return fmt::format("{} `{}`: stream did not contain valid UTF-8", m_operation, m_path.string());
  }
  return fmt::format("{} `{}`: {} (os error {})",
                     m_operation,
                     m_path.string(),
                     std::strerror(m_os_error),
                     m_os_error);
}

void Error::write_debug(debug::Writer& w) const {
  w.record("FileError")
      .field("operation", m_operation)
      .field("path", m_path.string())
      .field("code", m_os_error)
      .field("message", m_reason.value_or(std::strerror(m_os_error)))
      .finish();
}

namespace {

// "1 MiB", "4 KiB" or "10 bytes": the bound as a refusal names it. A bound of a GiB or more is
// named in bytes, as the answers' limit of that size is.
std::string size_text(std::size_t bytes) {
  if (bytes >= (std::size_t{1} << 30)) {
    return fmt::format("{} bytes", bytes);
  }
  if (bytes != 0 && bytes % (std::size_t{1} << 20) == 0) {
    return fmt::format("{} MiB", bytes >> 20);
  }
  if (bytes != 0 && bytes % (std::size_t{1} << 10) == 0) {
    return fmt::format("{} KiB", bytes >> 10);
  }
  return fmt::format("{} bytes", bytes);
}

// Reads `fd` to its end, or fails once more than `max_bytes` have come.
std::string read_all(int fd, const std::filesystem::path& path, std::size_t max_bytes) {
  std::string content;
  std::array<char, 65536> buffer{};
  while (true) {
    const ssize_t n = ::read(fd, buffer.data(), buffer.size());
    if (n > 0) {
      content.append(buffer.data(), static_cast<std::size_t>(n));
      if (content.size() > max_bytes) {
        throw Error("failed to read from file", path, EFBIG, "larger than " + size_text(max_bytes));
      }
    } else if (n == 0) {
      return content;
    } else if (errno != EINTR) {
      throw Error("failed to read from file", path, errno);
    }
  }
}

void check_regular_file(const struct stat& st, const std::filesystem::path& path,
                        std::size_t max_bytes) {
  if (!S_ISREG(st.st_mode)) {
    throw Error("failed to read from file", path, EINVAL, "not a regular file");
  }
  if (static_cast<std::uintmax_t>(st.st_size) > max_bytes) {
    throw Error("failed to read from file", path, EFBIG, "larger than " + size_text(max_bytes));
  }
}

} // namespace

std::string read_file(const std::filesystem::path& path) {
  Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) {
    throw Error("failed to open file", path, errno);
  }
  return read_all(fd.get(), path, std::string().max_size());
}

std::string read_regular_file(const std::filesystem::path& path, std::size_t max_bytes) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    throw Error("failed to open file", path, errno);
  }
  check_regular_file(st, path, max_bytes);
  // Not blocking, and checked again once open: the path may have been replaced in between.
  Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (fd.get() < 0) {
    throw Error("failed to open file", path, errno);
  }
  if (::fstat(fd.get(), &st) != 0) {
    throw Error("failed to read from file", path, errno);
  }
  check_regular_file(st, path, max_bytes);
  return read_all(fd.get(), path, max_bytes);
}

std::string read_utf8_file(const std::filesystem::path& path) {
  std::string content = read_file(path);
  if (!valid_utf8(content)) {
    throw Error("failed to read from file", path, EILSEQ);
  }
  return content;
}

namespace {

void write_all(int fd, std::string_view bytes, const std::filesystem::path& path) {
  std::size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
    if (n < 0) {
      if (errno == EINTR) {
        continue;
      }
      throw Error("failed to write file", path, errno);
    }
    written += static_cast<std::size_t>(n);
  }
}

// Reserves the blocks of the first `size` bytes of the file, or returns the error number. Where
// the file system can, the size stays as it is, so the old text stays whole until it is
// overwritten; elsewhere the C library reserves by growing the file.
int reserve(int fd, off_t size) {
  if (const ReplaceReservationForTest::Reserve test_reservation = g_reservation_for_test.load();
      test_reservation != nullptr) {
    return test_reservation(fd, size);
  }
  // A reservation that keeps the size is not held to the file-size limit; the writes are, and
  // would stop part-way through the old text.
  if (rlimit limit{}; ::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
                      static_cast<rlim_t>(size) > limit.rlim_cur) {
    return EFBIG;
  }
  if (::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, size) == 0) {
    return 0;
  }
  if (errno != EOPNOTSUPP && errno != ENOSYS) {
    return errno;
  }
  // Returns the error number instead of setting errno.
  return ::posix_fallocate(fd, 0, size);
}

// Where the atomic replace is impossible but the file itself is writable: rewrite the file
// itself. The new size is reserved first, so that a full disk or a file-size limit fails while
// the old content is still whole: a reservation that fails part-way may have grown the file
// (ext4 keeps the blocks it got; the C library's emulation writes past the end), so the file is
// cut back to its old size before the error is reported. The old bytes are then overwritten
// from the start and the file cut to the new length last. A crash part-way can still leave a
// partial file; that is the price of these deployments, and the warning says so. When the file
// cannot be opened either, the reason the atomic replace failed is the one reported.
void rewrite_in_place(const std::filesystem::path& target, const std::filesystem::path& path,
                      std::string_view bytes, const Error& atomic_failure) {
  // Read access lets the C library emulate the reservation where the file system has none.
  int raw_fd = ::open(target.c_str(), O_RDWR | O_CLOEXEC);
  if (raw_fd < 0 && errno == EACCES) {
    raw_fd = ::open(target.c_str(), O_WRONLY | O_CLOEXEC);
  }
  Fd fd(raw_fd);
  if (fd.get() < 0) {
    throw atomic_failure;
  }
  FERRY_LOG_WARN(k_target,
                 "cannot replace `{}` atomically ({}), rewriting it in place (a crash during the "
                 "rewrite can leave a partial file)",
                 path.string(),
                 std::strerror(atomic_failure.os_error()));
  const auto size = static_cast<off_t>(bytes.size());
  if (size > 0) {
    struct stat old {};
    if (::fstat(fd.get(), &old) != 0) {
      throw Error("failed to write file", path, errno);
    }
    if (const int e = reserve(fd.get(), size); e != 0) {
      // Best effort: the error to report is the reservation's.
      [[maybe_unused]] const int ignored = ::ftruncate(fd.get(), old.st_size);
      throw Error("failed to write file", path, e);
    }
  }
  write_all(fd.get(), bytes, path);
  if (::ftruncate(fd.get(), size) != 0) {
    throw Error("failed to write file", path, errno);
  }
  if (::fsync(fd.get()) != 0 || fd.close() != 0) {
    throw Error("failed to write file", path, errno);
  }
}

} // namespace

void write_file_atomically(const std::filesystem::path& path, std::string_view bytes) {
  const std::filesystem::path target = replacement_target(path);
  const std::filesystem::path folder = folder_of(target);

  struct stat old {};
  const bool replacing = ::stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode);

  std::filesystem::path temporary;
  int raw_fd = -1;
  const int forced = g_forced_in_place_errno.load();
  for (int attempt = 0; forced == 0 && attempt < 100 && raw_fd < 0; ++attempt) {
    temporary = folder / (temporary_prefix(target) + random_suffix());
    // 0666 lets the umask decide for a new file, as a plain create would.
    raw_fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (raw_fd < 0 && errno != EEXIST) {
      break;
    }
  }
  if (raw_fd < 0) {
    const Error error(
        "failed to create a temporary file to write", path, forced != 0 ? forced : errno);
    // A file the user may write in a folder the user may not write.
    if (const int e = error.os_error(); replacing && (e == EACCES || e == EPERM || e == EROFS)) {
      rewrite_in_place(target, path, bytes, error);
      return;
    }
    throw error;
  }
  Fd fd(raw_fd);
  bool renamed = false;
  struct RemoveTemporary {
    const std::filesystem::path& file;
    const bool& done;
    ~RemoveTemporary() {
      if (!done) {
        ::unlink(file.c_str());
      }
    }
  } cleanup{temporary, renamed};

  if (replacing) {
    if (::fchmod(fd.get(), old.st_mode & 07777) != 0) {
      throw Error("failed to keep the permissions of file", path, errno);
    }
    if (old.st_uid != ::geteuid() || old.st_gid != ::getegid()) {
      // Keeping the owner is possible only with privileges; without, the file becomes ours,
      // as with any program that replaces a file.
      [[maybe_unused]] const int ignored = ::fchown(fd.get(), old.st_uid, old.st_gid);
    }
  }
  write_all(fd.get(), bytes, path);
  if (::fsync(fd.get()) != 0) {
    throw Error("failed to write file", path, errno);
  }
  if (fd.close() != 0) {
    throw Error("failed to write file", path, errno);
  }
  if (::rename(temporary.c_str(), target.c_str()) != 0) {
    const Error error("failed to replace file", path, errno);
    // A file mounted on its own (EBUSY) or on another file system than its folder (EXDEV), or a
    // folder whose sticky bit or security policy forbids the rename.
    if (const int e = error.os_error();
        replacing && (e == EBUSY || e == EXDEV || e == EACCES || e == EPERM)) {
      ::unlink(temporary.c_str());
      renamed = true;
      rewrite_in_place(target, path, bytes, error);
      return;
    }
    throw error;
  }
  renamed = true;

  // Without this the rename itself may not survive a crash.
  Fd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.get() >= 0 && ::fsync(dir.get()) != 0 && errno != EINVAL) {
    throw Error("failed to flush the folder of file", path, errno);
  }
}

void remove_stale_temporaries(const std::filesystem::path& path) {
  const std::filesystem::path target = replacement_target(path);
  const std::filesystem::path folder = folder_of(target);
  const std::string prefix = temporary_prefix(target);
  std::error_code ec;
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end;
       it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.starts_with(prefix)) {
      ::unlink(it->path().c_str());
    }
  }
}

FolderLock FolderLock::acquire(const std::filesystem::path& file, std::chrono::milliseconds wait) {
  // The folder the writes use: locking the folder of a symbolic link would not serialise two
  // runs that reach one state through links in two folders.
  const std::filesystem::path folder = folder_of(replacement_target(file));
  Fd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.get() < 0) {
    throw Error("failed to lock the folder of file", file, errno);
  }
  const auto deadline = std::chrono::steady_clock::now() + wait;
  while (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
    if (errno != EWOULDBLOCK && errno != EINTR) {
      throw Error("failed to lock the folder of file", file, errno);
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      throw Error(
          "timed out waiting for another run to release the folder of file", file, EWOULDBLOCK);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return FolderLock(fd.release());
}

ForceInPlaceForTest::ForceInPlaceForTest(int os_error) {
  g_forced_in_place_errno.store(os_error);
}

ForceInPlaceForTest::~ForceInPlaceForTest() {
  g_forced_in_place_errno.store(0);
}

ReplaceReservationForTest::ReplaceReservationForTest(Reserve reserve) {
  g_reservation_for_test.store(reserve);
}

ReplaceReservationForTest::~ReplaceReservationForTest() {
  g_reservation_for_test.store(nullptr);
}

FolderLock::FolderLock(FolderLock&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}

FolderLock& FolderLock::operator=(FolderLock&& other) noexcept {
  if (this != &other) {
    if (m_fd >= 0) {
      ::close(m_fd);
    }
    m_fd = std::exchange(other.m_fd, -1);
  }
  return *this;
}

// Closing the descriptor releases the lock.
FolderLock::~FolderLock() {
  if (m_fd >= 0) {
    ::close(m_fd);
  }
}

bool remove_file_if_exists(const std::filesystem::path& path) {
  if (::unlink(replacement_target(path).c_str()) == 0) {
    return true;
  }
  if (errno == ENOENT) {
    return false;
  }
  throw Error("failed to remove file", path, errno);
}

TempDir::TempDir(std::string_view prefix) {
  const char* env = std::getenv("TMPDIR");
  const std::filesystem::path base = (env != nullptr && *env != '\0') ? env : "/tmp";
  std::string pattern = (base / (std::string(prefix) + "XXXXXX")).string();
  if (::mkdtemp(pattern.data()) == nullptr) {
    throw Error("failed to create temporary directory in", base, errno);
  }
  m_path = pattern;
}

TempDir::TempDir(TempDir&& other) noexcept : m_path(std::move(other.m_path)) {
  other.m_path.clear();
}

TempDir& TempDir::operator=(TempDir&& other) noexcept {
  if (this != &other) {
    std::error_code ec;
    if (!m_path.empty()) {
      std::filesystem::remove_all(m_path, ec);
    }
    m_path = std::move(other.m_path);
    other.m_path.clear();
  }
  return *this;
}

TempDir::~TempDir() {
  if (!m_path.empty()) {
    std::error_code ec;
    std::filesystem::remove_all(m_path, ec);
  }
}

} // namespace platform::fs
