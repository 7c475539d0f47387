/*
 * Maps the metrics object of a component to a flat record of counts, one risk score and two
 * occurrence stamps. json_record pairs each JSON key with one member and does nothing more: no
 * total is computed or checked here. Members and rows follow the same alphabetical order, so a
 * member without its row is easy to spot when one is added.
 */
#pragma once

#include "deptrack_client/models/reading.hpp"

#include <cstdint>
#include <optional>

namespace deptrack_client::models::dependency_metrics {

// The finding and policy counts of a component.
struct DependencyMetrics {
  // An empty count means that no number was given, which a caller must keep apart from a count of
  // 0. The same holds for the other optional counts below.
  std::optional<std::int32_t> critical;
  // The three findings counts are stored independently. In the benchmark's sample they are 0
  // audited, 3 total and 3 unaudited, but nothing here enforces that the parts add up to the
  // total.
  std::optional<std::int32_t> findings_audited;
  std::optional<std::int32_t> findings_total;
  std::optional<std::int32_t> findings_unaudited;
  // A plain 64-bit integer with a default of 0, so 0 can't be told from an occurrence that was
  // never set. A value such as 1690000000000 is far above the 32-bit limit of 2147483647, so the
  // type can't be narrowed to that of the counts.
  std::int64_t first_occurrence = 0;
  std::optional<std::int32_t> high;
  // A double, as scores can have a fraction, such as 4.5.
  std::optional<double> inherited_risk_score;
  std::optional<std::int32_t> kev;
  // Follows the same rule as first_occurrence: 0 until something is stored, and 64 bits wide.
  std::int64_t last_occurrence = 0;
  std::optional<std::int32_t> low;
  std::optional<std::int32_t> medium;
  // Policy violations are broken down in two ways: by outcome (fail, info, warn) and by kind
  // (license, operational, security). Each kind has its own audited, total and unaudited counts,
  // next to the three that name no kind.
  std::optional<std::int32_t> policy_violations_audited;
  std::optional<std::int32_t> policy_violations_fail;
  std::optional<std::int32_t> policy_violations_info;
  std::optional<std::int32_t> policy_violations_license_audited;
  std::optional<std::int32_t> policy_violations_license_total;
  std::optional<std::int32_t> policy_violations_license_unaudited;
  std::optional<std::int32_t> policy_violations_operational_audited;
  std::optional<std::int32_t> policy_violations_operational_total;
  std::optional<std::int32_t> policy_violations_operational_unaudited;
  std::optional<std::int32_t> policy_violations_security_audited;
  std::optional<std::int32_t> policy_violations_security_total;
  std::optional<std::int32_t> policy_violations_security_unaudited;
  std::optional<std::int32_t> policy_violations_total;
  std::optional<std::int32_t> policy_violations_unaudited;
  std::optional<std::int32_t> policy_violations_warn;
  std::optional<std::int32_t> suppressed;
  std::optional<std::int32_t> unassigned;
  std::optional<std::int32_t> vulnerabilities;

  static constexpr auto json_record() {
    // named() gives the snake_case member name where the key is spelled differently; one-word keys
    // such as "critical" match their member and need none. firstOccurrence and lastOccurrence use
    // json::field because their members are plain integers, not optionals, so a change of member
    // type calls for a look at its row too.
    return json::record(
        "DependencyMetrics",
        json::optional("critical", &DependencyMetrics::critical),
        json::optional("findingsAudited", &DependencyMetrics::findings_audited)
            .named("findings_audited"),
        json::optional("findingsTotal", &DependencyMetrics::findings_total).named("findings_total"),
        json::optional("findingsUnaudited", &DependencyMetrics::findings_unaudited)
            .named("findings_unaudited"),
        json::field("firstOccurrence", &DependencyMetrics::first_occurrence)
            .named("first_occurrence"),
        json::optional("high", &DependencyMetrics::high),
        json::optional("inheritedRiskScore", &DependencyMetrics::inherited_risk_score)
            .named("inherited_risk_score"),
        json::optional("kev", &DependencyMetrics::kev),
        json::field("lastOccurrence", &DependencyMetrics::last_occurrence).named("last_occurrence"),
        json::optional("low", &DependencyMetrics::low),
        json::optional("medium", &DependencyMetrics::medium),
        json::optional("policyViolationsAudited", &DependencyMetrics::policy_violations_audited)
            .named("policy_violations_audited"),
        json::optional("policyViolationsFail", &DependencyMetrics::policy_violations_fail)
            .named("policy_violations_fail"),
        json::optional("policyViolationsInfo", &DependencyMetrics::policy_violations_info)
            .named("policy_violations_info"),
        json::optional("policyViolationsLicenseAudited",
                       &DependencyMetrics::policy_violations_license_audited)
            .named("policy_violations_license_audited"),
        json::optional("policyViolationsLicenseTotal",
                       &DependencyMetrics::policy_violations_license_total)
            .named("policy_violations_license_total"),
        json::optional("policyViolationsLicenseUnaudited",
                       &DependencyMetrics::policy_violations_license_unaudited)
            .named("policy_violations_license_unaudited"),
        json::optional("policyViolationsOperationalAudited",
                       &DependencyMetrics::policy_violations_operational_audited)
            .named("policy_violations_operational_audited"),
        json::optional("policyViolationsOperationalTotal",
                       &DependencyMetrics::policy_violations_operational_total)
            .named("policy_violations_operational_total"),
        json::optional("policyViolationsOperationalUnaudited",
                       &DependencyMetrics::policy_violations_operational_unaudited)
            .named("policy_violations_operational_unaudited"),
        json::optional("policyViolationsSecurityAudited",
                       &DependencyMetrics::policy_violations_security_audited)
            .named("policy_violations_security_audited"),
        json::optional("policyViolationsSecurityTotal",
                       &DependencyMetrics::policy_violations_security_total)
            .named("policy_violations_security_total"),
        json::optional("policyViolationsSecurityUnaudited",
                       &DependencyMetrics::policy_violations_security_unaudited)
            .named("policy_violations_security_unaudited"),
        json::optional("policyViolationsTotal", &DependencyMetrics::policy_violations_total)
            .named("policy_violations_total"),
        json::optional("policyViolationsUnaudited", &DependencyMetrics::policy_violations_unaudited)
            .named("policy_violations_unaudited"),
        json::optional("policyViolationsWarn", &DependencyMetrics::policy_violations_warn)
            .named("policy_violations_warn"),
        json::optional("suppressed", &DependencyMetrics::suppressed),
        json::optional("unassigned", &DependencyMetrics::unassigned),
        json::optional("vulnerabilities", &DependencyMetrics::vulnerabilities));
  }
};

} // namespace deptrack_client::models::dependency_metrics

namespace deptrack_client::models {
using dependency_metrics::DependencyMetrics;
} // namespace deptrack_client::models
