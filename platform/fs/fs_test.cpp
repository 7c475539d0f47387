/*
 * Exercises the file-system layer against real files: atomic replacement and its in-place
 * fallback, folder locks, bounded and UTF-8 reads, removal, and temporary directories. Tests work
 * inside a TempDir and judge results from outside, by content, mode, inode and a sorted directory
 * listing that would expose a leftover temporary. Conditions that would spoil the test process,
 * such as a file-size limit or dropped privileges, are set up in a forked child that reports
 * through its exit status. The in-place path is reached through real permissions or a bind mount,
 * or through the two process-wide test hooks, whose guard objects must be alive during the write
 * and gone before a normal one.
 */
#include "platform/fs/fs.hpp"
#include "platform/log/log.hpp"
#include "tests/support/expect_error/expect_error.hpp"

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <optional>
#include <stdexcept>

namespace platform::fs {
namespace {

namespace stdfs = std::filesystem;

// Sorted because directory_iterator gives no fixed order. Dot files are listed too, so a leftover
// `.state.json.tmp-…` makes an exact comparison fail.
std::vector<std::string> names_in(const stdfs::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : stdfs::directory_iterator(dir)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Keeps the permission, set-id and sticky bits and drops the file type. stat follows symbolic
// links, so a link would give its target's mode. If stat fails, the zeroed struct yields 0 beside
// the recorded failure.
mode_t mode_of(const stdfs::path& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0);
  return st.st_mode & 07777;
}

TEST(WriteFileAtomically, ReplacesTheContentAndLeavesNoTemporary) {
  TempDir dir{"ferry-test-"};
  const auto file = dir.path() / "state.json";
  // The longer text goes first, so bytes surviving from it would show up behind "second".
  write_file_atomically(file, "first, and longer than the second");
  write_file_atomically(file, "second");
  EXPECT_EQ(read_file(file), "second");
  // Empty content makes write_all loop zero times; the still empty temporary must be renamed over
  // the old file all the same.
  write_file_atomically(file, "");
  EXPECT_EQ(read_file(file), "");
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"state.json"});
}

TEST(WriteFileAtomically, KeepsTheModeOfTheOldFileAndUsesTheUmaskForNewOnes) {
  TempDir dir{"ferry-test-"};
  const auto file = dir.path() / "state.json";
  // The umask belongs to the whole process, so it is put back before the next loop. Here 0666 &
  // ~027 gives 0640: the group loses write, others lose everything.
  const mode_t old_umask = ::umask(027);
  write_file_atomically(file, "new");
  EXPECT_EQ(mode_of(file), 0640u);
  ::umask(old_umask);

  // These modes must come from the old file, not from the umask: the temporary is created with at
  // most 0666, so 0755 can only result from the fchmod, which the umask does not affect.
  for (mode_t mode : {0600u, 0604u, 0755u}) {
    SCOPED_TRACE(mode);
    ASSERT_EQ(::chmod(file.c_str(), mode), 0);
    write_file_atomically(file, "again");
    EXPECT_EQ(mode_of(file), mode);
  }
}

TEST(WriteFileAtomically, FollowsASymbolicLinkToItsTarget) {
  TempDir dir{"ferry-test-"};
  const auto target = dir.path() / "real.json";
  const auto link = dir.path() / "link.json";
  write_file_atomically(target, "old");
  // The link text is relative, so it must be read from the link's folder; read from the working
  // directory it would lead elsewhere.
  stdfs::create_symlink("real.json", link);
  write_file_atomically(link, "new");
  // A rename onto the path as given would have replaced the link itself by a regular file and left
  // the target old.
  EXPECT_TRUE(stdfs::is_symlink(link));
  EXPECT_EQ(read_file(target), "new");
}

TEST(WriteFileAtomically, ReportsAMissingFolderWithPathAndReason) {
  TempDir dir{"ferry-test-"};
  // Opening the temporary fails with ENOENT. That is not EEXIST, so no other name is tried, and
  // with no old file there is nothing to rewrite in place.
  const auto file = dir.path() / "missing" / "state.json";
  if (const auto e = ferry_test::caught<Error>([&] { write_file_atomically(file, "x"); })) {
    EXPECT_EQ(e->os_error(), ENOENT);
    EXPECT_EQ(e->display(),
              "failed to create a temporary file to write `" + file.string() +
                  "`: No such file or directory (os error 2)");
  }
}

// Runs `body` in a child process as an unprivileged user (uid and gid 65534 when running as
// root) and returns its exit status: permission bits then stop writes as they do for users.
template <class Body> int status_as_unprivileged_user(Body body) {
  const pid_t child = ::fork();
  if (child == 0) {
    // The group goes first: once the uid is given up, the process may no longer change its gid.
    // Status 90 marks a failed drop, apart from the small codes the bodies return.
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) {
      std::_Exit(90);
    }
    // _Exit runs no destructors. A normal exit from the test body would let the child's copy of
    // the TempDir delete the directory the parent still checks.
    std::_Exit(body());
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  // A child killed by a signal maps to 100 plus its number, for example 109 for SIGKILL, so a
  // crash cannot pass for a status of 0.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
}

TEST(WriteFileAtomically, LeavesTheOldFileInAReadOnlyFolder) {
  TempDir dir{"ferry-test-"};
  const auto file = dir.path() / "state.json";
  write_file_atomically(file, "old");
  // With 0444 the fallback is closed as well: creating the temporary fails with EACCES, then both
  // opens of the file itself do, and the first error is the one thrown.
  ASSERT_EQ(::chmod(file.c_str(), 0444), 0);
  // 0555 takes away creating and renaming but leaves search permission, which uid 65534 needs to
  // reach the file when the tests run as root.
  ASSERT_EQ(::chmod(dir.path().c_str(), 0555), 0);
  const int status = status_as_unprivileged_user([&] {
    try {
      write_file_atomically(file, "new");
    } catch (const Error&) {
      return 0;
    }
    return 1;
  });
  ::chmod(dir.path().c_str(), 0755);
  EXPECT_EQ(status, 0) << "1: the write succeeded";
  EXPECT_EQ(read_file(file), "old");
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"state.json"});
}

TEST(WriteFileAtomically, RewritesAWritableFileInPlaceWhereItsFolderIsReadOnly) {
  TempDir dir{"ferry-test-"};
  const auto file = dir.path() / "state.json";
  write_file_atomically(file, "old content");
  // Under root the file belongs to uid 0, so the unprivileged child can open it for writing only
  // through the bits for others.
  ASSERT_EQ(::chmod(file.c_str(), 0666), 0);
  ASSERT_EQ(::chmod(dir.path().c_str(), 0555), 0);
  const int status = status_as_unprivileged_user([&] {
    // The capture has to be made in the child: the warning is logged in that process's memory, and
    // only the exit status gets back to the parent.
    log::CaptureForTest log("warn");
    try {
      write_file_atomically(file, "new");
    } catch (const Error&) {
      return 1;
    }
    return log.lines().size() == 1 ? 0 : 2;
  });
  ::chmod(dir.path().c_str(), 0700);
  EXPECT_EQ(status, 0) << "1: the write failed, 2: not one warning";
  EXPECT_EQ(read_file(file), "new");
  // The in-place rewrite never sets a mode, so 0666 must simply have survived.
  EXPECT_EQ(mode_of(file), 0666);
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"state.json"});
}

TEST(WriteFileAtomically, RewritesAFileMountedOnItsOwnInPlace) {
  if (::geteuid() != 0) {
    GTEST_SKIP() << "mounting needs root";
  }
  TempDir dir{"ferry-test-"};
  const auto volume = dir.path() / "volume.json";
  const auto file = dir.path() / "state.json";
  write_file_atomically(volume, "old content");
  // A bind mount of a file needs an existing file to be mounted on.
  write_file_atomically(file, "");
  const std::string mount =
      "mount --bind " + volume.string() + " " + file.string() + " 2>/dev/null";
  if (std::system(mount.c_str()) != 0) {
    GTEST_SKIP() << "bind mounts are not permitted here";
  }
  // The temporary can be created here, but renaming it over a mount point fails with EBUSY. That
  // leads to the in-place rewrite from the rename step, later than in the read-only folder case.
  write_file_atomically(file, "new content");
  EXPECT_EQ(read_file(file), "new content");
  // Unmounted before the TempDir goes, since a mount point cannot be unlinked and the clean-up
  // would leave it behind.
  EXPECT_EQ(std::system(("umount " + file.string()).c_str()), 0);
  // With the mount gone, this shows that the bytes went into the mounted file itself and not into
  // the one it covered.
  EXPECT_EQ(read_file(volume), "new content");
  EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"state.json", "volume.json"}));
}

TEST(WriteFileAtomically, LeavesTheOldFileWhenTheDiskIsFull) {
  // A file-size limit makes write() fail with EFBIG part-way, as a full disk would.
  TempDir dir{"ferry-test-"};
  const auto file = dir.path() / "state.json";
  write_file_atomically(file, "old content");
  // The limit is set in a child because a lowered hard limit cannot be raised again without
  // privileges and would hold for the later tests.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The default action of SIGXFSZ ends the process; ignored, it lets write() return EFBIG, which
    // becomes an Error.
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{4096, 4096};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    try {
      // The first write to the temporary can store at most 4096 of the 100000 bytes, and the one
      // after it fails. Unwinding to the catch below removes that partial temporary before _Exit.
      write_file_atomically(file, std::string(100'000, 'x'));
    } catch (const Error& e) {
      std::_Exit(e.os_error() == EFBIG ? 0 : 2);
    }
    std::_Exit(1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: no error, 2: another error than EFBIG";
  EXPECT_EQ(read_file(file), "old content");
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"state.json"});
}

// Tells the two ways of writing apart: a rename puts another inode at the path, while a rewrite in
// place keeps the old one.
ino_t inode_of(const stdfs::path& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0);
  return st.st_ino;
}

// Must match the text that rewrite_in_place logs word for word, with the level and target in
// front; `reason` is the strerror text of the errno that stopped the atomic replace.
std::string in_place_warning(const stdfs::path& file, std::string_view reason) {
  return fmt::format("WARN platform::fs: cannot replace `{}` atomically ({}), rewriting it in "
                     "place (a crash during the rewrite can leave a partial file)",
                     file.string(),
                     reason);
}

// Old bytes past the new end must go, and a longer content must not keep a cut-off tail.
TEST(RewriteInPlace, LeavesExactlyTheNewBytesWhetherShorterOrLonger) {
  TempDir dir{"ferry-test-"};
  const auto file = dir.path() / "state.json";
  write_file_atomically(file, "a middling old content");
  ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
  const ino_t inode = inode_of(file);
  // Each length follows a different one: 22 bytes at first, then 5, 20003, 2, 0 and 19. The empty
  // content skips the reservation and is made by the final ftruncate alone; the last one grows the
  // file from nothing.
  const std::string contents[] = {
      "short", std::string(20'000, 'L') + "end", "{}", "", "after the empty one"};
  for (const auto& bytes : contents) {
    SCOPED_TRACE(bytes.size());
    log::CaptureForTest log("warn");
    {
      // Only the write is covered, and EROFS is one of the errors that lead to the fallback; an
      // errno outside that set would be thrown instead.
      const ForceInPlaceForTest force(EROFS);
      write_file_atomically(file, bytes);
    }
    EXPECT_EQ(read_file(file), bytes);
    EXPECT_EQ(log.lines(),
              std::vector<std::string>{in_place_warning(file, "Read-only file system")});
  }
  // Rewritten, not replaced: the same file with its mode, nothing beside it.
  EXPECT_EQ(inode_of(file), inode);
  EXPECT_EQ(mode_of(file), 0640u);
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"state.json"});
}

// A file-size limit makes the reservation fail with EFBIG, as a full disk fails it with ENOSPC:
// before any old byte is overwritten.
TEST(RewriteInPlace, AFileSizeLimitLeavesTheOldContentWhole) {
  TempDir dir{"ferry-test-"};
  const auto file = dir.path() / "state.json";
  // Counting text, `[0][1][2]…`, differs from place to place, so a shifted, cut or partly
  // overwritten content cannot equal it. It ends at 3000 bytes, under the 4096 limit set below,
  // while the new content lies above it.
  std::string old;
  for (int i = 0; old.size() < 3000; ++i) {
    old += fmt::format("[{}]", i);
  }
  write_file_atomically(file, old);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{4096, 4096};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    // Makes the write skip the temporary, so that the limit is met by the reservation: 10000 is
    // more than 4096, and reserve returns EFBIG before it touches the file.
    const ForceInPlaceForTest force(EACCES);
    try {
      write_file_atomically(file, std::string(10'000, 'x'));
    } catch (const Error& e) {
      // The whole text is compared to prove that the reservation's error is reported, not the
      // forced EACCES that led to the rewrite.
      const bool clear = e.display() == "failed to write file `" + file.string() +
                                            "`: File too large (os error 27)";
      std::_Exit(clear ? 0 : 2);
    }
    std::_Exit(1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: no error, 2: another error";
  EXPECT_EQ(read_file(file), old);
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"state.json"});
}

// A full disk can fail the reservation after it has grown the file: ext4 keeps the blocks it got
// and the size over them, and the C library's emulation stops part-way through its NUL bytes.
TEST(RewriteInPlace, AReservationThatGrowsTheFileAndFailsLeavesTheOldBytesExactly) {
  TempDir dir{"ferry-test-"};
  const auto file = dir.path() / "state.json";
  std::string old;
  for (int i = 0; old.size() < 5000; ++i) {
    old += fmt::format("[{}]", i);
  }
  // Two ways to fail after growing the file: the first extends it to the full 40000 bytes, the
  // second only part of the way. Lambdas without captures are needed, since Reserve is a plain
  // function pointer.
  const ReplaceReservationForTest::Reserve reservations[] = {
      [](int fd, std::int64_t size) { return ::ftruncate(fd, size) == 0 ? ENOSPC : errno; },
      [](int fd, std::int64_t size) {
        struct stat st {};
        if (::fstat(fd, &st) != 0) {
          return errno;
        }
        // Steps from past the old end towards half the new size. With 5004 old bytes and 40000 new
        // ones it writes at 9099, 13195 and 17291, leaving a file of 17292 bytes to be cut back.
        for (std::int64_t at = st.st_size + 4095; at < size / 2; at += 4096) {
          // The empty literal still holds its terminating NUL, and that is the one byte written.
          if (::pwrite(fd, "", 1, at) != 1) {
            return errno;
          }
        }
        return ENOSPC;
      },
  };
  for (const auto reserve : reservations) {
    // Runs before the guards exist, so each round starts from a normal atomic write; the guards of
    // the round before were destroyed at its end.
    write_file_atomically(file, old);
    log::CaptureForTest log("warn");
    const ForceInPlaceForTest force(EROFS);
    const ReplaceReservationForTest failing(reserve);
    FERRY_EXPECT_THROW_MSG(write_file_atomically(file, std::string(40'000, 'x')),
                           Error,
                           "failed to write file `" + file.string() +
                               "`: No space left on device (os error 28)");
    const std::string after = read_file(file);
    EXPECT_EQ(after.size(), old.size());
    // Compared as a bool so that a failure does not print two texts of 5000 bytes; the size check
    // above already tells a wrong length.
    EXPECT_TRUE(after == old);
  }
}

TEST(RemoveStaleTemporaries, RemovesOnlyTheTemporariesOfThatFile) {
  TempDir dir{"ferry-test-"};
  const auto file = dir.path() / "state.json";
  write_file_atomically(file, "state");
  // The prefix for this file is `.state.json.tmp-`. The first two names start with it, the second
  // with nothing after it; the others differ in the file name, the leading dot or one extra letter
  // and must stay.
  for (const char* name : {".state.json.tmp-1a2b",
                           ".state.json.tmp-",
                           ".other.json.tmp-1",
                           "state.json.tmp-1",
                           ".state.jsonx.tmp-1"}) {
    write_file_atomically(dir.path() / name, "x");
  }
  remove_stale_temporaries(file);
  EXPECT_EQ(names_in(dir.path()),
            (std::vector<std::string>{
                ".other.json.tmp-1", ".state.jsonx.tmp-1", "state.json", "state.json.tmp-1"}));
}

TEST(FolderLock, IsExclusiveUntilReleasedAndTimesOutWithTheFileNamed) {
  TempDir dir{"ferry-test-"};
  const auto file = dir.path() / "state.json";
  // Held in an optional so that reset() can release it in mid-test. A wait of 0 still makes one
  // attempt, because the deadline is looked at only after flock has failed.
  std::optional<FolderLock> first = FolderLock::acquire(file, std::chrono::milliseconds(0));
  // Another run's lock on the same folder: a separate open file description conflicts.
  FERRY_EXPECT_THROW_MSG(
      FolderLock::acquire(dir.path() / "other.json", std::chrono::milliseconds(120)),
      Error,
      "timed out waiting for another run to release the folder of file `" +
          (dir.path() / "other.json").string() +
          "`: Resource temporarily unavailable (os error 11)");
  first.reset();
  // The returned lock is a temporary that dies with this statement, so the child below finds the
  // folder free.
  EXPECT_NO_THROW(FolderLock::acquire(file, std::chrono::milliseconds(0)));
  // A folder the user may not write can still be locked.
  ASSERT_EQ(::chmod(dir.path().c_str(), 0555), 0);
  const int status = status_as_unprivileged_user([&] {
    try {
      FolderLock::acquire(file, std::chrono::milliseconds(0));
    } catch (const Error&) {
      return 1;
    }
    return 0;
  });
  ::chmod(dir.path().c_str(), 0700);
  EXPECT_EQ(status, 0);
}

// Runs may reach one state through symbolic links in other folders: the lock must be on the
// folder the writes use, that of the resolved target.
TEST(FolderLock, IsTakenOnTheFolderOfTheResolvedTarget) {
  TempDir dir{"ferry-test-"};
  const auto real = dir.path() / "real";
  const auto one = dir.path() / "one";
  const auto two = dir.path() / "two";
  for (const auto& folder : {real, one, two}) {
    stdfs::create_directory(folder);
  }
  write_file_atomically(real / "state.json", "{}");
  // This link is relative and the next one absolute, so the folder is reached by different path
  // texts (`one/../real` and `real`). The lock still conflicts, since flock works on the opened
  // folder and not on its name.
  stdfs::create_symlink("../real/state.json", one / "state.json");
  stdfs::create_symlink(real / "state.json", two / "state.json");
  stdfs::create_symlink(real / "missing.json", one / "dangling.json");

  struct Case {
    stdfs::path held;
    stdfs::path tried;
    bool blocked;
  };
  const Case cases[] = {
      {one / "state.json", two / "state.json", true},
      {one / "state.json", real / "other.json", true},
      {one / "state.json", one / "other.json", false},
      // A state that does not exist yet: its own folder.
      {real / "new.json", two / "state.json", true},
      // A link whose target does not exist yet: the first write creates it in the target's
      // folder, so that folder is the one.
      {one / "dangling.json", real / "other.json", true},
      {one / "dangling.json", one / "other.json", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.held.string() + " then " + c.tried.string());
    // Released at the end of each round. Both locks are taken in one process and can still
    // conflict, because each acquire opens the folder anew.
    const FolderLock held = FolderLock::acquire(c.held, std::chrono::milliseconds(0));
    if (c.blocked) {
      EXPECT_THROW(FolderLock::acquire(c.tried, std::chrono::milliseconds(0)), Error);
    } else {
      EXPECT_NO_THROW(FolderLock::acquire(c.tried, std::chrono::milliseconds(0)));
    }
  }

  write_file_atomically(one / "dangling.json", "x");
  EXPECT_TRUE(stdfs::is_symlink(one / "dangling.json"));
  EXPECT_EQ(read_file(real / "missing.json"), "x");
  // Neither the new file nor a temporary may appear beside the link: both belong in the target's
  // folder.
  EXPECT_EQ(names_in(one), (std::vector<std::string>{"dangling.json", "state.json"}));
  EXPECT_EQ(names_in(real), (std::vector<std::string>{"missing.json", "state.json"}));

  // A target in a folder that does not exist is neither locked nor written beside the link.
  const auto nowhere = one / "nowhere.json";
  // Resolving stops at `gone/state.json`, which does not exist, and its folder is then opened or
  // written to. Both errors name the link as the caller gave it, not the resolved target.
  stdfs::create_symlink("../gone/state.json", nowhere);
  FERRY_EXPECT_THROW_MSG(FolderLock::acquire(nowhere, std::chrono::milliseconds(0)),
                         Error,
                         "failed to lock the folder of file `" + nowhere.string() +
                             "`: No such file or directory (os error 2)");
  FERRY_EXPECT_THROW_MSG(write_file_atomically(nowhere, "x"),
                         Error,
                         "failed to create a temporary file to write `" + nowhere.string() +
                             "`: No such file or directory (os error 2)");
  EXPECT_TRUE(stdfs::is_symlink(nowhere));
}

TEST(ReadFile, NamesTheOperationAndThePath) {
  TempDir dir{"ferry-test-"};
  const auto missing = dir.path() / "outdated.json";
  if (const auto e = ferry_test::caught<Error>([&] { read_file(missing); })) {
    EXPECT_EQ(e->display(),
              "failed to open file `" + missing.string() +
                  "`: No such file or directory (os error 2)");
    // The debug form keeps the number and the system's text in separate fields, where the display
    // joins them.
    EXPECT_EQ(e->debug(),
              "FileError { operation: \"failed to open file\", path: \"" + missing.string() +
                  "\", code: 2, message: \"No such file or directory\" }");
  }
  // Opening a directory read-only succeeds and only read() fails, with EISDIR, so the operation
  // named is the reading.
  FERRY_EXPECT_THROW_MSG(read_file(dir.path()),
                         Error,
                         "failed to read from file `" + dir.path().string() +
                             "`: Is a directory (os error 21)");
}

TEST(ReadRegularFile, ReadsUpToItsBoundAndRefusesWhatIsNoRegularFile) {
  TempDir dir{"ferry-test-"};
  const auto file = dir.path() / "ca.pem";
  const auto fifo = dir.path() / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const auto refused = [](const stdfs::path& path, const std::string& reason) {
    return "failed to read from file `" + path.string() + "`: " + reason;
  };

  write_file_atomically(file, std::string(2048, 'x'));
  // The bound is inclusive: 2048 bytes pass a limit of 2048, and 2047 refuses them.
  EXPECT_EQ(read_regular_file(file, 2048).size(), 2048U);
  FERRY_EXPECT_THROW_MSG(
      read_regular_file(file, 2047), Error, refused(file, "larger than 2047 bytes"));
  // 1024 is a whole number of KiB and is named so; 2047 above is not and stays in bytes.
  FERRY_EXPECT_THROW_MSG(read_regular_file(file, 1024), Error, refused(file, "larger than 1 KiB"));
  // A bound as large as the answers' is named in bytes, as theirs is; the file stays unread.
  const auto sparse = dir.path() / "sparse";
  write_file_atomically(sparse, "");
  // Extends the file by a hole, so no GiB of data is written. Its size is one byte over the bound,
  // and the check on st_size refuses it before anything is read.
  stdfs::resize_file(sparse, (std::uintmax_t{1} << 30) + 1);
  FERRY_EXPECT_THROW_MSG(read_regular_file(sparse, std::size_t{1} << 30),
                         Error,
                         refused(sparse, "larger than 1073741824 bytes"));
  // A FIFO is refused before it is opened, which would wait for a writer.
  FERRY_EXPECT_THROW_MSG(read_regular_file(fifo, 1024), Error, refused(fifo, "not a regular file"));
  FERRY_EXPECT_THROW_MSG(
      read_regular_file(dir.path(), 1024), Error, refused(dir.path(), "not a regular file"));
  // An endless device whose reported size is no help: the check of the file type has to refuse it.
  FERRY_EXPECT_THROW_MSG(
      read_regular_file("/dev/zero", 1 << 20), Error, refused("/dev/zero", "not a regular file"));
  FERRY_EXPECT_THROW_MSG(read_regular_file(dir.path() / "missing", 1024),
                         Error,
                         "failed to open file `" + (dir.path() / "missing").string() +
                             "`: No such file or directory (os error 2)");
}

TEST(ReadUtf8File, AcceptsOnlyValidUtf8) {
  TempDir dir{"ferry-test-"};
  const auto file = dir.path() / "f";
  struct Case {
    std::string bytes;
    bool valid;
  };
  // Traced through valid_utf8: e0 80 af decodes to 0x2F, too small for three bytes; ed a0 80 gives
  // 0xD800, the first surrogate; f4 90 80 80 gives 0x110000, one past the last code point. ff and
  // c0 already fail as lead bytes, and c3 alone lacks its second byte.
  const Case cases[] = {
      {"plain", true},
      {"\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80", true},
      {"\xff", false},
      {"\xc3", false},             // cut short
      {"\xc0\xaf", false},         // overlong
      {"\xe0\x80\xaf", false},     // overlong
      {"\xed\xa0\x80", false},     // surrogate
      {"\xf4\x90\x80\x80", false}, // past U+10FFFF
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    // Written through the byte-level function, which does not check the encoding, so the invalid
    // cases reach the disk unchanged.
    write_file_atomically(file, c.bytes);
    if (c.valid) {
      EXPECT_EQ(read_utf8_file(file), c.bytes);
    } else {
      if (const auto e = ferry_test::caught<Error>([&] { read_utf8_file(file); })) {
        EXPECT_EQ(e->display(),
                  "failed to read from file `" + file.string() +
                      "`: stream did not contain valid UTF-8");
      }
    }
  }
}

TEST(RemoveFileIfExists, TellsWhetherThereWasOne) {
  TempDir dir{"ferry-test-"};
  const auto file = dir.path() / "state.json";
  write_file_atomically(file, "x");
  EXPECT_TRUE(remove_file_if_exists(file));
  EXPECT_FALSE(remove_file_if_exists(file));
  // unlink refuses a directory with an error other than ENOENT, so this throws instead of
  // returning false.
  EXPECT_THROW(remove_file_if_exists(dir.path()), Error);

  // Through links, the file they lead to goes and the links stay.
  const auto first = dir.path() / "first.json";
  const auto second = dir.path() / "second.json";
  stdfs::create_symlink("state.json", first);
  // Makes a chain of two links: second leads to first, and first to state.json.
  stdfs::create_symlink(first, second);
  write_file_atomically(file, "x");
  EXPECT_TRUE(remove_file_if_exists(second));
  // The chain now ends at a name that does not exist; unlinking that name gives ENOENT, hence
  // false, and the link is not removed in its place.
  EXPECT_FALSE(remove_file_if_exists(first));
  EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"first.json", "second.json"}));
  // exists() follows the link, so it is false for a dangling one even though the listing above
  // still shows it.
  EXPECT_FALSE(stdfs::exists(first));
}

TEST(TempDir, IsRemovedWithItsContentOnEveryRoadOut) {
  // Declared outside the try block, because the path is needed after the TempDir has been
  // destroyed.
  stdfs::path kept;
  try {
    TempDir dir("ferry-test-");
    kept = dir.path();
    EXPECT_TRUE(stdfs::is_directory(kept));
    EXPECT_TRUE(stdfs::is_empty(kept));
    EXPECT_EQ(kept.filename().string().rfind("ferry-test-", 0), 0u);
    // Nested content makes the clean-up prove that it removes recursively; a plain rmdir would
    // fail here.
    stdfs::create_directories(kept / "a" / "b");
    write_file_atomically(kept / "a" / "b" / "c", "x");
    throw std::runtime_error("leaving");
  } catch (const std::runtime_error&) {
  }
  EXPECT_FALSE(stdfs::exists(kept));

  TempDir first{"ferry-test-"};
  // Copied before the move, which empties the path of `first`.
  const stdfs::path moved_path = first.path();
  {
    TempDir second = std::move(first);
    EXPECT_EQ(second.path(), moved_path);
    // NOLINTNEXTLINE(bugprone-use-after-move): the moved-from state is what is tested.
    EXPECT_TRUE(first.path().empty());
  }
  // The directory went with `second`. `first` has an empty path, so its own destructor will remove
  // nothing.
  EXPECT_FALSE(stdfs::exists(moved_path));
}

TEST(TempDir, HonoursTmpdirAndReportsFailure) {
  TempDir base{"ferry-test-"};
  const char* old = std::getenv("TMPDIR");
  // Copied at once, since the setenv calls below may invalidate the pointer from getenv; after
  // them `old` is only tested for null.
  const std::string saved = old ? old : "";
  ::setenv("TMPDIR", base.path().c_str(), 1);
  {
    TempDir inner{"ferry-test-"};
    EXPECT_EQ(inner.path().parent_path(), base.path());
  }
  ::setenv("TMPDIR", (base.path() / "missing").c_str(), 1);
  // mkdtemp creates just the last folder of its path, so a missing parent makes it fail.
  EXPECT_THROW(TempDir("ferry-test-"), Error);
  // An unset variable is unset again, not set to empty, so that the environment ends as it began.
  if (old) {
    ::setenv("TMPDIR", saved.c_str(), 1);
  } else {
    ::unsetenv("TMPDIR");
  }
}

} // namespace
} // namespace platform::fs
