/*
 * Gathers the data for a report from the server and decides for each project whether action is
 * required. The entry function reads the configuration from the environment and hands it to a
 * collector, which lists the matching projects, fills in missing metrics, and then fetches each
 * project's components and vulnerabilities one request after another. Findings on the project or
 * on a component, or an outdated component if the options ask for it, raise the decision, and
 * nothing lowers it again. A failed call or a component without metrics ends the whole run with an
 * exception, so no partial result is returned. The link methods at the end build frontend
 * addresses from the collected data.
 */
#include "deptrack_report/collector.hpp"

#include "deptrack_client/apis/component_api.hpp"
#include "deptrack_client/apis/metrics_api.hpp"
#include "deptrack_client/apis/project_api.hpp"
#include "deptrack_client/apis/vulnerability_api.hpp"
#include "deptrack_report/config.hpp"
#include "deptrack_report/error.hpp"
#include "deptrack_report/paging.hpp"
#include "platform/debug/debug.hpp"
#include "platform/http/error.hpp"
#include "platform/log/log.hpp"

#include <fmt/format.h>

#include <memory>
#include <optional>

namespace deptrack_report {

namespace {

namespace apis = deptrack_client::apis;
namespace models = deptrack_client::models;
using platform::debug::quote;

constexpr std::string_view k_target = "deptrack_report";

// Runs one call and rethrows its failure as the collector's variant of that call.
template <class Failure, class Call> auto wrapped(Call call) {
  // Only the named failure type is converted; other exceptions pass through unchanged. The catch
  // takes a non-const reference so that the failure can be moved into the error, and its type
  // selects the constructor of that error.
  try {
    return call();
  } catch (Failure& e) {
    throw Error(std::move(e));
  }
}

// An absent counter reads as 0, so a project whose metrics lack a findings total is treated like
// one with no findings.
std::int32_t count(const std::optional<std::int32_t>& value) {
  return value.value_or(0);
}

// A template because project metrics and component metrics both go through it; it needs only the
// counters named here, each an optional 32-bit integer.
template <class Metrics> std::string counts_text(const Metrics& m) {
  return fmt::format(
      "Total: {}, Unaudited: {}, Suppressed: {}, Critical: {}, High: {}, Medium: {}, Low: {}, "
      "Unassigned: {}",
      count(m.findings_total),
      count(m.findings_unaudited),
      count(m.suppressed),
      count(m.critical),
      count(m.high),
      count(m.medium),
      count(m.low),
      count(m.unassigned));
}

// `None`, or `Some("text")`.
std::string optional_text(const std::optional<std::string>& value) {
  return value ? "Some(" + quote(*value) + ")" : "None";
}

// `n` blanks before every non-empty line; a CR before an LF is dropped, a final LF kept.
std::string indented(std::string_view text, std::size_t n) {
  // With n = 2, "a\r\n\nb" becomes "  a\n\n  b": the CR goes, the empty line gets no blanks, and
  // the last line gets no LF because it had none.
  std::string out;
  out.reserve(text.size() + n);
  std::size_t start = 0;
  while (true) {
    const std::size_t end = text.find('\n', start);
    std::string_view line = text.substr(start, end == std::string_view::npos ? end : end - start);
    // Only a CR directly before an LF is part of a line end; one at the end of an unterminated
    // last line is kept. Stripping comes before the emptiness test, so a line holding nothing but
    // a CR counts as empty.
    if (end != std::string_view::npos && !line.empty() && line.back() == '\r') {
      line.remove_suffix(1);
    }
    if (!line.empty()) {
      out.append(n, ' ');
      out.append(line);
    }
    // After a final LF the last round sees an empty line and adds nothing, so the text neither
    // gains trailing blanks nor a second LF. Empty input leaves here at once.
    if (end == std::string_view::npos) {
      break;
    }
    out.push_back('\n');
    start = end + 1;
  }
  return out;
}

void log_texts(const models::Vulnerability& vulnerability, std::size_t indent) {
  if (vulnerability.description) {
    FERRY_LOG_DEBUG(k_target, "{}", indented(*vulnerability.description, indent));
  }
  if (vulnerability.references) {
    FERRY_LOG_DEBUG(k_target, "{}", indented(*vulnerability.references, indent));
  }
}

// The state of one run: the options, the configuration and the client settings that every request
// shares.
class Collector {
public:
  Collector(const CollectorOptions& options, const DeptrackConfig& config,
            std::chrono::milliseconds timeout)
      : m_options(options), m_config(config),
        m_logged_frontend_url(platform::http::mask_url_password(config.deptrack_frontend_url)),
        m_configuration(client_configuration(config, timeout)) {}

  std::vector<ProjectEntry> run() {
    // The page loop calls the inner lambda with the page number and size as text. The fixed sort
    // gives the pages one order to be cut from; without it a project could appear on two pages or
    // on none. It also sets the order of the returned entries.
    auto projects = wrapped<GetProjectsFailure>([&] {
      return fetch_all_pages<models::ListProjectsResponseItem>(
          "projects", [&](std::string page_number, std::string page_size) {
            return apis::project_api::get_projects(m_configuration,
                                                   {.page_number = std::move(page_number),
                                                    .page_size = std::move(page_size),
                                                    .sort_name = "name",
                                                    .sort_order = "asc",
                                                    .name = m_options.deptrack_project_name,
                                                    .exclude_inactive = true,
                                                    .only_root = true});
          });
    });
    // No match is an error, not an empty result, so a successful run returns at least one entry.
    if (projects.empty()) {
      throw Error::project_not_found(m_options.deptrack_project_name);
    }
    // A list filtered by name carries no metrics on some servers: without them there would be
    // no project decision, counts line or table row.
    for (auto& project : projects) {
      // This loop finishes before the first project is collected, so a failing metrics request
      // ends the run before components are fetched.
      if (!project.metrics) {
        project.metrics = current_metrics(project);
      }
    }
    std::vector<ProjectEntry> results;
    results.reserve(projects.size());
    for (auto& project : projects) {
      results.push_back(collect(std::move(project)));
    }
    return results;
  }

private:
  // Null for a project that has none yet (an answer without a body) or that the server does not
  // know (404): it stays without metrics.
  std::unique_ptr<models::ProjectMetrics>
  current_metrics(const models::ListProjectsResponseItem& project) const {
    FERRY_LOG_DEBUG(k_target,
                    "Project {} {} carries no metrics, asking for its current metrics",
                    quote(project.name),
                    project.version.value_or("no version"));
    std::optional<models::ProjectMetrics> metrics;
    try {
      metrics =
          apis::metrics_api::get_project_current_metrics(m_configuration, project.uuid.to_string());
    } catch (GetProjectCurrentMetricsFailure& e) {
      // A failure may carry no response at all, so the pointer is tested before the status. Only
      // 404 falls through to the null return; the general wrapper would convert that case to an
      // error too, hence the separate catch.
      const auto* response = e.response();
      if (response == nullptr || response->status != 404) {
        throw Error(std::move(e));
      }
    }
    if (!metrics) {
      return nullptr;
    }
    return std::make_unique<models::ProjectMetrics>(*metrics);
  }

  ProjectEntry collect(models::ListProjectsResponseItem project) {
    // The decision starts low and is only ever raised, here by the project's own findings total
    // and later by its components. A total of 10 raises it at once; absent metrics leave the
    // decision to the components.
    ActionRequired action = ActionRequired::NoActionRequired;
    if (project.metrics && count(project.metrics->findings_total) > 0) {
      FERRY_LOG_DEBUG(k_target,
                      "Project has findings according to metrics, will return ActionRequired");
      action = ActionRequired::ActionRequired;
    }
    const std::string project_uuid = project.uuid.to_string();
    // Both filters are sent as false so that the server returns the full component list; whether a
    // component is outdated is tested locally afterwards.
    auto components = wrapped<GetAllComponentsFailure>([&] {
      return fetch_all_pages<models::Component>(
          "components", [&](std::string page_number, std::string page_size) {
            return apis::component_api::get_all_components(m_configuration,
                                                           project_uuid,
                                                           {.page_number = std::move(page_number),
                                                            .page_size = std::move(page_size),
                                                            .sort_name = "name",
                                                            .sort_order = "asc",
                                                            .only_outdated = false,
                                                            .only_direct = false});
          });
    });
    // Unlike the component list, this is a single call without paging.
    auto project_vulnerabilities = wrapped<GetVulnerabilitiesByProjectFailure>([&] {
      return apis::vulnerability_api::get_vulnerabilities_by_project(
          m_configuration, project_uuid, true);
    });
    // Logging has to come before the next statement, which moves the project and its
    // vulnerabilities away.
    log_project(project, project_vulnerabilities);

    DepTrackProjectData data{.project = std::move(project),
                             .project_vulnerabilities = std::move(project_vulnerabilities),
                             .components = {},
                             .deptrack_frontend_url = m_config.deptrack_frontend_url};
    data.components.reserve(components.size());
    for (auto& component : components) {
      // The order matters: the test and the vulnerability request both read the component, which
      // is moved into the result last. The vulnerabilities are fetched for each component, even
      // one with no findings, so the number of requests grows with the component list.
      if (component_wants_action(component)) {
        action = ActionRequired::ActionRequired;
      }
      auto vulnerabilities = component_vulnerabilities(component);
      data.components.emplace_back(std::move(component), std::move(vulnerabilities));
    }
    return {std::move(data), action};
  }

  void log_project(const models::ListProjectsResponseItem& project,
                   const std::vector<models::Vulnerability>& vulnerabilities) const {
    FERRY_LOG_DEBUG(k_target, "Project: {}", quote(project.name));
    FERRY_LOG_DEBUG(
        k_target, "DepTrack Link: {}/projects/{}", m_logged_frontend_url, project.uuid.to_string());
    if (project.version) {
      FERRY_LOG_DEBUG(k_target, "Version: {}", *project.version);
    }
    if (project.group) {
      FERRY_LOG_DEBUG(k_target, "Group: {}", *project.group);
    }
    if (project.tags) {
      for (const auto& tag : *project.tags) {
        FERRY_LOG_DEBUG(k_target, "Tag: {}", quote(tag.name));
      }
    }
    if (project.metrics) {
      FERRY_LOG_DEBUG(k_target, "{}", counts_text(*project.metrics));
    }
    for (const auto& vulnerability : vulnerabilities) {
      FERRY_LOG_DEBUG(k_target, "    Vulnerability: {}", quote(vulnerability.vuln_id));
      log_texts(vulnerability, 6);
    }
  }

  // The outdated test and the findings test, with their log lines; throws for a component
  // without metrics.
  bool component_wants_action(models::Component& component) const {
    bool wants = false;
    const std::optional<std::string>& used_version = component.version;
    std::optional<std::string> latest_version;
    if (component.repository_meta) {
      latest_version = component.repository_meta->latest_version;
    }
    // The versions are compared as text, not by order: 2.14.1 against a latest 2.23.1 is outdated,
    // and so is a used version newer than the latest one. A component without a used version
    // counts as outdated even if no latest version is known; one with a used version but no known
    // latest does not.
    const bool outdated = !used_version || (latest_version && *latest_version != *used_version);
    const std::string link = fmt::format(
        "    DepTrack Link: {}/components/{}", m_logged_frontend_url, component.uuid.to_string());
    if (outdated) {
      FERRY_LOG_DEBUG(k_target,
                      "  Component with outdated version Name: {} Used version: {} Latest "
                      "version: {}",
                      quote(component.name),
                      optional_text(used_version),
                      optional_text(latest_version));
      // Without this option an outdated component is logged but does not raise the decision.
      if (m_options.issue_for_outdated_only) {
        FERRY_LOG_DEBUG(k_target, "  Component has outdated version, will return ActionRequired");
        wants = true;
      }
      FERRY_LOG_DEBUG(k_target, "{}", link);
    }
    // This comes after the outdated test, so those log lines are written even for a component that
    // then ends the run. The throw leaves the component moved from, which is fine as the caller
    // does not touch it again.
    if (!component.metrics) {
      throw Error::component_missing_metrics(std::move(component));
    }
    if (count(component.metrics->findings_total) > 0) {
      FERRY_LOG_DEBUG(k_target, "Component has vulnerability, will return ActionRequired");
      wants = true;
      FERRY_LOG_DEBUG(k_target,
                      "  Component with vulnerabilities Name: {} Used version: {} Latest "
                      "version: {}",
                      quote(component.name),
                      optional_text(used_version),
                      optional_text(latest_version));
      FERRY_LOG_DEBUG(k_target, "{}", link);
      FERRY_LOG_DEBUG(k_target, "    {}", counts_text(*component.metrics));
    }
    return wants;
  }

  std::vector<models::Vulnerability>
  component_vulnerabilities(const models::Component& component) const {
    const std::string component_uuid = component.uuid.to_string();
    // Fetches every page before logging, so a failure midway logs none of this component's
    // vulnerabilities.
    auto vulnerabilities = wrapped<GetVulnerabilitiesByComponentFailure>([&] {
      return fetch_all_pages<models::Vulnerability>(
          "component vulnerabilities", [&](std::string page_number, std::string page_size) {
            return apis::vulnerability_api::get_vulnerabilities_by_component(
                m_configuration,
                component_uuid,
                {.page_number = std::move(page_number),
                 .page_size = std::move(page_size),
                 .suppressed = true});
          });
    });
    for (const auto& vulnerability : vulnerabilities) {
      FERRY_LOG_DEBUG(k_target, "    Vulnerability: {}", quote(vulnerability.vuln_id));
      FERRY_LOG_DEBUG(k_target,
                      "      DepTrack Link: {}/vulnerabilities/{}/{}",
                      m_logged_frontend_url,
                      vulnerability.source,
                      vulnerability.vuln_id);
      log_texts(vulnerability, 8);
    }
    return vulnerabilities;
  }

  // Both are references, so the options and the configuration must outlive the collector.
  const CollectorOptions& m_options;
  const DeptrackConfig& m_config;
  // The frontend URL of the log's links; the issue text's links keep it as configured.
  std::string m_logged_frontend_url;
  apis::configuration::Configuration m_configuration;
};

} // namespace

// The configured URL is joined as it stands, without trimming, so a trailing slash in it would
// show up as a double slash in the link.
std::string DepTrackProjectData::project_link() const {
  return fmt::format("{}/projects/{}", deptrack_frontend_url, project.uuid.to_string());
}

std::string DepTrackProjectData::component_link(const models::Uuid& component_uuid) const {
  return fmt::format("{}/components/{}", deptrack_frontend_url, component_uuid.to_string());
}

// For source NVD and id CVE-2021-44228 the path after the frontend URL is
// /vulnerabilities/NVD/CVE-2021-44228.
std::string DepTrackProjectData::vulnerability_link(std::string_view source,
                                                    std::string_view vuln_id) const {
  return fmt::format("{}/vulnerabilities/{}/{}", deptrack_frontend_url, source, vuln_id);
}

std::string DepTrackProjectData::tag_link(std::string_view tag) const {
  return fmt::format("{}/projects?tag={}", deptrack_frontend_url, tag);
}

std::vector<ProjectEntry> deptrack(const CollectorOptions& options,
                                   const platform::env::Environment& environment) {
  return deptrack(options, environment, k_request_timeout);
}

std::vector<ProjectEntry> deptrack(const CollectorOptions& options,
                                   const platform::env::Environment& environment,
                                   std::chrono::milliseconds request_timeout) {
  // Declared outside the try block because the collector keeps a reference to it; the collector is
  // a temporary that is gone before this object is destroyed. Only environment errors are
  // converted here, as the run converts its own.
  DeptrackConfig config;
  try {
    config = DeptrackConfig::from_env(environment);
  } catch (platform::env::Error& e) {
    throw Error(std::move(e));
  }
  FERRY_LOG_DEBUG(k_target, "{}", platform::debug::to_pretty_string(config));
  return Collector(options, config, request_timeout).run();
}

} // namespace deptrack_report
