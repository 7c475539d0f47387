#pragma once

#include "npm_reports/action.hpp"
#include "npm_reports/audit_fields.hpp"
#include "npm_reports/metadata.hpp"
#include "platform/json/json.hpp"
#include "platform/time/time.hpp"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

// The audit report of npm before 7.0.0: proposed actions and the advisories they resolve.
namespace npm_reports::audit {

// One version of a module and the module paths under which it was found.
struct Finding {
  std::string version;
  std::vector<ModulePath> paths;
  static constexpr auto json_record() {
    using T = Finding;
    return json::record("Finding",
                        json::field("version", &T::version),
                        json::field("paths", &T::paths).with<ModulePathTexts>());
  }
};

// One advisory; only `title`, `url` and `severity` reach the issue text.
struct Advisory {
  std::uint64_t id = 0;
  std::string title;
  std::vector<Finding> findings;
  std::optional<std::string> vulnerable_versions;
  std::optional<std::string> module_name;
  Severity severity = Severity::None;
  std::optional<std::string> github_advisory_id;
  std::optional<std::vector<std::string>> cves;
  std::string access;
  std::optional<std::string> patched_versions;
  std::string recommendation;
  std::optional<std::vector<std::string>> cwe;
  std::optional<std::string> found_by;
  std::optional<std::string> reported_by;
  platform::time::DateTime created;
  // The keys "updated" and "deleted" must be present; their values may be null.
  std::optional<platform::time::DateTime> updated;
  std::optional<platform::time::DateTime> deleted;
  std::optional<std::string> references;
  std::optional<std::string> npm_advisory_id;
  std::string overview;
  std::string url;
  static constexpr auto json_record() {
    using T = Advisory;
    return json::record(
        "Advisory",
        json::field("id", &T::id),
        json::field("title", &T::title),
        json::field("findings", &T::findings),
        json::optional("vulnerableVersions", &T::vulnerable_versions).named("vulnerable_versions"),
        json::optional("moduleName", &T::module_name).named("module_name"),
        json::field("severity", &T::severity),
        json::optional("githubAdvisoryId", &T::github_advisory_id).named("github_advisory_id"),
        json::optional("cves", &T::cves),
        json::field("access", &T::access),
        json::optional("patchedVersions", &T::patched_versions).named("patched_versions"),
        json::field("recommendation", &T::recommendation),
        json::optional("cwe", &T::cwe),
        json::optional("foundBy", &T::found_by).named("found_by"),
        json::optional("reportedBy", &T::reported_by).named("reported_by"),
        json::field("created", &T::created).with<Rfc3339>(),
        json::field("updated", &T::updated).with<OptionalRfc3339>(),
        json::field("deleted", &T::deleted).with<OptionalRfc3339>(),
        json::optional("references", &T::references),
        json::optional("npmAdvisoryId", &T::npm_advisory_id).named("npm_advisory_id"),
        json::field("overview", &T::overview),
        json::field("url", &T::url));
  }
};

// The whole format-1 report. `advisories` is keyed by the report's own key texts, in byte
// order ("10" before "9"); a key given twice keeps the later advisory.
struct NpmAuditDataV1 {
  std::optional<std::string> run_id;
  std::vector<Action> actions;
  std::map<std::string, Advisory> advisories;
  std::optional<std::vector<std::string>> muted;
  MetadataV1 metadata;
  static constexpr auto json_record() {
    using T = NpmAuditDataV1;
    return json::record("NpmAuditDataV1",
                        json::optional("runId", &T::run_id).named("run_id"),
                        json::field("actions", &T::actions),
                        json::field("advisories", &T::advisories),
                        json::optional("muted", &T::muted),
                        json::field("metadata", &T::metadata));
  }
};

} // namespace npm_reports::audit
