/*
 * Defines the option record of the "content-select" subcommand together with the tables that
 * translate its two enums. Each table row ties an enumerator to its debug name, the spelling typed
 * on the command line and a help text. The static functions of the record first extend a command
 * with the arguments and later read the parsed matches back. The Debug specialisations at the end
 * look values up in the same tables.
 */
#pragma once

#include "platform/cli/command.hpp"
#include "platform/cli/matches.hpp"
#include "platform/debug/debug.hpp"
#include "src/human_duration/human_duration.hpp"
#include "src/options/enum_values.hpp"

#include <array>
#include <cstdint>
#include <filesystem>

namespace ferrycat::options {

// The kind of a Content Select mailing.
enum class MailingType { Activation, Toc, Contract };
// The send status of a Content Select mailing.
enum class SentStatus { Sent, NotSent, ToAuthorize, ToAuthorizeSent };

// Command-line values: the mailing types in lower case, the send states as their API texts.
inline constexpr std::array<EnumValue<MailingType>, 3> k_mailing_types = {{
    {MailingType::Activation, "Activation", "activation", "Activation"},
    {MailingType::Toc, "Toc", "toc", "TOC"},
    {MailingType::Contract, "Contract", "contract", "Contract"},
}};

// The user types the third column and debug output prints the second: `NOT_SENT` selects NotSent,
// which is shown as `NotSent`. A new enumerator needs a row here, because the Debug writer below
// finds its name by searching this table.
inline constexpr std::array<EnumValue<SentStatus>, 4> k_sent_states = {{
    {SentStatus::Sent, "Sent", "SENT", "sent"},
    {SentStatus::NotSent, "NotSent", "NOT_SENT", "not sent"},
    {SentStatus::ToAuthorize, "ToAuthorize", "TO_AUTHORIZE", "to authorize"},
    {SentStatus::ToAuthorizeSent, "ToAuthorizeSent", "TO_AUTHORIZE_SENT", "to authorize sent"},
}};

// The options of "content-select"; all six are required.
struct ContentSelectOptions {
  MailingType mailing_type = MailingType::Activation;
  SentStatus sent_status = SentStatus::Sent;
  std::uint64_t frontend_id = 0;
  std::uint64_t limit = 0;
  std::filesystem::path state_file;
  human_duration::Duration max_age;

  static platform::cli::Command augment_args(platform::cli::Command command);
  static ContentSelectOptions from_arg_matches_mut(platform::cli::ArgMatches& matches);
  void write_debug(platform::debug::Writer& w) const;
};

} // namespace ferrycat::options

template <> struct platform::debug::Debug<ferrycat::options::MailingType> {
  static void write(Writer& w, ferrycat::options::MailingType v) {
    // The enum type is spelled out because the compiler cannot deduce the span parameter of
    // entry_of from a std::array.
    w.raw(ferrycat::options::entry_of<ferrycat::options::MailingType>(
              ferrycat::options::k_mailing_types, v)
              .name);
  }
};
template <> struct platform::debug::Debug<ferrycat::options::SentStatus> {
  static void write(Writer& w, ferrycat::options::SentStatus v) {
    w.raw(ferrycat::options::entry_of<ferrycat::options::SentStatus>(
              ferrycat::options::k_sent_states, v)
              .name);
  }
};
