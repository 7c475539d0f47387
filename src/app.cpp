#include "src/app.hpp"

#include "platform/env/dotenv.hpp"
#include "platform/error/error.hpp"
#include "platform/http/client.hpp"
#include "platform/log/log.hpp"
#include "redmine_client/api/redmine.hpp"
#include "src/command_line.hpp"
#include "src/dispatch.hpp"
#include "src/issue_loop.hpp"
#include "src/source/text_error.hpp"
#include "src/target.hpp"

#include <fmt/format.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace ferrycat {

namespace {

constexpr std::string_view k_target = "ferrycat";

// The `.env` file completes the environment; without a working directory there is none to find.
void load_dotenv() {
  std::error_code ec;
  const std::filesystem::path working_dir = std::filesystem::current_path(ec);
  if (!ec) {
    platform::env::load_dotenv(working_dir);
  }
}

redmine_client::api::Redmine redmine_from(const platform::env::Environment& environment) {
  platform::http::ClientOptions client_options;
  client_options.timeout = std::chrono::seconds(30);
  return redmine_client::api::Redmine::from_env(platform::http::Client(client_options),
                                                environment);
}

int run_options(const Options& options, const RunContext& context, const Dispatch& dispatch) {
  FERRY_LOG_INFO(k_target, "Starting ferrycat {}", k_version);
  if (options.dry_run) {
    FERRY_LOG_INFO(k_target, "Now running in --dry-run mode, will not create or update any issues");
  }
  // Checks and a subcommand whose source is not built fail here, before any network access.
  check_subcommand(options.tool, options.redmine);

  const redmine_client::api::Redmine redmine = redmine_from(context.environment);
  const ResolvedTarget target = resolve_target(redmine, options.redmine);

  std::vector<PotentialIssue> potential_issues;
  const SourceContext source{.run = context,
                             .redmine_options = options.redmine,
                             .dry_run = options.dry_run,
                             .target = target,
                             .redmine = redmine};
  // Kept until the loop has ended: the source may hold a lock or a cache the loop still uses.
  const RunGuard guard = dispatch(options.tool, source, potential_issues);

  // Refused writes were logged at ERROR as they happened; the status tells cron and CI.
  return run_issue_loop(redmine, potential_issues, options.dry_run) == redmine::WriteOutcome::Ok
             ? 0
             : 1;
}

// The error exit: "Error: " and the debug form on standard error, status 1.
template <class Body> int guarded(const Body& body) {
  try {
    return body();
  } catch (const DirectExit& exit) {
    return exit.status;
  } catch (const platform::Error& error) {
    fmt::print(stderr, "Error: {}\n", error.debug());
    return 1;
  } catch (const std::exception& error) {
    fmt::print(stderr, "Error: {}\n", error.what());
    return 1;
  }
}

int run_in(std::span<const char* const> args, const RunContext& context, const Dispatch& dispatch) {
  const std::vector<std::string> words(args.begin() + (args.empty() ? 0 : 1), args.end());
  ParsedCommandLine parsed = parse_command_line(words);
  if (const auto* exit = std::get_if<platform::cli::Exit>(&parsed)) {
    std::fputs(exit->out.c_str(), stdout);
    std::fputs(exit->err.c_str(), stderr);
    return exit->status;
  }
  return run_options(std::get<Options>(parsed), context, dispatch);
}

} // namespace

int run(std::span<const char* const> args) {
  // Past a file-size limit a write fails with EFBIG and the run reports it, instead of being
  // killed silently; child processes get the default disposition back (platform/process).
  std::signal(SIGXFSZ, SIG_IGN);
  return guarded([&] {
    load_dotenv();
    platform::log::init_from_env("FERRYCAT_LOG");
    const RunContext context{.environment = platform::env::Environment::from_process(),
                             .clock = platform::time::system_clock()};
    return run_in(args, context, run_subcommand);
  });
}

int run(std::span<const char* const> args, const RunContext& context, const Dispatch& dispatch) {
  return guarded([&] { return run_in(args, context, dispatch); });
}

} // namespace ferrycat
