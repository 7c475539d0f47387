#pragma once

#include "platform/debug/debug.hpp"
#include "platform/error/error.hpp"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// Files: whole-file reads, crash-safe replacement, scoped temporary directories.
namespace platform::fs {

// A failed file-system call: the operation, the path and the operating system's reason.
class Error : public platform::Error {
public:
  // `operation` reads before the path: "failed to open file", "failed to write file".
  Error(std::string operation, std::filesystem::path path, int os_error)
      : m_operation(std::move(operation)), m_path(std::move(path)), m_os_error(os_error) {}
  // A refusal that no system text names, such as "not a regular file": `reason` stands where
  // the system's text would, in the display (without the error number) and the debug form;
  // `os_error` is the nearest errno, for callers that look at it.
  Error(std::string operation, std::filesystem::path path, int os_error, std::string reason)
      : m_operation(std::move(operation)), m_path(std::move(path)), m_os_error(os_error),
        m_reason(std::move(reason)) {}

  const std::filesystem::path& path() const { return m_path; }
  // The errno of the failed call; EILSEQ for a file that is not UTF-8.
  int os_error() const { return m_os_error; }
  // "failed to open file `/x/state.json`: No such file or directory (os error 2)".
  std::string display() const override;
  void write_debug(debug::Writer& w) const override;

private:
  std::string m_operation;
  std::filesystem::path m_path;
  int m_os_error;
  std::optional<std::string> m_reason;
};

// The whole content of a file. Fails with "failed to open file `{}`" or "failed to read from
// file `{}`".
std::string read_file(const std::filesystem::path& path);
// The whole content of a regular file of at most `max_bytes`. The path is looked at before it
// is opened (opening a FIFO waits for a writer) and again once open; the read stops itself at
// the bound, since a size can grow or read 0. Anything else fails with "failed to read from file
// `{}`: not a regular file" or "…: larger than 1 MiB" (the bound in MiB or KiB where it is a
// whole number of them below a GiB, else in bytes: "larger than 1073741824 bytes").
std::string read_regular_file(const std::filesystem::path& path, std::size_t max_bytes);
// As `read_file`, and the content must be valid UTF-8 (else "failed to read from file `{}`:
// stream did not contain valid UTF-8").
std::string read_utf8_file(const std::filesystem::path& path);

// Replaces the file's content so that a crash, a kill or a full disk leaves either the old or
// the new content, never a mix: the bytes go to a temporary file in the same folder, are
// flushed to disk and renamed over the old file, then the folder is flushed. An existing file
// keeps its permission bits; a new one gets 0666 less the umask, as a plain create would. A
// symbolic link is followed and its target replaced, or created when it does not exist yet (the
// link stays; a target whose folder does not exist fails). On failure the old file is untouched and
// the temporary removed; only a failure to flush the folder comes after the new content is in
// place, and is reported all the same. Where the folder refuses a new file (EACCES, EPERM,
// EROFS) or the rename (EBUSY, EXDEV, EACCES, EPERM), an existing regular file is rewritten in
// place instead, with a warning: the new size is reserved first, so a full disk or a file-size
// limit still fails with the old content whole, but a crash during that rewrite can leave a
// partial file.
void write_file_atomically(const std::filesystem::path& path, std::string_view bytes);

// While it lives, `write_file_atomically` acts as if the temporary file could not be created
// for `os_error` (EROFS, EACCES, ...), so that tests reach the in-place rewrite without a
// read-only folder, which root would write all the same.
class ForceInPlaceForTest {
public:
  explicit ForceInPlaceForTest(int os_error);
  ForceInPlaceForTest(const ForceInPlaceForTest&) = delete;
  ForceInPlaceForTest& operator=(const ForceInPlaceForTest&) = delete;
  ~ForceInPlaceForTest();
};

// While it lives, the in-place rewrite reserves the new size through `reserve` (the open file's
// descriptor and the size in bytes; returns 0 or an error number) instead of the file system, so
// that tests can fail a reservation part-way, as a full disk does.
class ReplaceReservationForTest {
public:
  using Reserve = int (*)(int fd, std::int64_t size);
  explicit ReplaceReservationForTest(Reserve reserve);
  ReplaceReservationForTest(const ReplaceReservationForTest&) = delete;
  ReplaceReservationForTest& operator=(const ReplaceReservationForTest&) = delete;
  ~ReplaceReservationForTest();
};

// Removes the temporary files that `write_file_atomically` left beside `path` when a run was
// killed while writing it. Only safe while no other writer of `path` runs (hold its
// FolderLock). Failures to remove are ignored: the next run tries again.
void remove_stale_temporaries(const std::filesystem::path& path);

// An exclusive advisory lock (flock) on the folder of a file, held until destroyed. A symbolic
// link is resolved first: the folder is the one of its target, where `write_file_atomically`
// writes, also while that target does not exist yet. Locking the folder needs no write access to
// it; it serialises every holder of a lock on any file of that folder.
class FolderLock {
public:
  // Waits up to `wait` for the lock. Fails with "failed to lock the folder of file `{}`" when
  // the folder cannot be opened, "timed out waiting for another run to release the folder of
  // file `{}`" when the wait ends.
  static FolderLock acquire(const std::filesystem::path& file, std::chrono::milliseconds wait);

  FolderLock(FolderLock&& other) noexcept;
  FolderLock& operator=(FolderLock&& other) noexcept;
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;
  ~FolderLock();

private:
  explicit FolderLock(int fd) : m_fd(fd) {}
  int m_fd = -1;
};

// Removes the file that `write_file_atomically` writes for `path`: for a symbolic link its
// target, so that every path to it finds none; the link stays. False when there was none. Fails
// with "failed to remove file `{}`".
bool remove_file_if_exists(const std::filesystem::path& path);

// A fresh, empty, uniquely named directory under $TMPDIR (or /tmp), removed with everything
// in it when the object is destroyed, on every road out of the scope.
class TempDir {
public:
  // Creates it; `prefix` starts the directory's name. Fails with "failed to create temporary
  // directory in `{}`".
  explicit TempDir(std::string_view prefix);
  TempDir(TempDir&& other) noexcept;
  TempDir& operator=(TempDir&& other) noexcept;
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  // Removes the directory; a failure to remove is ignored.
  ~TempDir();

  const std::filesystem::path& path() const { return m_path; }

private:
  std::filesystem::path m_path;
};

} // namespace platform::fs
