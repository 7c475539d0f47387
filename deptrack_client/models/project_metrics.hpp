/*
 * Holds the counters and scores of one project as plain values and ties each to its JSON key.
 * Every member is optional, so a metrics object may leave out any of them, and readers have to
 * choose what a missing number means. Nothing is computed here: totals and their parts are stored
 * side by side as they arrive. Project owns this record through a unique_ptr, so there are two
 * levels of absence, no metrics at all and a single missing value.
 */
#pragma once

#include "deptrack_client/models/reading.hpp"

#include <cstdint>
#include <optional>

namespace deptrack_client::models::project_metrics {

// The finding and policy counts of a project.
struct ProjectMetrics {
  // An optional 32-bit count, as are the other counters, with 2147483647 as its largest value. A
  // count of 0 is a present value, so test has_value() and not the number to find out whether it
  // was sent.
  std::optional<std::int32_t> components;
  std::optional<std::int32_t> critical;
  // This and the next two form a group: audited, total and unaudited. The struct does not make
  // them add up; a total of 10 beside 4 audited and 5 unaudited would be held as it is.
  std::optional<std::int32_t> findings_audited;
  std::optional<std::int32_t> findings_total;
  std::optional<std::int32_t> findings_unaudited;
  // Absent on a collection project that aggregates nothing.
  std::optional<std::int64_t> first_occurrence;
  std::optional<std::int32_t> high;
  // A double, unlike the counters around it, so avoid passing it through an integer.
  std::optional<double> inherited_risk_score;
  std::optional<std::int32_t> kev;
  // Independent of first_occurrence: either can be present without the other, so check both before
  // taking a difference. Both are 64-bit, and the record attaches no unit to them.
  std::optional<std::int64_t> last_occurrence;
  std::optional<std::int32_t> low;
  std::optional<std::int32_t> medium;
  std::optional<std::int32_t> policy_violations_audited;
  // The fail and info counts belong with policy_violations_warn further down; they stand apart
  // because the members are in alphabetical order.
  std::optional<std::int32_t> policy_violations_fail;
  std::optional<std::int32_t> policy_violations_info;
  // Starts the first of three groups with the same shape, audited, total and unaudited, for
  // license, operational and security.
  std::optional<std::int32_t> policy_violations_license_audited;
  std::optional<std::int32_t> policy_violations_license_total;
  std::optional<std::int32_t> policy_violations_license_unaudited;
  std::optional<std::int32_t> policy_violations_operational_audited;
  std::optional<std::int32_t> policy_violations_operational_total;
  std::optional<std::int32_t> policy_violations_operational_unaudited;
  std::optional<std::int32_t> policy_violations_security_audited;
  std::optional<std::int32_t> policy_violations_security_total;
  std::optional<std::int32_t> policy_violations_security_unaudited;
  // Stored as received and not summed from the three groups: with totals of 2, 3 and 1 for
  // license, operational and security, nothing here produces or demands a 6.
  std::optional<std::int32_t> policy_violations_total;
  std::optional<std::int32_t> policy_violations_unaudited;
  std::optional<std::int32_t> policy_violations_warn;
  std::optional<std::int32_t> suppressed;
  std::optional<std::int32_t> unassigned;
  std::optional<std::int32_t> vulnerabilities;
  std::optional<std::int32_t> vulnerable_components;

  // Most members share one type, so the compiler cannot notice a mix-up: binding
  // policyViolationsFail to policy_violations_info would still build and silently swap meanings.
  // Compare the key, the member pointer and the named() text whenever an entry is added or copied.
  static constexpr auto json_record() {
    return json::record(
        "ProjectMetrics",
        json::optional("components", &ProjectMetrics::components),
        json::optional("critical", &ProjectMetrics::critical),
        json::optional("findingsAudited", &ProjectMetrics::findings_audited)
            .named("findings_audited"),
        json::optional("findingsTotal", &ProjectMetrics::findings_total).named("findings_total"),
        json::optional("findingsUnaudited", &ProjectMetrics::findings_unaudited)
            .named("findings_unaudited"),
        json::optional("firstOccurrence", &ProjectMetrics::first_occurrence)
            .named("first_occurrence"),
        json::optional("high", &ProjectMetrics::high),
        json::optional("inheritedRiskScore", &ProjectMetrics::inherited_risk_score)
            .named("inherited_risk_score"),
        json::optional("kev", &ProjectMetrics::kev),
        json::optional("lastOccurrence", &ProjectMetrics::last_occurrence).named("last_occurrence"),
        json::optional("low", &ProjectMetrics::low),
        json::optional("medium", &ProjectMetrics::medium),
        json::optional("policyViolationsAudited", &ProjectMetrics::policy_violations_audited)
            .named("policy_violations_audited"),
        json::optional("policyViolationsFail", &ProjectMetrics::policy_violations_fail)
            .named("policy_violations_fail"),
        json::optional("policyViolationsInfo", &ProjectMetrics::policy_violations_info)
            .named("policy_violations_info"),
        json::optional("policyViolationsLicenseAudited",
                       &ProjectMetrics::policy_violations_license_audited)
            .named("policy_violations_license_audited"),
        json::optional("policyViolationsLicenseTotal",
                       &ProjectMetrics::policy_violations_license_total)
            .named("policy_violations_license_total"),
        json::optional("policyViolationsLicenseUnaudited",
                       &ProjectMetrics::policy_violations_license_unaudited)
            .named("policy_violations_license_unaudited"),
        json::optional("policyViolationsOperationalAudited",
                       &ProjectMetrics::policy_violations_operational_audited)
            .named("policy_violations_operational_audited"),
        json::optional("policyViolationsOperationalTotal",
                       &ProjectMetrics::policy_violations_operational_total)
            .named("policy_violations_operational_total"),
        json::optional("policyViolationsOperationalUnaudited",
                       &ProjectMetrics::policy_violations_operational_unaudited)
            .named("policy_violations_operational_unaudited"),
        json::optional("policyViolationsSecurityAudited",
                       &ProjectMetrics::policy_violations_security_audited)
            .named("policy_violations_security_audited"),
        json::optional("policyViolationsSecurityTotal",
                       &ProjectMetrics::policy_violations_security_total)
            .named("policy_violations_security_total"),
        json::optional("policyViolationsSecurityUnaudited",
                       &ProjectMetrics::policy_violations_security_unaudited)
            .named("policy_violations_security_unaudited"),
        json::optional("policyViolationsTotal", &ProjectMetrics::policy_violations_total)
            .named("policy_violations_total"),
        json::optional("policyViolationsUnaudited", &ProjectMetrics::policy_violations_unaudited)
            .named("policy_violations_unaudited"),
        json::optional("policyViolationsWarn", &ProjectMetrics::policy_violations_warn)
            .named("policy_violations_warn"),
        json::optional("suppressed", &ProjectMetrics::suppressed),
        json::optional("unassigned", &ProjectMetrics::unassigned),
        json::optional("vulnerabilities", &ProjectMetrics::vulnerabilities),
        json::optional("vulnerableComponents", &ProjectMetrics::vulnerable_components)
            .named("vulnerable_components"));
  }
};

} // namespace deptrack_client::models::project_metrics

namespace deptrack_client::models {
using project_metrics::ProjectMetrics;
} // namespace deptrack_client::models
