/*
 * Runs real programs through `run` and checks what comes back: both output streams, the exit
 * status, and the kind, errno and message of a thrown `Error`. Shell scripts go through the `sh`
 * helper, while argument passing, program lookup and the child's environment are tested by calling
 * `run` directly. Tools that a test writes itself go into its own temporary directory, so the
 * tests share no state and need no order.
 */
#include "platform/fs/fs.hpp"
#include "platform/process/process.hpp"
#include "tests/support/expect_error/expect_error.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>

namespace platform::process {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

Output sh(const std::string& script, const Options& options = {}) {
  return run("sh", {"-c", script}, options);
}

TEST(Run, CapturesLargeOutputOnBothStreamsWithoutDeadlock) {
  // Each stream alone overfills a pipe many times; standard error is written first, so a
  // reader that waits for standard output to end would hang.
  const Output output = sh("yes e | head -c 3000000 >&2; yes o | head -c 3000000; "
                           "yes E | head -c 1000 >&2");
  EXPECT_TRUE(output.status.success());
  ASSERT_EQ(output.out.size(), 3'000'000u);
  // 3,000,000 bytes from the first command plus 1,000 from the last: reading of standard error has
  // to go on after standard output has been filled.
  ASSERT_EQ(output.err.size(), 3'001'000u);
  EXPECT_EQ(output.out.substr(0, 4), "o\no\n");
  EXPECT_EQ(output.err.substr(output.err.size() - 4), "E\nE\n");
  // An 'e' here would mean that the two streams had been mixed.
  EXPECT_EQ(output.out.find('e'), std::string::npos);
}

TEST(Run, ReportsExitCodesAndSignals) {
  struct Case {
    std::string script;
    std::string display;
    bool success;
  };
  // `$$` is the shell's own process id, so the shell itself dies of the signal and does not report
  // it as an exit code.
  const Case cases[] = {
      {"exit 0", "exit status: 0", true},
      {"exit 1", "exit status: 1", false},
      {"exit 255", "exit status: 255", false},
      {"kill -9 $$", "signal: 9 (SIGKILL)", false},
      {"kill -TERM $$", "signal: 15 (SIGTERM)", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    const Output output = sh(c.script);
    EXPECT_EQ(output.status.display(), c.display);
    EXPECT_EQ(output.status.success(), c.success);
  }
  EXPECT_EQ(sh("kill -9 $$").status.signal(), 9);
  EXPECT_EQ(sh("exit 3").status.code(), 3);
  EXPECT_EQ(ExitStatus::signaled(6, true).display(), "signal: 6 (SIGABRT) (core dumped)");
  // A number without a known name is shown bare, with no empty parentheses.
  EXPECT_EQ(ExitStatus::signaled(40).display(), "signal: 40");
  EXPECT_EQ(debug::to_string(ExitStatus::exited(1)), "ExitStatus(exit status: 1)");
}

TEST(Run, PassesArgumentsVerbatimWithoutAShell) {
  // Each of these would be split, expanded, dropped or executed if a shell saw it.
  const std::vector<std::string> args = {
      "a b", "\"quoted\"", "'single'", "$HOME", "*", "", "back\\slash", "semi;colon && echo x"};
  // `printf` repeats its format until the arguments run out, so each argument lands between its
  // own angle brackets and the empty one shows as `<>`.
  std::vector<std::string> printf_args = {"<%s>\\n"};
  printf_args.insert(printf_args.end(), args.begin(), args.end());
  const Output output = run("printf", printf_args);
  EXPECT_EQ(output.out,
            "<a b>\n<\"quoted\">\n<'single'>\n<$HOME>\n<*>\n<>\n<back\\slash>\n"
            "<semi;colon && echo x>\n");
}

TEST(Run, GivesTheChildDevNullAndNoOtherDescriptors) {
  // A descriptor opened without O_CLOEXEC by someone else in the process must not leak.
  const int leaked = ::open("/dev/null", O_RDONLY);
  // Numbers 0 to 2 are open in every child, so the leak check below means something only for a
  // higher one.
  ASSERT_GE(leaked, 3);
  // With /dev/null as input `cat` ends at once and prints nothing; an inherited terminal would
  // block it.
  const Output output = sh("readlink /proc/$$/fd/0; cat; ls /proc/$$/fd");
  ::close(leaked);
  EXPECT_EQ(output.out.substr(0, output.out.find('\n')), "/dev/null");
  // The newlines on both sides keep a descriptor such as 5 from matching inside 15.
  EXPECT_THAT(output.out, Not(HasSubstr("\n" + std::to_string(leaked) + "\n")));
  EXPECT_THAT(output.out, HasSubstr("\n0\n1\n2\n"));
}

TEST(Run, FailsClearlyForAProgramThatCannotBeStarted) {
  if (const auto e = ferry_test::caught<Error>([&] { run("ferry-no-such-program", {}); })) {
    EXPECT_EQ(e->kind(), Error::Kind::Io);
    EXPECT_EQ(e->os_error(), ENOENT);
    EXPECT_EQ(e->display(),
              "failed to start `ferry-no-such-program`: No such file or directory (os error 2)");
    EXPECT_EQ(e->debug(),
              "Io { operation: \"start\", program: \"ferry-no-such-program\", "
              "code: 2, message: \"No such file or directory\" }");
  }

  // A match on PATH that is not executable is refused, not run through a shell.
  fs::TempDir dir{"ferry-test-"};
  const auto file = dir.path() / "tool";
  fs::write_file_atomically(file, "#!/bin/sh\necho ran\n");
  Options options;
  // This directory is the whole PATH, so the lookup can find no other `tool`.
  options.environment.set["PATH"] = dir.path().string();
  if (const auto e = ferry_test::caught<Error>([&] { run("tool", {}, options); })) {
    EXPECT_EQ(e->os_error(), EACCES);
  }
  Options nowhere;
  nowhere.working_directory = (dir.path() / "missing").string();
  // `true` itself exists; the message has to blame the directory and not the program.
  if (const auto e = ferry_test::caught<Error>([&] { run("true", {}, nowhere); })) {
    EXPECT_EQ(e->display(),
              "failed to enter the working directory `" + *nowhere.working_directory +
                  "` for `true`: No such file or directory (os error 2)");
  }
  // The explicit length 8 keeps the NUL inside the string. Program arguments end at a NUL, so the
  // call must be refused rather than run with a shortened script.
  EXPECT_THROW(run("sh", {"-c", std::string("echo a\0b", 8)}), Error);
  EXPECT_THROW(run("", {}), Error);
}

TEST(Run, UsesTheChildEnvironmentAndWorkingDirectory) {
  fs::TempDir dir{"ferry-test-"};
  const auto tool = dir.path() / "tool";
  // `${HOME-unset}` prints "unset" only when the variable is absent, so an empty HOME would fail
  // the test.
  fs::write_file_atomically(tool, "#!/bin/sh\necho \"tool in $(pwd) A=$A HOME=${HOME-unset}\"\n");
  std::filesystem::permissions(tool, std::filesystem::perms::owner_all);

  Options options;
  options.working_directory = dir.path().string();
  options.environment.set = {{"PATH", dir.path().string() + ":/usr/bin:/bin"}, {"A", "1"}};
  options.environment.remove = {"HOME"};
  const Output output = run("tool", {}, options);
  EXPECT_EQ(output.out, "tool in " + dir.path().string() + " A=1 HOME=unset\n");

  Options empty;
  empty.environment.clear = true;
  empty.environment.set = {{"ONLY", "this"}};
  // The full path is needed because the cleared environment has no PATH. The exact match proves
  // that nothing was inherited.
  EXPECT_EQ(run("/usr/bin/env", {}, empty).out, "ONLY=this\n");
}

TEST(Run, KillsAChildThatOutlivesTheTimeOut) {
  Options options;
  options.timeout = std::chrono::milliseconds(300);
  const auto start = std::chrono::steady_clock::now();
  // The background sleep holds the pipes open too; it dies with the process group.
  const Output output = sh("echo started; sleep 30 & wait", options);
  // Ten seconds leaves slack for a slow machine yet stays well under the 30 seconds of the sleep,
  // which would hold the pipes open if only the shell were killed.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
  EXPECT_TRUE(output.timed_out);
  EXPECT_EQ(output.status.display(), "signal: 9 (SIGKILL)");
  // What the child wrote before it was killed is kept.
  EXPECT_EQ(output.out, "started\n");

  EXPECT_FALSE(sh("true", options).timed_out);
}

TEST(Run, RefusesOutputBeyondTheCap) {
  Options options;
  options.max_output_bytes = 1000;
  EXPECT_EQ(sh("printf 12345", options).out, "12345");
  // Only standard error passes the cap here, so this shows that the limit covers that stream too.
  if (const auto e = ferry_test::caught<Error>([&] { sh("yes | head -c 100000 >&2", options); })) {
    EXPECT_EQ(e->kind(), Error::Kind::OutputTooLarge);
    EXPECT_EQ(e->display(), "output of `sh` exceeded the limit of 1000 bytes");
  }
}

} // namespace
} // namespace platform::process
