/*
 * Runs a program without a shell and collects its standard output, standard error and exit status.
 * The parent first checks the input, builds the environment and arguments and finds the
 * executable, then spawns the child with both outputs on pipes. A poll loop empties the pipes
 * together until both reach end of stream or the deadline passes, and after that the child is
 * reaped. Small owner classes release descriptors, spawn settings and the process, also when an
 * exception is thrown. System errors and an exceeded output limit are thrown as Error, while a
 * time-out is only flagged in the result.
 */
#include "platform/process/process.hpp"

#include <fmt/format.h>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>

// POSIX leaves declaring it to the program.
extern char** environ; // NOLINT(readability-redundant-declaration)

namespace platform::process {

namespace {

// Used when the child's environment has no PATH at all. A PATH that is set but empty is searched
// as the current directory instead.
constexpr std::string_view k_default_path = "/usr/local/bin:/usr/bin:/bin";

// Owns one file descriptor.
class Fd {
public:
  Fd() = default;
  explicit Fd(int fd) : m_fd(fd) {}
  // With two owners the second close could hit an unrelated descriptor that has since received the
  // same number.
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() { reset(); }
  int get() const { return m_fd; }
  bool open() const { return m_fd >= 0; }
  void reset() {
    if (m_fd >= 0) {
      ::close(m_fd);
      // Makes a second reset, or the destructor after a reset, do nothing.
      m_fd = -1;
    }
  }
  // For filling an empty Fd; a descriptor already held would be overwritten without being closed.
  int* out() { return &m_fd; }

private:
  int m_fd = -1;
};

// The ends close independently, which lets run drop the write end and keep reading.
struct Pipe {
  Fd read;
  Fd write;
};

// A started child that is killed and reaped if the run ends early (an exception, a time-out),
// so no zombie or runaway process outlives the call.
class Child {
public:
  // `own_group` must say whether the child was really spawned as a group leader, because kill_all
  // derives its target from it.
  Child(pid_t pid, bool own_group) : m_pid(pid), m_own_group(own_group) {}
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  ~Child() {
    // Once reaped, the pid may be given to another process and must not be signalled.
    if (!m_reaped) {
      kill_all();
      int status = 0;
      while (::waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
      }
    }
  }
  // A negative pid addresses the whole process group with that id. Must be called before wait has
  // reaped the child.
  void kill_all() const { ::kill(m_own_group ? -m_pid : m_pid, SIGKILL); }
  // Waits for the end; throws Error on a failing waitpid.
  ExitStatus wait(const std::string& program) {
    int status = 0;
    while (::waitpid(m_pid, &status, 0) < 0) {
      if (errno != EINTR) {
        // Saved at once, before another call can change errno.
        const int error = errno;
        m_reaped = true; // nothing left that we could reap
        throw Error::os(program, "wait for", error);
      }
    }
    m_reaped = true;
    return ExitStatus::from_wait_status(status);
  }

private:
  pid_t m_pid;
  bool m_own_group;
  bool m_reaped = false;
};

// Applied in the order inherited, removed, set, so a name in both `remove` and `set` ends up set.
// With `clear`, only the entries of `set` remain.
std::map<std::string, std::string> child_environment(const Environment& env) {
  std::map<std::string, std::string> result;
  if (!env.clear) {
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
      const std::string_view text(*entry);
      const auto eq = text.find('=');
      // Entries without '=' or with an empty name cannot be stored as a pair and are not passed
      // on.
      if (eq == std::string_view::npos || eq == 0) {
        continue;
      }
      // The first entry of a name is the one getenv sees.
      result.emplace(std::string(text.substr(0, eq)), std::string(text.substr(eq + 1)));
    }
    for (const auto& name : env.remove) {
      result.erase(name);
    }
  }
  for (const auto& [name, value] : env.set) {
    result[name] = value;
  }
  return result;
}

bool has_nul(std::string_view text) {
  return text.find('\0') != std::string_view::npos;
}

// `exists` is only ever set to true, so it adds up over several candidates. Directories are
// refused although they often carry the execute bit.
bool is_executable_file(const std::string& path, bool& exists) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
    return false;
  }
  exists = true;
  return ::access(path.c_str(), X_OK) == 0;
}

// The file to execute: `program` itself when it names a path, else the first executable
// match in `path_list`, like the shell's lookup but without running anything.
std::string resolve_program(const std::string& program, std::string_view path_list) {
  if (program.empty()) {
    throw Error::os(program, "start", ENOENT);
  }
  if (program.find('/') != std::string::npos) {
    // Not checked here; a missing file shows up as an error of the spawn itself.
    return program;
  }
  bool any_exists = false;
  std::size_t start = 0;
  // The `<=` admits an empty last entry: for "/bin:" the second round starts at 5, the length of
  // the list, and an empty entry stands for the current directory.
  while (start <= path_list.size()) {
    auto end = path_list.find(':', start);
    if (end == std::string_view::npos) {
      end = path_list.size();
    }
    const std::string_view entry = path_list.substr(start, end - start);
    std::string candidate = fmt::format("{}/{}", entry.empty() ? "." : entry, program);
    if (is_executable_file(candidate, any_exists)) {
      return candidate;
    }
    start = end + 1;
  }
  // Tells a file that was found but is not executable apart from one that was not found.
  throw Error::os(program, "start", any_exists ? EACCES : ENOENT);
}

// Ties the spawn objects to a scope, so the checks in run may throw at any step without leaking
// them. They must not be copied, since each is destroyed exactly once.
class SpawnSetup {
public:
  SpawnSetup() {
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attr);
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;
  ~SpawnSetup() {
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
  }
  posix_spawn_file_actions_t actions{};
  posix_spawnattr_t attr{};
};

// Reads what is available now; returns false at end of stream.
bool drain(int fd, std::string& into, const std::string& program,
           const std::optional<std::size_t>& limit) {
  std::array<char, 65536> buffer{};
  // Reads until the pipe is empty, so `fd` must be non-blocking; otherwise the last read would
  // wait for more data.
  while (true) {
    const ssize_t n = ::read(fd, buffer.data(), buffer.size());
    if (n > 0) {
      const auto count = static_cast<std::size_t>(n);
      // Tested before appending, so `into` never exceeds the limit, while reaching it exactly is
      // allowed: with a limit of 10 and 8 bytes held, 2 more pass and 3 throw. The limit applies
      // to each stream separately.
      if (limit && into.size() + count > *limit) {
        throw Error::output_too_large(program, *limit);
      }
      into.append(buffer.data(), count);
      continue;
    }
    if (n == 0) {
      return false;
    }
    if (errno == EINTR) {
      continue;
    }
    if (errno == EAGAIN || errno == EWOULDBLOCK) {
      return true;
    }
    throw Error::os(program, "collect the output of", errno);
  }
}

} // namespace

ExitStatus ExitStatus::from_wait_status(int status) {
  // Must be asked first, as WEXITSTATUS is meaningful only for a child that exited by itself.
  if (WIFSIGNALED(status)) {
    return signaled(WTERMSIG(status), WCOREDUMP(status) != 0);
  }
  return exited(WEXITSTATUS(status));
}

std::string ExitStatus::display() const {
  if (m_signal) {
    const std::string_view name = signal_name(*m_signal);
    // Signal 9 reads "signal: 9 (SIGKILL)"; one without a table entry, such as 34, reads "signal:
    // 34".
    std::string text = name.empty() ? fmt::format("signal: {}", *m_signal)
                                    : fmt::format("signal: {} ({})", *m_signal, name);
    if (m_core_dumped) {
      text += " (core dumped)";
    }
    return text;
  }
  return fmt::format("exit status: {}", m_code.value_or(0));
}

void ExitStatus::write_debug(debug::Writer& w) const {
  const std::string text = display();
  w.tuple("ExitStatus").field(debug::Verbatim{text}).finish();
}

// `operation` is a verb phrase that display puts before the program name, as in "failed to start
// `ls`: No such file or directory (os error 2)".
Error Error::os(std::string program, std::string operation, int os_error) {
  return Error(Kind::Io, std::move(program), std::move(operation), os_error, 0);
}

Error Error::output_too_large(std::string program, std::size_t limit) {
  return Error(Kind::OutputTooLarge, std::move(program), "collect the output of", 0, limit);
}

std::string Error::display() const {
  if (m_kind == Kind::OutputTooLarge) {
    return fmt::format("output of `{}` exceeded the limit of {} bytes", m_program, m_limit);
  }
  return fmt::format("failed to {} `{}`: {} (os error {})",
                     m_operation,
                     m_program,
                     std::strerror(m_os_error),
                     m_os_error);
}

void Error::write_debug(debug::Writer& w) const {
  if (m_kind == Kind::OutputTooLarge) {
    w.record("OutputTooLarge").field("program", m_program).field("limit", m_limit).finish();
    return;
  }
  w.record("Io")
      .field("operation", m_operation)
      .field("program", m_program)
      .field("code", m_os_error)
      .field("message", std::string(std::strerror(m_os_error)))
      .finish();
}

std::string_view signal_name(int signal) {
  // Indexed by signal number in the common Linux numbering. Slot 0 is a filler, and numbers from
  // 32 up yield an empty name.
  static constexpr std::array<std::string_view, 32> k_names = {
      "",          "SIGHUP",  "SIGINT",    "SIGQUIT", "SIGILL",   "SIGTRAP", "SIGABRT", "SIGBUS",
      "SIGFPE",    "SIGKILL", "SIGUSR1",   "SIGSEGV", "SIGUSR2",  "SIGPIPE", "SIGALRM", "SIGTERM",
      "SIGSTKFLT", "SIGCHLD", "SIGCONT",   "SIGSTOP", "SIGTSTP",  "SIGTTIN", "SIGTTOU", "SIGURG",
      "SIGXCPU",   "SIGXFSZ", "SIGVTALRM", "SIGPROF", "SIGWINCH", "SIGIO",   "SIGPWR",  "SIGSYS"};
  if (signal <= 0 || static_cast<std::size_t>(signal) >= k_names.size()) {
    return {};
  }
  return k_names[static_cast<std::size_t>(signal)];
}

// Blocks until the child has ended. Without a time-out it also waits for any descendant that still
// holds one of the output pipes open.
Output run(std::string_view program_view, const std::vector<std::string>& args,
           const Options& options) {
  const std::string program(program_view);
  // A NUL would silently cut an argument or variable short in the child.
  bool bad_input =
      has_nul(program) || (options.working_directory && has_nul(*options.working_directory));
  for (const auto& arg : args) {
    bad_input = bad_input || has_nul(arg);
  }
  for (const auto& [name, value] : options.environment.set) {
    // The child splits an entry at its first '=', so a name "A=B" with value "C" would arrive as A
    // with the value "B=C".
    bad_input = bad_input || name.empty() || has_nul(name) || name.find('=') != std::string::npos ||
                has_nul(value);
  }
  if (bad_input) {
    throw Error::os(program, "start", EINVAL);
  }

  // Everything the child needs is prepared here, before it exists.
  const auto env = child_environment(options.environment);
  // The lookup uses the child's PATH, so changes made through the options also decide which
  // program is found.
  const auto path_entry = env.find("PATH");
  const std::string executable = resolve_program(
      program, path_entry != env.end() ? std::string_view(path_entry->second) : k_default_path);

  std::vector<std::string> env_texts;
  env_texts.reserve(env.size());
  for (const auto& [name, value] : env) {
    env_texts.push_back(fmt::format("{}={}", name, value));
  }
  // Holds pointers into env_texts, which must stay alive and unchanged until posix_spawn returns.
  // The same goes for argv and argv_texts.
  std::vector<char*> envp;
  envp.reserve(env_texts.size() + 1);
  for (auto& text : env_texts) {
    envp.push_back(text.data());
  }
  envp.push_back(nullptr);
  std::vector<std::string> argv_texts;
  argv_texts.reserve(args.size() + 1);
  // The child sees the name as the caller gave it, not the resolved path.
  argv_texts.push_back(program);
  argv_texts.insert(argv_texts.end(), args.begin(), args.end());
  std::vector<char*> argv;
  argv.reserve(argv_texts.size() + 1);
  for (auto& text : argv_texts) {
    argv.push_back(text.data());
  }
  argv.push_back(nullptr);

  std::array<Pipe, 2> pipes; // standard output, standard error
  for (auto& p : pipes) {
    std::array<int, 2> fds{};
    // Close-on-exec keeps the ends out of processes that other threads start meanwhile; an
    // inherited write end would hold back the end of stream.
    if (::pipe2(fds.data(), O_CLOEXEC) != 0) {
      throw Error::os(program, "start", errno);
    }
    *p.read.out() = fds[0];
    *p.write.out() = fds[1];
    // A blocking read end could stall on one stream while the child waits on the other.
    ::fcntl(p.read.get(), F_SETFL, ::fcntl(p.read.get(), F_GETFL) | O_NONBLOCK);
  }

  SpawnSetup setup;
  // The posix_spawn functions return the error number instead of setting errno.
  auto check = [&program](int rc) {
    if (rc != 0) {
      throw Error::os(program, "start", rc);
    }
  };
  if (options.working_directory) {
    check(posix_spawn_file_actions_addchdir_np(&setup.actions, options.working_directory->c_str()));
  }
  // Reading standard input gives end of file at once, so the child cannot wait for or consume the
  // parent's input.
  check(posix_spawn_file_actions_addopen(&setup.actions, 0, "/dev/null", O_RDONLY, 0));
  // The duplicates at 1 and 2 do not carry the close-on-exec flag and so survive the exec.
  check(posix_spawn_file_actions_adddup2(&setup.actions, pipes[0].write.get(), 1));
  check(posix_spawn_file_actions_adddup2(&setup.actions, pipes[1].write.get(), 2));
  // Must come last: file actions run in the order added, and this one closes the pipe descriptors
  // that the two dup2 actions copy from.
  check(posix_spawn_file_actions_addclosefrom_np(&setup.actions, 3));

  sigset_t empty_mask;
  // A blocked-signal mask is inherited across exec; an empty one lets signals reach the child
  // whatever this thread blocks.
  sigemptyset(&empty_mask);
  sigset_t defaults;
  sigemptyset(&defaults);
  // Signals the parent ignores stay ignored across exec; a tool expects the defaults.
  for (int sig : {SIGPIPE, SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGCHLD, SIGXFSZ}) {
    sigaddset(&defaults, sig);
  }
  short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
  const bool own_group = options.timeout.has_value();
  if (own_group) {
    // Its own process group, so a time-out also ends whatever the child started.
    flags = static_cast<short>(flags | POSIX_SPAWN_SETPGROUP);
    // Zero makes the group id equal to the child's pid, which kill_all relies on.
    check(posix_spawnattr_setpgroup(&setup.attr, 0));
  }
  // The attributes take effect only when their flags are set here.
  check(posix_spawnattr_setflags(&setup.attr, flags));
  check(posix_spawnattr_setsigmask(&setup.attr, &empty_mask));
  check(posix_spawnattr_setsigdefault(&setup.attr, &defaults));

  pid_t pid = 0;
  if (const int rc = posix_spawn(
          &pid, executable.c_str(), &setup.actions, &setup.attr, argv.data(), envp.data());
      rc != 0) {
    // The child's chdir fails with the same codes as the exec; say which one it was.
    struct stat st {};
    if (options.working_directory &&
        (::stat(options.working_directory->c_str(), &st) != 0 || !S_ISDIR(st.st_mode))) {
      // The code reported is the one from the spawn, not from the stat above.
      throw Error::os(
          program,
          fmt::format("enter the working directory `{}` for", *options.working_directory),
          rc);
    }
    throw Error::os(program, "start", rc);
  }
  Child child(pid, own_group);
  for (auto& p : pipes) {
    // While the parent holds a write end, the matching read end cannot reach end of stream and the
    // loop below would not finish.
    p.write.reset();
  }

  Output output;
  std::array<std::string*, 2> sinks = {&output.out, &output.err};
  // The steady clock is not affected by changes to the system time.
  const auto deadline = options.timeout
                            ? std::optional(std::chrono::steady_clock::now() + *options.timeout)
                            : std::nullopt;
  try {
    while (pipes[0].read.open() || pipes[1].read.open()) {
      // Only open pipes are polled, packed to the front. `which` maps back: once standard output
      // has ended, count is 1 and which[0] is 1.
      std::array<pollfd, 2> polls{};
      nfds_t count = 0;
      std::array<std::size_t, 2> which{};
      for (std::size_t i = 0; i < pipes.size(); ++i) {
        if (pipes[i].read.open()) {
          polls[count] = pollfd{pipes[i].read.get(), POLLIN, 0};
          which[count] = i;
          ++count;
        }
      }
      int wait_ms = -1;
      if (deadline) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            *deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
          output.timed_out = true;
          break;
        }
        // The cast above rounds down, so one millisecond is added to avoid waking just before the
        // deadline. The cap of a minute keeps the value within int; a longer wait simply goes
        // round the loop again.
        wait_ms =
            static_cast<int>(std::min<std::chrono::milliseconds::rep>(left.count() + 1, 60'000));
      }
      const int ready = ::poll(polls.data(), count, wait_ms);
      if (ready < 0) {
        if (errno == EINTR) {
          // Starts over, so the remaining time is computed afresh.
          continue;
        }
        throw Error::os(program, "collect the output of", errno);
      }
      for (nfds_t k = 0; k < count; ++k) {
        // Any event leads to a read, not just POLLIN: a pipe closed without new data reports
        // POLLHUP, and only the read confirms the end.
        if (polls[k].revents == 0) {
          continue;
        }
        const std::size_t i = which[k];
        if (!drain(pipes[i].read.get(), *sinks[i], program, options.max_output_bytes)) {
          pipes[i].read.reset();
        }
      }
    }
    if (output.timed_out) {
      // Killed before draining, so the child does not go on writing while its remaining output is
      // read.
      child.kill_all();
      // Keep what was already written; it tells where the child hung.
      for (std::size_t i = 0; i < pipes.size(); ++i) {
        if (pipes[i].read.open()) {
          drain(pipes[i].read.get(), *sinks[i], program, options.max_output_bytes);
          pipes[i].read.reset();
        }
      }
    }
  } catch (const Error&) {
    // ~Child reaps the process during unwinding; exceptions of other types also rely on it for the
    // kill.
    child.kill_all();
    throw;
  }
  // End of stream does not prove that the child has exited, so this may still block. After a
  // time-out the status normally shows SIGKILL.
  output.status = child.wait(program);
  return output;
}

} // namespace platform::process
