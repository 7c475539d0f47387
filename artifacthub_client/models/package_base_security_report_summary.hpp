/*
 * Reads counts per severity as doubles, each optional, so {} gives a summary with no counts at
 * all.
 */
#pragma once

#include "artifacthub_client/models/reading.hpp"

#include <optional>

namespace artifacthub_client::models::package_base_security_report_summary {

// Findings of the security report per severity.
struct PackageBaseSecurityReportSummary {
  // An integer in the JSON is accepted too: {"critical":3} stores 3.0 here and leaves the other
  // four members empty. Empty means that the key was missing or null, which is not the same as a
  // count of 0.
  std::optional<double> critical;
  std::optional<double> high;
  std::optional<double> low;
  std::optional<double> medium;
  std::optional<double> unknown;

  static constexpr auto json_record() {
    return json::record("PackageBaseSecurityReportSummary",
                        json::optional("critical", &PackageBaseSecurityReportSummary::critical),
                        json::optional("high", &PackageBaseSecurityReportSummary::high),
                        json::optional("low", &PackageBaseSecurityReportSummary::low),
                        json::optional("medium", &PackageBaseSecurityReportSummary::medium),
                        json::optional("unknown", &PackageBaseSecurityReportSummary::unknown));
  }
};

} // namespace artifacthub_client::models::package_base_security_report_summary

namespace artifacthub_client::models {
using package_base_security_report_summary::PackageBaseSecurityReportSummary;
} // namespace artifacthub_client::models
