#pragma once

#include "platform/debug/debug.hpp"
#include "platform/error/error.hpp"

#include <chrono>
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Running a child program directly (never through a shell) and collecting what it printed.
namespace platform::process {

// How a child ended: an exit code, or the signal that terminated it.
class ExitStatus {
public:
  static ExitStatus exited(int code) { return ExitStatus(code, std::nullopt, false); }
  static ExitStatus signaled(int signal, bool core_dumped = false) {
    return ExitStatus(std::nullopt, signal, core_dumped);
  }
  // From a `waitpid` status word.
  static ExitStatus from_wait_status(int status);

  // Exited with code 0.
  bool success() const { return m_code == 0; }
  std::optional<int> code() const { return m_code; }
  std::optional<int> signal() const { return m_signal; }
  bool core_dumped() const { return m_core_dumped; }

  // "exit status: 1", "signal: 9 (SIGKILL)", "signal: 6 (SIGABRT) (core dumped)".
  std::string display() const;
  // `ExitStatus(exit status: 1)`.
  void write_debug(debug::Writer& w) const;

  friend bool operator==(const ExitStatus&, const ExitStatus&) = default;

private:
  ExitStatus(std::optional<int> code, std::optional<int> signal, bool core)
      : m_code(code), m_signal(signal), m_core_dumped(core) {}
  std::optional<int> m_code;
  std::optional<int> m_signal;
  bool m_core_dumped = false;
};

// What a finished child left: its end and everything it wrote, byte for byte.
struct Output {
  ExitStatus status = ExitStatus::exited(0);
  std::string out;
  std::string err;
  // The time-out of the options passed and the child was killed (status then is SIGKILL).
  bool timed_out = false;
};

// The child's environment: by default the parent's, changed by `set` and `remove`; with
// `clear` it starts empty, so only `set` counts.
struct Environment {
  bool clear = false;
  std::map<std::string, std::string> set;
  std::vector<std::string> remove;
};

struct Options {
  // Where the child starts; the parent's working directory when unset.
  std::optional<std::string> working_directory;
  Environment environment;
  // Kill the child (and the process group it leads) after this long. The program's own tool
  // runs have none; the test runner uses it so a hanging binary fails instead of blocking.
  std::optional<std::chrono::milliseconds> timeout;
  // Refuse to hold more than this many bytes of either stream: the child is killed and
  // `Error` (OutputTooLarge) is thrown. Unset means the output is kept whole.
  std::optional<std::size_t> max_output_bytes;
};

// A child that could not be started, or whose output could not be collected.
class Error : public platform::Error {
public:
  enum class Kind {
    // An operating-system call failed; `os_error()` has its errno.
    Io,
    // A stream went past `Options::max_output_bytes`.
    OutputTooLarge,
  };

  // `operation` is the verb phrase of the failed step ("start", "collect the output of").
  static Error os(std::string program, std::string operation, int os_error);
  static Error output_too_large(std::string program, std::size_t limit);

  Kind kind() const { return m_kind; }
  const std::string& program() const { return m_program; }
  // The errno of the failed call (ENOENT for a program not found); 0 for OutputTooLarge.
  int os_error() const { return m_os_error; }
  // "failed to start `npm`: No such file or directory (os error 2)".
  std::string display() const override;
  void write_debug(debug::Writer& w) const override;

private:
  Error(Kind kind, std::string program, std::string operation, int os_error, std::size_t limit)
      : m_kind(kind), m_program(std::move(program)), m_operation(std::move(operation)),
        m_os_error(os_error), m_limit(limit) {}
  Kind m_kind;
  std::string m_program;
  std::string m_operation;
  int m_os_error;
  std::size_t m_limit;
};

// Runs `program` with `args` and waits for it to end. A program without '/' is looked up in
// the PATH of the child's environment (the parent's PATH unless the options change it).
// Standard input is /dev/null; standard output and error are collected at the same time, so a
// child filling both pipes cannot deadlock. The child keeps no other descriptor of ours.
// Throws Error when the program cannot be found or started or its output cannot be read; an
// unsuccessful exit is no error.
Output run(std::string_view program, const std::vector<std::string>& args,
           const Options& options = {});

// "SIGKILL" for 9 and the other standard Linux signals; empty for any other number.
std::string_view signal_name(int signal);

} // namespace platform::process
