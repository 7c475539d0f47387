#include "src/app.hpp"

#include "platform/env/dotenv.hpp"
#include "platform/error/error.hpp"
#include "platform/http/client.hpp"
#include "platform/log/log.hpp"
#include "redmine_client/api/redmine.hpp"
#include "src/issue_loop.hpp"
#include "src/options/options.hpp"
#include "src/target.hpp"
#include "src/text_error.hpp"

#include <fmt/format.h>

#include <chrono>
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

redmine_client::api::Redmine redmine_from_env() {
  platform::http::ClientOptions client_options;
  client_options.timeout = std::chrono::seconds(30);
  return redmine_client::api::Redmine::from_env(platform::http::Client(client_options));
}

int run_options(const options::Options& options, const BranchLookup& branches) {
  FERRY_LOG_INFO(k_target, "Starting ferrycat {}", k_version);
  if (options.dry_run) {
    FERRY_LOG_INFO(k_target, "Now running in --dry-run mode, will not create or update any issues");
  }
  if (std::holds_alternative<options::tool::Zot>(options.tool)) {
    check_markup_format(options.redmine.markup_format);
  }
  // A subcommand whose source is not built fails here, before any network access.
  const std::optional<Branch> branch = branches(options.tool);
  if (!branch) {
    throw TextError(
        fmt::format("the {} source is not built yet", options::subcommand_name(options.tool)));
  }

  const redmine_client::api::Redmine redmine = redmine_from_env();
  const ResolvedTarget target = resolve_target(redmine, options.redmine);

  std::vector<PotentialIssue> potential_issues;
  (*branch)(options, target, potential_issues);

  // Refused writes were logged at ERROR as they happened; the status tells cron and CI.
  return run_issue_loop(redmine, potential_issues, options.dry_run) == redmine::WriteOutcome::Ok
             ? 0
             : 1;
}

} // namespace

int run(std::span<const char* const> args) {
  return run(args, branch_for);
}

int run(std::span<const char* const> args, const BranchLookup& branches) {
  try {
    load_dotenv();
    platform::log::init_from_env();
    const std::vector<std::string> words(args.begin() + (args.empty() ? 0 : 1), args.end());
    options::ParsedCommandLine parsed = options::parse_command_line(words);
    if (const auto* exit = std::get_if<platform::cli::Exit>(&parsed)) {
      std::fputs(exit->out.c_str(), stdout);
      std::fputs(exit->err.c_str(), stderr);
      return exit->status;
    }
    return run_options(std::get<options::Options>(parsed), branches);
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

} // namespace ferrycat
