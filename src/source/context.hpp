#pragma once

#include "platform/env/environment.hpp"
#include "platform/time/time.hpp"
#include "redmine_client/api/redmine.hpp"
#include "src/options/redmine_options.hpp"
#include "src/source/resolved_target.hpp"

#include <memory>

// What a run hands its subcommand's source.
namespace ferrycat {

// The run's world, built once at start-up: the process environment completed by `.env`, and
// the clock. Every settings reader reads `environment`, never the process environment, so that
// a test builds its own context.
struct RunContext {
  platform::env::Environment environment;
  const platform::time::Clock& clock;
};

// One source run: the run's world, the Redmine options and target, and the Redmine handle for
// look-ups of its own (the issue loop does the writes).
struct SourceContext {
  const RunContext& run;
  const options::RedmineOptions& redmine_options;
  bool dry_run = false;
  const ResolvedTarget& target;
  const redmine_client::api::Redmine& redmine;
};

// Whatever a source needs kept alive until the issue loop has ended (a state lock, a cache the
// loop still uses); may be null.
using RunGuard = std::shared_ptr<void>;

} // namespace ferrycat
