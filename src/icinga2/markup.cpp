/*
 * Appends a description of an Icinga2 host or service to a string the caller owns, so text already
 * in it stays in front. Both entry points share two helpers: the host's link lines come first and
 * the state lines last, with a service's own links in between. The helpers write the labels and
 * URLs, while the markup functions render links and code blocks for the chosen format.
 */
#include "src/icinga2/markup.hpp"

#include "src/markup/markup.hpp"

#include <fmt/format.h>

namespace ferrycat::icinga2 {

namespace {

using icinga2_client::types::common::IcingaCheckable;
using icinga2_client::types::enums::IcingaServiceState;

std::string_view state_name(IcingaServiceState state) {
  // Without a default case, compilers that warn about unhandled enumerators can point here when
  // the enum gains a state.
  switch (state) {
  case IcingaServiceState::Ok:
    return "Ok";
  case IcingaServiceState::Warning:
    return "Warning";
  case IcingaServiceState::Critical:
    return "Critical";
  case IcingaServiceState::Unknown:
    return "Unknown";
  case IcingaServiceState::Unreachable:
    return "Unreachable";
  case IcingaServiceState::Pending:
    return "Pending";
  }
  // Only a value outside the named cases gets here; it reads like a checkable that has no result
  // yet.
  return "Pending";
}

void write_host_lines(std::string& text, markup::MarkupFormat format, std::string_view frontend_url,
                      std::string_view host) {
  fmt::format_to(
      std::back_inserter(text),
      "Host: {}\r\n",
      markup::link(format, host, fmt::format("{}/host/show?host={}", frontend_url, host)));
  fmt::format_to(std::back_inserter(text),
                 "Host check history: {}\r\n",
                 markup::link(format,
                              fmt::format("Check history for {}", host),
                              fmt::format("{}/host/history?host={}", frontend_url, host)));
}

// Without a last check result the object counts as pending with an empty output.
void write_state_lines(std::string& text, markup::MarkupFormat format,
                       const IcingaCheckable& checkable) {
  const auto& result = checkable.last_check_result;
  fmt::format_to(
      std::back_inserter(text), "State: {}\r\n", result ? state_name(result->state) : "Pending");
  fmt::format_to(std::back_inserter(text),
                 "Last check output:\r\n{}\r\n",
                 markup::code_block(format, std::nullopt, result ? result->output : ""));
}

} // namespace

void write_icinga_host_as_markup(std::string& text, markup::MarkupFormat format,
                                 std::string_view frontend_url, const HostResult& data) {
  // The display name, not the object name, is what the frontend's host links take.
  write_host_lines(text, format, frontend_url, data.attrs.display_name);
  write_state_lines(text, format, data.attrs.checkable);
}

void write_icinga_service_as_markup(std::string& text, markup::MarkupFormat format,
                                    std::string_view frontend_url, const ServiceResult& data) {
  const std::string& host = data.attrs.host_name.text;
  const std::string& display = data.attrs.display_name;
  // The full name is "host!service"; every leading "host!" goes.
  std::string_view service = data.name;
  // The "!" belongs to the mark, so host "web1" does not cut into "web10!http"; it also keeps the
  // mark non-empty, so each round shortens the view and the loop ends.
  const std::string host_mark = host + "!";
  // With host "web1", "web1!web1!http" becomes "http"; only the view moves, data.name is
  // unchanged.
  while (service.starts_with(host_mark)) {
    service.remove_prefix(host_mark.size());
  }
  write_host_lines(text, format, frontend_url, host);
  // The link shows the display name, but the URL carries the shortened object name.
  fmt::format_to(
      std::back_inserter(text),
      "Service: {}\r\n",
      markup::link(format,
                   display,
                   fmt::format("{}/service/show?host={}&service={}", frontend_url, host, service)));
  fmt::format_to(
      std::back_inserter(text),
      "Service check history: {}\r\n",
      markup::link(
          format,
          fmt::format("Check history for {}", display),
          fmt::format("{}/service/history?host={}&service={}", frontend_url, host, service)));
  write_state_lines(text, format, data.attrs.checkable);
}

} // namespace ferrycat::icinga2
