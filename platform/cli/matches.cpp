/*
 * Stores what the parser reads and hands it out once, and builds the errors for reading it back.
 * The parser adds values under an argument id and nests one ArgMatches per subcommand level; a
 * caller then takes values and the subcommand out.
 */
#include "platform/cli/matches.hpp"

#include <fmt/format.h>

namespace platform::cli {

namespace {

std::string_view kind_name(Error::Kind kind) {
  switch (kind) {
  case Error::Kind::MissingRequiredArgument:
    return "MissingRequiredArgument";
  case Error::Kind::MissingSubcommand:
    return "MissingSubcommand";
  case Error::Kind::InvalidSubcommand:
    return "InvalidSubcommand";
  }
  return "Unknown";
}

} // namespace

Error Error::missing_argument(std::string_view id) {
  return Error(Kind::MissingRequiredArgument,
               fmt::format("the following required argument was not provided: {}", id));
}

Error Error::missing_subcommand() {
  return Error(Kind::MissingSubcommand, "a subcommand is required but one was not provided");
}

void Error::write_debug(debug::Writer& w) const {
  w.record("Error")
      .field("kind", debug::Verbatim{kind_name(m_kind)})
      .field("message", m_message)
      .finish();
}

void InvalidValue::write_debug(debug::Writer& w) const {
  w.tuple("InvalidValue").field(m_message).finish();
}

std::optional<ValueSource> ArgMatches::source(std::string_view id) const {
  auto it = m_entries.find(id);
  if (it == m_entries.end()) {
    return std::nullopt;
  }
  return it->second.source;
}

// Both members are reset after the move, because a moved-from optional still holds a value and the
// pointer stays set: without the resets a second call would return an emptied subcommand instead
// of none.
std::optional<std::pair<std::string, ArgMatches>> ArgMatches::remove_subcommand() {
  if (!m_subcommand_name || !m_subcommand) {
    return std::nullopt;
  }
  std::pair<std::string, ArgMatches> result(std::move(*m_subcommand_name),
                                            std::move(*m_subcommand));
  m_subcommand_name.reset();
  m_subcommand.reset();
  return result;
}

// The first value of an id creates its entry and later ones are appended in order. The source is
// kept per id, not per value, so the last call decides it.
void ArgMatches::add_value(const std::string& id, std::any value, ValueSource source) {
  Entry& entry = m_entries[id];
  entry.values.push_back(std::move(value));
  entry.source = source;
}

void ArgMatches::set_subcommand(std::string name, ArgMatches matches) {
  m_subcommand_name = std::move(name);
  m_subcommand = std::make_unique<ArgMatches>(std::move(matches));
}

} // namespace platform::cli
