#pragma once

#include "platform/error/error.hpp"

#include <any>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform::cli {

// An error of reading parsed arguments back into records (the parser's own usage errors never
// reach callers as exceptions; they come back as an `Exit`).
class Error : public platform::Error {
public:
  enum class Kind { MissingRequiredArgument, MissingSubcommand, InvalidSubcommand };

  Error(Kind kind, std::string message) : m_kind(kind), m_message(std::move(message)) {}

  // "the following required argument was not provided: {id}"
  static Error missing_argument(std::string_view id);
  // "a subcommand is required but one was not provided"
  static Error missing_subcommand();

  Kind kind() const { return m_kind; }
  std::string display() const override { return m_message; }
  void write_debug(debug::Writer& w) const override;

private:
  Kind m_kind;
  std::string m_message;
};

// Thrown by a value parser to reject a value with `message` as the reason.
class InvalidValue : public platform::Error {
public:
  explicit InvalidValue(std::string message) : m_message(std::move(message)) {}
  std::string display() const override { return m_message; }
  void write_debug(debug::Writer& w) const override;

private:
  std::string m_message;
};

enum class ValueSource { Default, CommandLine };

// The parsed arguments of one command, keyed by argument id, and the chosen subcommand with its
// own matches. Values are taken out (`remove_*`), so a second reading finds them gone.
class ArgMatches {
public:
  ArgMatches() = default;
  ArgMatches(ArgMatches&&) noexcept = default;
  ArgMatches& operator=(ArgMatches&&) noexcept = default;

  bool contains(std::string_view id) const { return m_entries.find(id) != m_entries.end(); }
  // Where the values of `id` came from; none when the id has no values.
  std::optional<ValueSource> source(std::string_view id) const;

  // Takes the first value of `id` out; none when absent. A stored value of another type is a
  // programming fault (std::bad_any_cast).
  template <class T> std::optional<T> remove_one(std::string_view id) {
    auto it = m_entries.find(id);
    if (it == m_entries.end() || it->second.values.empty()) {
      return std::nullopt;
    }
    T value = std::any_cast<T>(std::move(it->second.values.front()));
    m_entries.erase(it);
    return value;
  }

  // Takes every value of `id` out, in command-line order; empty when absent.
  template <class T> std::vector<T> remove_many(std::string_view id) {
    std::vector<T> result;
    auto it = m_entries.find(id);
    if (it == m_entries.end()) {
      return result;
    }
    for (auto& value : it->second.values) {
      result.push_back(std::any_cast<T>(std::move(value)));
    }
    m_entries.erase(it);
    return result;
  }

  // `remove_one`, failing with `Error::missing_argument(id)` when absent.
  template <class T> T remove_required(std::string_view id) {
    std::optional<T> value = remove_one<T>(id);
    if (!value) {
      throw Error::missing_argument(id);
    }
    return std::move(*value);
  }

  const std::optional<std::string>& subcommand_name() const { return m_subcommand_name; }
  // Takes the chosen subcommand out: its name and its matches.
  std::optional<std::pair<std::string, ArgMatches>> remove_subcommand();

  // Used by the parser.
  void add_value(const std::string& id, std::any value, ValueSource source);
  void set_subcommand(std::string name, ArgMatches matches);

private:
  struct Entry {
    std::vector<std::any> values;
    ValueSource source = ValueSource::CommandLine;
  };
  std::map<std::string, Entry, std::less<>> m_entries;
  std::optional<std::string> m_subcommand_name;
  std::unique_ptr<ArgMatches> m_subcommand;
};

} // namespace platform::cli
