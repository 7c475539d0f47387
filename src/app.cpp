#include "src/app.hpp"

#include "src/options/options.hpp"

#include "platform/env/dotenv.hpp"
#include "platform/error/error.hpp"
#include "platform/log/log.hpp"

#include <fmt/format.h>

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

int run_options(const options::Options& options) {
  FERRY_LOG_INFO(k_target, "Starting ferrycat {}", k_version);
  if (options.dry_run) {
    FERRY_LOG_INFO(k_target, "Now running in --dry-run mode, will not create or update any issues");
  }
  // Each source replaces this line when it lands; until then nothing pretends to work, and no
  // network access happens.
  fmt::print(stderr, "Error: the {} source is not built yet\n",
             options::subcommand_name(options.tool));
  return 1;
}

} // namespace

int run(std::span<const char* const> args) {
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
    return run_options(std::get<options::Options>(parsed));
  } catch (const platform::Error& error) {
    fmt::print(stderr, "Error: {}\n", error.debug());
    return 1;
  } catch (const std::exception& error) {
    fmt::print(stderr, "Error: {}\n", error.what());
    return 1;
  }
}

} // namespace ferrycat
