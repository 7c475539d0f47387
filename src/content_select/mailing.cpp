/*
 * Connects the mailing records to the platform's JSON layer. Each reader or writer hands over to
 * one generic function, which takes the layout from the header's `json_record`, `enum_of` or
 * `Codec`; changes to the format therefore belong there, not here.
 */
#include "src/content_select/mailing.hpp"

namespace ferrycat::content_select {

std::string_view api_text(MailingType value) {
  return platform::json::wire_text(value);
}

std::string_view api_text(SentStatus value) {
  return platform::json::wire_text(value);
}

void Sighting::write_debug(platform::debug::Writer& w) const {
  // The empty name makes the writer print a bare tuple.
  w.tuple("").field(seen_at).field(mailing).finish();
}

std::vector<Mailing> read_mailings(std::string_view text) {
  return platform::json::read_text<std::vector<Mailing>>(text);
}

State read_state(std::string_view text) {
  return platform::json::read_text<State>(text);
}

std::string write_state(const State& state) {
  return platform::json::write_text(state);
}

std::string write_mailing_pretty(const Mailing& mailing) {
  return platform::json::write_pretty(mailing);
}

} // namespace ferrycat::content_select
