/*
 * Asks the API for the listed mailings and keeps a history of sightings for each id in the state
 * file. A run merges the answer into the stored histories, turns each mailing that is due into a
 * report and then replaces the file. The small helpers before the public functions check the
 * settings and turn lower-level errors into this source's own, so the main function reads as one
 * straight sequence.
 */
#include "src/content_select/content_select.hpp"

#include "platform/fs/fs.hpp"
#include "platform/http/client.hpp"
#include "platform/json/error.hpp"
#include "platform/log/log.hpp"
#include "platform/utf8/utf8.hpp"
#include "src/content_select/report.hpp"

#include <fmt/format.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <map>
#include <system_error>
#include <utility>

namespace ferrycat::content_select {

namespace {

// The branch belongs to the run, so its events carry the run's target.
constexpr std::string_view k_target = "ferrycat";
constexpr std::chrono::seconds k_request_timeout{30};

std::string api_key(const platform::env::Environment& environment) {
  const auto value = environment.get(k_api_key_variable);
  if (!value) {
    throw Error(error::ApiKeyNotPresent{std::string(k_api_key_variable)});
  }
  if (!platform::utf8::is_valid(*value)) {
    throw Error(error::ApiKeyNotUnicode{std::string(k_api_key_variable)});
  }
  return std::string(*value);
}

platform::url::Url api_base(const platform::env::Environment& environment) {
  const auto text = environment.get(k_api_url_variable);
  if (!text) {
    return platform::url::Url::parse(k_default_api_base);
  }
  if (!platform::utf8::is_valid(*text)) {
    throw Error(error::InvalidApiUrl{{"not valid UTF-8", nullptr}});
  }
  // The handler translates the parser's error only. The two errors thrown inside the block have
  // another type and leave it unchanged.
  try {
    auto base = platform::url::Url::parse(*text);
    if (base.scheme() != "http" && base.scheme() != "https") {
      throw Error(error::InvalidApiUrl{{"the scheme must be http or https", nullptr}});
    }
    if (!base.username().empty() || base.password()) {
      // They would be sent and shown in the answer's debug form; the API takes its key in a
      // header instead.
      throw Error(error::InvalidApiUrl{{"user name and password are not allowed", nullptr}});
    }
    return base;
  } catch (const platform::url::ParseError& e) {
    throw Error(error::InvalidApiUrl{{e.display(), platform::share(e)}});
  }
}

platform::time::Duration signed_max_age(const human_duration::Duration& max_age) {
  // The unsigned count reaches about twice as far as the signed one: 9223372036854775807 seconds
  // pass, one more throws. Without the check the cast would give a negative age.
  if (max_age.seconds > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
    throw Error(error::MaxAgeOutOfRange{fmt::format("{} seconds", max_age.seconds)});
  }
  return platform::time::Duration::from_parts(static_cast<std::int64_t>(max_age.seconds),
                                              max_age.nanoseconds);
}

// A path whose status cannot be read counts as absent.
bool file_exists(const std::filesystem::path& path) {
  // With an error code to fill, `status` reports a failure there instead of throwing.
  std::error_code ec;
  const auto status = std::filesystem::status(path, ec);
  return !ec && std::filesystem::exists(status);
}

// The state file's reader throws the same JSON error type. Wrapping it separately here and in
// `read_state_file` tells a bad answer from a bad file.
std::vector<Mailing> decode_mailings(std::string_view body) {
  try {
    return read_mailings(body);
  } catch (const platform::json::Error& e) {
    throw Error(error::Decode{platform::share(e)});
  }
}

State read_state_file(const std::filesystem::path& path) {
  // The run holds the folder lock while it reads: a FIFO or a device must not keep it (and
  // every other run on that folder) waiting, nor fill the memory.
  const std::string text =
      platform::fs::read_regular_file(path, platform::http::k_default_max_answer_bytes);
  // The file is read before this block, so a file error keeps its own type and only a parse error
  // gets the path added.
  try {
    return read_state(text);
  } catch (const platform::json::Error& e) {
    throw StateFileError(path, platform::share(e));
  }
}

// Shared by the display and debug forms, so both name the file in the same way.
std::string state_file_prefix(const std::filesystem::path& path) {
  return fmt::format("state file `{}`: ", path.string());
}

} // namespace

std::string StateFileError::display() const {
  return state_file_prefix(m_path) + m_reading->display();
}

void StateFileError::write_debug(platform::debug::Writer& w) const {
  w.raw(state_file_prefix(m_path));
  platform::debug::write(w, *m_reading);
}

void error::Detail::write_debug(platform::debug::Writer& w) const {
  if (wrapped) {
    platform::debug::write(w, *wrapped);
  } else {
    platform::debug::write(w, text);
  }
}

std::string Error::describe(const error::ApiKeyNotPresent& c) {
  return fmt::format("environment variable `{}` not found", c.value);
}

std::string Error::describe(const error::ApiKeyNotUnicode& c) {
  return fmt::format("environment variable `{}` was not valid unicode", c.value);
}

std::string Error::describe(const error::InvalidApiUrl& c) {
  // Uses the words alone: after a parser failure they already are the parser's display text, so
  // adding the cause would say it twice.
  return fmt::format("invalid {}: {}", k_api_url_variable, c.value.text);
}

std::string Error::describe(const error::Decode& c) {
  return fmt::format("error decoding response body: {}", c.value->display());
}

std::string Error::describe(const error::MaxAgeOutOfRange& c) {
  return fmt::format("maximum age out of range: {}", c.value);
}

void Report::write_debug(platform::debug::Writer& w) const {
  w.record("Report")
      .field("mailing_id", mailing_id)
      .field("subject", subject)
      .field("text", text)
      .finish();
}

platform::url::Url mailings_url(const options::ContentSelectOptions& options,
                                const platform::env::Environment& environment) {
  auto url = api_base(environment);
  url.set_path("/api/mailings");
  url.set_fragment(std::nullopt);
  const std::vector<platform::url::QueryPair> query = {
      {"status", std::string(api_text(options.sent_status))},
      {"frontend_id", std::to_string(options.frontend_id)},
      {"type", std::string(api_text(options.mailing_type))},
      {"_limit", std::to_string(options.limit)},
  };
  platform::url::set_query_pairs(url, query);
  return url;
}

Outcome run_content_select(const options::ContentSelectOptions& options,
                           const options::RedmineOptions& redmine,
                           const platform::time::Clock& clock,
                           const platform::env::Environment& environment) {
  // The key and the address are checked first, so a bad setting throws before a request is sent.
  const std::string key = api_key(environment);
  const auto url = mailings_url(options, environment);
  platform::http::ClientOptions client_options;
  client_options.timeout = std::chrono::duration_cast<std::chrono::milliseconds>(k_request_timeout);
  platform::http::Client client(std::move(client_options));
  platform::http::Request request(platform::http::Method::Get, url.href());
  request.header("ApiKey", key, true);
  const platform::http::Response response = client.send(request);
  FERRY_LOG_DEBUG(k_target, "Response: {}", platform::debug::to_pretty_string(response));

  // Returns before the state file is touched, so the histories survive a failed request and the
  // next run goes on from them. 299 passes, 300 fails.
  if (response.status < 200 || response.status > 299) {
    return FailedRequest{fmt::format("Request to content select API failed with: {}\n",
                                     platform::debug::to_pretty_string(response))};
  }
  const auto& state_file = options.state_file;
  // This answer is handled before decoding, as it has no body to parse. Removing the file ends all
  // histories: a mailing listed again later counts as new.
  if (response.status == 204) {
    if (file_exists(state_file)) {
      platform::fs::remove_file_if_exists(state_file);
    }
    FERRY_LOG_INFO(k_target, "All mailings have been sent");
    return std::vector<Report>{};
  }

  const std::vector<Mailing> listed = decode_mailings(response.body);
  FERRY_LOG_DEBUG(
      k_target, "Found mailings in response:\n{}", platform::debug::to_pretty_string(listed));
  // The last of several mailings with one id counts.
  std::map<std::uint64_t, Mailing> current;
  for (const Mailing& mailing : listed) {
    current.insert_or_assign(mailing.id, mailing);
  }

  // One instant serves the age test, the local offset and the new sightings, so the entries of a
  // run agree with each other.
  const platform::time::DateTime now = clock.now_utc();
  // Converted even when no state is stored, so an age out of range ends the run before the state
  // file is read or written.
  const platform::time::Duration max_age = signed_max_age(options.max_age);
  const platform::time::UtcOffset local_offset = clock.local_offset_at(now);
  const IssueFrame frame{redmine.prefix, redmine.suffix, redmine.markup_format};

  std::vector<Report> reports;
  // Built afresh instead of editing the stored state, which is how old ids drop out. With 3 and 5
  // stored and 5 and 8 listed, 3 disappears, 5 gains a sighting and 8 starts with one.
  State new_state;
  // Without a state file there is no earlier sighting to measure from, so the run reports nothing
  // and only records what is listed.
  if (file_exists(state_file)) {
    State stored = read_state_file(state_file);
    FERRY_LOG_DEBUG(k_target, "Found state:\n{}", platform::debug::to_pretty_string(stored));
    for (auto& [id, sightings] : stored.mailings) {
      const auto listed_now = current.find(id);
      if (listed_now == current.end()) {
        continue;
      }
      // The test and the text work on the earlier sightings, with the current mailing passed
      // separately. Appending the new sighting first would change what both of them see.
      if (is_due(sightings, now, max_age)) {
        std::string text =
            issue_text(frame, id, sightings, listed_now->second, max_age, local_offset);
        FERRY_LOG_INFO(k_target,
                       "Found mailing {} first seen at {}",
                       id,
                       local_time_text(first_seen_at(sightings), local_offset));
        reports.push_back(
            Report{id, fmt::format("{} - {}", redmine.issue_subject, id), std::move(text)});
      }
      // A reported mailing keeps its history as well, so a later run can find it due again while
      // it stays listed.
      sightings.push_back(Sighting{now, listed_now->second});
      // Moves the history out of the stored state, so nothing may read `sightings` after this.
      new_state.mailings.emplace(id, std::move(sightings));
    }
  }
  for (const auto& [id, mailing] : current) {
    // Ids carried over above already have this run's sighting; only the others start a history
    // here.
    if (!new_state.mailings.contains(id)) {
      new_state.mailings.emplace(id, std::vector<Sighting>{Sighting{now, mailing}});
    }
  }
  FERRY_LOG_DEBUG(k_target, "New state:\n{}", platform::debug::to_pretty_string(new_state));

  // A crash or a full disk during the write must not cost the sighting history. Runs killed
  // while writing left their temporary files; the caller's lock makes them safe to remove.
  platform::fs::remove_stale_temporaries(state_file);
  // The reports are returned only after the new state is written; if the write throws, the caller
  // gets none of them.
  platform::fs::write_file_atomically(state_file, write_state(new_state));
  return reports;
}

} // namespace ferrycat::content_select
