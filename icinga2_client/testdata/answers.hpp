/*
 * Builds JSON answers in two stages: an attribute object first, then the envelope around it,
 * dumped to text. The shared attributes are the base, and the host and service variants copy them
 * and add or overwrite keys. A caller can edit or erase an attribute between the stages and so get
 * an answer that differs from the normal one in a single place. Each call builds a fresh value, so
 * such edits do not leak into another test.
 */
#pragma once

#include <nlohmann/json.hpp>

#include <string>

// Answers as Icinga2 2.13 sends them, for the readers' and the exchange's tests.
namespace ferry_test::icinga2 {

// The attributes that hosts and services share (all checkable keys, custom variables and the
// configuration object's keys).
inline nlohmann::json checkable_attrs() {
  // Nested braces become an object only when each element is a pair that starts with a string;
  // other lists become arrays. So {"web01"} under "templates" is a one-element array, and
  // "performance_data" is an array of one text and one object. Absent values take three forms
  // here, matching the readers: null ("check_timeout"), an empty string ("check_period") and 0
  // ("acknowledgement_expiry").
  return {
      {"__name", "web01"},
      {"acknowledgement", 0},
      {"acknowledgement_expiry", 0},
      {"acknowledgement_last_change", 0},
      {"action_url", ""},
      {"active", true},
      {"check_attempt", 1},
      {"check_command", "dummy"},
      {"check_interval", 60},
      {"check_period", ""},
      {"check_timeout", nullptr},
      {"command_endpoint", ""},
      {"display_name", "web01"},
      {"downtime_depth", 0},
      {"enable_active_checks", true},
      {"enable_event_handler", true},
      {"enable_flapping", false},
      {"enable_notifications", true},
      {"enable_passive_checks", true},
      {"enable_perfdata", true},
      {"event_command", ""},
      {"executions", nullptr},
      {"flapping", false},
      {"flapping_current", 0.0},
      {"flapping_ignore_states", nullptr},
      {"flapping_last_change", 0},
      {"flapping_threshold", 0},
      {"flapping_threshold_high", 30.0},
      {"flapping_threshold_low", 25.0},
      {"force_next_check", false},
      {"force_next_notification", false},
      {"groups", nlohmann::json::array()},
      {"ha_mode", 0},
      {"handled", false},
      {"icon_image", ""},
      {"icon_image_alt", ""},
      {"last_check", 1766780000.123456},
      {"last_check_result",
       {
           {"active", true},
           {"check_source", "localhost"},
           {"command", {"/bin/true"}},
           {"execution_end", 1766780000.1},
           {"execution_start", 1766780000.0},
           {"exit_status", 2},
           {"output", "CRITICAL - disk full\nsecond line"},
           {"performance_data",
            {"disk=95%;80;90",
             {{"type", "PerfdataValue"},
              {"counter", false},
              {"value", 3},
              {"crit", nullptr},
              {"warn", 1.5},
              {"label", "load"},
              {"min", nullptr},
              {"max", nullptr},
              {"unit", ""}}}},
           {"previous_hard_state", 0},
           {"schedule_end", 1766780000.2},
           {"schedule_start", 1766779999.9},
           {"scheduling_source", "localhost"},
           {"state", 2},
           {"ttl", 0},
           {"type", "CheckResult"},
           {"vars_after", {{"attempt", 1}, {"reachable", true}, {"state", 2}, {"state_type", 1}}},
           {"vars_before", nullptr},
       }},
      {"last_hard_state_change", 1766770000},
      {"last_reachable", true},
      {"last_state_change", 1766770000},
      {"last_state_type", 1},
      {"last_state_unreachable", 0},
      {"max_check_attempts", 1},
      {"name", "web01"},
      {"next_check", 1766780060.5},
      {"next_update", 1766780120.5},
      {"notes", ""},
      {"notes_url", ""},
      {"original_attributes", nullptr},
      {"package", "_etc"},
      {"paused", false},
      {"previous_state_change", 1766770000},
      {"problem", true},
      {"retry_interval", 30},
      {"severity", 160},
      {"source_location",
       {{"first_column", 1},
        {"first_line", 10},
        {"last_column", 20},
        {"last_line", 10},
        {"path", "/etc/icinga2/conf.d/hosts.conf"}}},
      {"state_type", 1},
      {"templates", {"web01"}},
      {"vars", {{"redmineProject", "ops"}, {"createRedmineIssues", true}}},
      {"version", 0},
      {"volatile", false},
      {"zone", ""},
  };
}

// The attributes of one host, address given.
inline nlohmann::json host_attrs() {
  nlohmann::json attrs = checkable_attrs();
  attrs["type"] = "Host";
  attrs["address"] = "192.0.2.10";
  attrs["address6"] = "";
  // The state keys are set here and not in the shared part because hosts and services number their
  // states differently: 1 is down for a host, while the check result inside keeps the service
  // state 2.
  attrs["last_hard_state"] = 1;
  attrs["last_state"] = 1;
  // Newer than last_state_up, to agree with state 1, and fractional, so that whole and fractional
  // times both occur.
  attrs["last_state_down"] = 1766780000.5;
  attrs["last_state_up"] = 1766700000;
  attrs["state"] = 1;
  return attrs;
}

// The attributes of one service of host web01.
inline nlohmann::json service_attrs() {
  nlohmann::json attrs = checkable_attrs();
  // The full name joins host and service with "!", while "name" holds the short part alone. Both
  // must be overwritten, as the shared attributes say "web01" for each.
  attrs["__name"] = "web01!disk";
  attrs["name"] = "disk";
  attrs["display_name"] = "disk";
  attrs["type"] = "Service";
  attrs["host_name"] = "web01";
  // State 2 is critical, in line with the state and exit status of the shared check result.
  attrs["last_hard_state"] = 2;
  attrs["last_state"] = 2;
  attrs["last_state_critical"] = 1766780000.5;
  attrs["last_state_ok"] = 1766700000;
  attrs["last_state_unknown"] = 0;
  attrs["last_state_warning"] = 0;
  attrs["state"] = 2;
  return attrs;
}

// One result of a query without joins or metadata.
inline nlohmann::json result(const nlohmann::json& attrs, const std::string& type) {
  // The name is taken from the attributes, so the two agree even after a test has changed
  // "__name". at() throws if a test has erased that key, where [] on a const value would be
  // undefined.
  return {{"attrs", attrs},
          {"joins", nlohmann::json::object()},
          {"meta", nlohmann::json::object()},
          {"name", attrs.at("__name")},
          {"type", type}};
}

inline std::string hosts_answer(const nlohmann::json& attrs) {
  // The braces around the single result make "results" an array of one element. dump() throws on
  // text that is not valid UTF-8.
  return nlohmann::json{{"results", {result(attrs, "Host")}}}.dump();
}

inline std::string services_answer(const nlohmann::json& attrs) {
  return nlohmann::json{{"results", {result(attrs, "Service")}}}.dump();
}

} // namespace ferry_test::icinga2
