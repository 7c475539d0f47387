#pragma once

#include "platform/debug/debug.hpp"
#include "platform/json/json.hpp"
#include "platform/json/value.hpp"
#include "platform/time/time.hpp"
#include "src/options/content_select_options.hpp"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

// The JSON texts of the two enumerations, as the API and the state file spell them. They sit
// beside the command-line tables of the options, which own the enumerations.
template <>
inline constexpr auto
    platform::json::enum_of<ferrycat::options::MailingType> = platform::json::enumeration(
        "MailingType",
        platform::json::variant(ferrycat::options::MailingType::Activation, "Activation",
                                "ACTIVATION"),
        platform::json::variant(ferrycat::options::MailingType::Toc, "Toc", "TOC"),
        platform::json::variant(ferrycat::options::MailingType::Contract, "Contract", "CONTRACT"));

template <>
inline constexpr auto
    platform::json::enum_of<ferrycat::options::SentStatus> = platform::json::enumeration(
        "SentStatus", platform::json::variant(ferrycat::options::SentStatus::Sent, "Sent", "SENT"),
        platform::json::variant(ferrycat::options::SentStatus::NotSent, "NotSent", "NOT_SENT"),
        platform::json::variant(ferrycat::options::SentStatus::ToAuthorize, "ToAuthorize",
                                "TO_AUTHORIZE"),
        platform::json::variant(ferrycat::options::SentStatus::ToAuthorizeSent, "ToAuthorizeSent",
                                "TO_AUTHORIZE_SENT"));

// The records of the mailings API and of the state file that remembers when each mailing was
// seen.
namespace ferrycat::content_select {

using options::MailingType;
using options::SentStatus;

// The API text of a value ("TOC", "NOT_SENT"), also used as its query value.
std::string_view api_text(MailingType value);
std::string_view api_text(SentStatus value);

// One mailing as the API lists it. Every key but the three is kept in `rest` (an object), so
// that it can be shown in the issue text and stored in the state file unchanged.
struct Mailing {
  std::uint64_t id = 0;
  MailingType type = MailingType::Activation;
  SentStatus status = SentStatus::Sent;
  nlohmann::json rest = nlohmann::json::object();

  static constexpr auto json_record() {
    namespace json = platform::json;
    return json::record("Mailing",
                        json::field("id", &Mailing::id),
                        json::field("type", &Mailing::type),
                        json::field("status", &Mailing::status),
                        json::rest("rest", &Mailing::rest));
  }
};

// One sighting: when the mailing was seen and what the API delivered for it then. In JSON a
// two-element array of the display time text and the mailing.
struct Sighting {
  platform::time::DateTime seen_at;
  Mailing mailing;

  // `(2024-05-06T07:08:09.5Z, Mailing { … })`
  void write_debug(platform::debug::Writer& w) const;
};

// The content of the state file: every sighting of every mailing listed in the last run, by
// ascending id, oldest sighting first.
struct State {
  std::map<std::uint64_t, std::vector<Sighting>> mailings;

  static constexpr auto json_record() {
    namespace json = platform::json;
    return json::record("State", json::field("mailings", &State::mailings));
  }
};

// Reads the API answer: a JSON array of mailings and nothing after it but whitespace. Throws
// platform::json::Error with line and column.
std::vector<Mailing> read_mailings(std::string_view text);
// Reads a state file's content; throws platform::json::Error with line and column.
State read_state(std::string_view text);
// The compact JSON of the state file: ids ascending, each mailing's own keys first.
std::string write_state(const State& state);
// The mailing as indented JSON for the issue text, without a line end after the last brace.
std::string write_mailing_pretty(const Mailing& mailing);

} // namespace ferrycat::content_select

// A sighting reads as an array of exactly the seen-at text and the mailing.
template <> struct platform::json::Codec<ferrycat::content_select::Sighting> {
  template <class R> static ferrycat::content_select::Sighting read(R& r) {
    constexpr std::string_view k_expected = "a sighting: [seen-at time, mailing]";
    ferrycat::content_select::Sighting out;
    if (r.peek() != Token::Array) {
      r.fail_invalid_type(k_expected);
    }
    r.begin_array();
    if (!r.first_element()) {
      r.fail(fmt::format("invalid length 0, expected {}", k_expected));
    }
    if (r.peek() != Token::String) {
      r.fail_invalid_type("a date-time text");
    }
    const std::string text(r.read_string());
    try {
      out.seen_at = platform::time::parse_display(text);
    } catch (const platform::time::TimeError& error) {
      r.fail(fmt::format("invalid date-time {}: {}", describe_string(text), error.display()));
    }
    if (!r.next_element()) {
      r.fail(fmt::format("invalid length 1, expected {}", k_expected));
    }
    json::read_into(r, out.mailing);
    if (r.next_element()) {
      r.fail_surplus_elements(2);
    }
    return out;
  }
  static void write(Writer& w, const ferrycat::content_select::Sighting& value) {
    w.begin_array();
    w.string(platform::time::format_display(value.seen_at));
    Codec<ferrycat::content_select::Mailing>::write(w, value.mailing);
    w.end_array();
  }
};
