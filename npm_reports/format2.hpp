#pragma once

#include "npm_reports/metadata.hpp"
#include "platform/json/json.hpp"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

// The audit report of npm from 7.0.0 on: the vulnerable packages and what makes each one
// vulnerable. Causes and fixes take one of several shapes, told apart by the value alone.
namespace npm_reports::audit {

// The CVSS rating of an advisory.
struct Cvss {
  std::optional<double> score;
  std::optional<std::string> vector_string;
  static constexpr auto json_record() {
    using T = Cvss;
    return json::record("Cvss",
                        json::optional("score", &T::score),
                        json::optional("vectorString", &T::vector_string).named("vector_string"));
  }
};

// An advisory as the cause of a package's vulnerability.
struct VulnerabilityAdvisory {
  std::uint64_t source = 0;
  std::string name;
  std::string dependency;
  std::string title;
  std::string url;
  Severity severity = Severity::None;
  std::string range;
  std::optional<std::vector<std::string>> cwe;
  std::optional<Cvss> cvss;
  static constexpr auto json_record() {
    using T = VulnerabilityAdvisory;
    return json::record("VulnerabilityAdvisory",
                        json::field("source", &T::source),
                        json::field("name", &T::name),
                        json::field("dependency", &T::dependency),
                        json::field("title", &T::title),
                        json::field("url", &T::url),
                        json::field("severity", &T::severity),
                        json::field("range", &T::range),
                        json::optional("cwe", &T::cwe),
                        json::optional("cvss", &T::cvss))
        .expecting("struct variant Vulnerability::Full")
        .objects_only();
  }
};

// One element of "via": the name of a dependency with vulnerabilities of its own
// (`NameOnly`), or an advisory (`Full`).
struct Vulnerability : std::variant<std::string, VulnerabilityAdvisory> {
  using variant::variant;
  static constexpr auto json_untagged() {
    return json::untagged("Vulnerability", "NameOnly", "Full");
  }
};

// The package and version whose install fixes the vulnerability.
struct FixFull {
  std::string name;
  std::string version;
  bool is_sem_ver_major = false;
  static constexpr auto json_record() {
    using T = FixFull;
    return json::record(
               "FixFull",
               json::field("name", &T::name),
               json::field("version", &T::version),
               json::field("isSemVerMajor", &T::is_sem_ver_major).named("is_sem_ver_major"))
        .expecting("struct variant Fix::Full")
        .objects_only();
  }
};

// Only whether the fix is a major update.
struct FixSimple {
  bool is_sem_ver_major = false;
  static constexpr auto json_record() {
    using T = FixSimple;
    return json::record(
               "FixSimple",
               json::field("isSemVerMajor", &T::is_sem_ver_major).named("is_sem_ver_major"))
        .expecting("struct variant Fix::Simple")
        .objects_only();
  }
};

// "fixAvailable": a flag (`BoolOnly`), the fixing package (`Full`) or only whether the fix is
// a major update (`Simple`), tried in that order.
struct Fix : std::variant<bool, FixFull, FixSimple> {
  using variant::variant;
  static constexpr auto json_untagged() {
    return json::untagged("Fix", "BoolOnly", "Full", "Simple");
  }
};

// One entry of "vulnerabilities": a vulnerable package and its causes.
struct VulnerablePackage {
  std::string name;
  Severity severity = Severity::None;
  bool is_direct = false;
  std::vector<Vulnerability> via;
  std::vector<std::string> effects;
  std::string range;
  std::vector<std::string> nodes;
  Fix fix_available;
  static constexpr auto json_record() {
    using T = VulnerablePackage;
    return json::record("VulnerablePackage",
                        json::field("name", &T::name),
                        json::field("severity", &T::severity),
                        json::field("isDirect", &T::is_direct).named("is_direct"),
                        json::field("via", &T::via),
                        json::field("effects", &T::effects),
                        json::field("range", &T::range),
                        json::field("nodes", &T::nodes),
                        json::field("fixAvailable", &T::fix_available).named("fix_available"));
  }
};

// The whole format-2 report; `vulnerabilities` is ordered by package name in byte order.
struct NpmAuditDataV2 {
  std::optional<std::uint32_t> audit_report_version;
  std::map<std::string, VulnerablePackage> vulnerabilities;
  MetadataV2 metadata;
  static constexpr auto json_record() {
    using T = NpmAuditDataV2;
    return json::record("NpmAuditDataV2",
                        json::optional("auditReportVersion", &T::audit_report_version)
                            .named("audit_report_version"),
                        json::field("vulnerabilities", &T::vulnerabilities),
                        json::field("metadata", &T::metadata));
  }
};

} // namespace npm_reports::audit
