/*
 * Maps Icinga2 object kinds and states between enumerators, JSON and debug text. Each state
 * enumeration has an `icinga_codes` overload returning its table, and that overload alone makes it
 * satisfy `IsStateCode`, which switches on the shared numeric codec, the debug form and `text`.
 * Enumerations read by name describe themselves through `json_enum` instead.
 * `IcingaHostOrServiceState` joins the two: its codec reads a name through the ByName
 * enumerations, then converts the result to the coded state types.
 */
#pragma once

#include "platform/debug/debug.hpp"
#include "platform/json/codec.hpp"
#include "platform/json/enumeration.hpp"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

// The kinds of Icinga2 objects and the state enumerations. Object kinds travel by name; the
// states travel as their 8-bit codes, except inside `IcingaHostOrServiceState`, which names them.
namespace icinga2_client::types::enums {

namespace json = platform::json;

enum class IcingaObjectType : std::uint8_t {
  Host,
  Service,
  CheckResult,
  PerfdataValue,
  Comment,
  Dependency,
  Notification,
  Function,
  CheckCommand,
  NotificationCommand,
  EventCommand,
  HostGroup,
  ServiceGroup,
  UserGroup,
  Endpoint,
  TimePeriod,
  Zone,
  User,
  ScheduledDowntime,
  Downtime,
  ApiUser,
};

// The enumerator's own spelling supplies both strings, so renaming an enumerator also changes the
// name used in JSON.
#define FERRY_ICINGA2_KIND(value) json::variant(IcingaObjectType::value, #value, #value)
constexpr auto json_enum(IcingaObjectType) {
  return json::enumeration("IcingaObjectType",
                           FERRY_ICINGA2_KIND(Host),
                           FERRY_ICINGA2_KIND(Service),
                           FERRY_ICINGA2_KIND(CheckResult),
                           FERRY_ICINGA2_KIND(PerfdataValue),
                           FERRY_ICINGA2_KIND(Comment),
                           FERRY_ICINGA2_KIND(Dependency),
                           FERRY_ICINGA2_KIND(Notification),
                           FERRY_ICINGA2_KIND(Function),
                           FERRY_ICINGA2_KIND(CheckCommand),
                           FERRY_ICINGA2_KIND(NotificationCommand),
                           FERRY_ICINGA2_KIND(EventCommand),
                           FERRY_ICINGA2_KIND(HostGroup),
                           FERRY_ICINGA2_KIND(ServiceGroup),
                           FERRY_ICINGA2_KIND(UserGroup),
                           FERRY_ICINGA2_KIND(Endpoint),
                           FERRY_ICINGA2_KIND(TimePeriod),
                           FERRY_ICINGA2_KIND(Zone),
                           FERRY_ICINGA2_KIND(User),
                           FERRY_ICINGA2_KIND(ScheduledDowntime),
                           FERRY_ICINGA2_KIND(Downtime),
                           FERRY_ICINGA2_KIND(ApiUser));
}
#undef FERRY_ICINGA2_KIND

// The name of an object kind: its JSON, display and debug form alike ("Host").
constexpr std::string_view name(IcingaObjectType value) {
  return json::value_name(value);
}

// One value of a state enumeration with its code and its text form.
template <class E> struct Code {
  E value;
  // Must equal the enumerator's underlying value: reading matches this field, while writing casts
  // the enumerator, so a mismatch would break the round trip.
  std::uint8_t code;
  std::string_view name;
};

enum class IcingaHostState : std::uint8_t { Up = 0, Down = 1, Unreachable = 2 };
// The argument serves only to pick the overload; its value is ignored, so callers pass `E{}`.
constexpr std::array<Code<IcingaHostState>, 3> icinga_codes(IcingaHostState) {
  return {{{IcingaHostState::Up, 0, "Up"},
           {IcingaHostState::Down, 1, "Down"},
           {IcingaHostState::Unreachable, 2, "Unreachable"}}};
}

enum class IcingaServiceState : std::uint8_t {
  Ok = 0,
  Warning = 1,
  Critical = 2,
  Unknown = 3,
  Unreachable = 4,
  // The codes jump from 4 to 99, so a code can't be used as an index into the table; lookups
  // search it instead.
  Pending = 99,
};
constexpr std::array<Code<IcingaServiceState>, 6> icinga_codes(IcingaServiceState) {
  return {{{IcingaServiceState::Ok, 0, "Ok"},
           {IcingaServiceState::Warning, 1, "Warning"},
           {IcingaServiceState::Critical, 2, "Critical"},
           {IcingaServiceState::Unknown, 3, "Unknown"},
           {IcingaServiceState::Unreachable, 4, "Unreachable"},
           {IcingaServiceState::Pending, 99, "Pending"}}};
}

enum class IcingaStateType : std::uint8_t { Soft = 0, Hard = 1 };
constexpr std::array<Code<IcingaStateType>, 2> icinga_codes(IcingaStateType) {
  return {{{IcingaStateType::Soft, 0, "Soft"}, {IcingaStateType::Hard, 1, "Hard"}}};
}

enum class IcingaAcknowledgementType : std::uint8_t { None = 0, Normal = 1, Sticky = 2 };
constexpr std::array<Code<IcingaAcknowledgementType>, 3> icinga_codes(IcingaAcknowledgementType) {
  return {{{IcingaAcknowledgementType::None, 0, "None"},
           {IcingaAcknowledgementType::Normal, 1, "Normal"},
           {IcingaAcknowledgementType::Sticky, 2, "Sticky"}}};
}

enum class HAMode : std::uint8_t { HARunOnce = 0, HARunEverywhere = 1 };
constexpr std::array<Code<HAMode>, 2> icinga_codes(HAMode) {
  return {{{HAMode::HARunOnce, 0, "HARunOnce"}, {HAMode::HARunEverywhere, 1, "HARunEverywhere"}}};
}

// Holds for an enumeration once an `icinga_codes` overload can be found for it, normally by
// argument-dependent lookup in this namespace. `IcingaObjectType` and the ByName enumerations have
// no table and so stay outside the numeric codec.
template <class E>
concept IsStateCode = std::is_enum_v<E> && requires(E e) {
  icinga_codes(e);
};

// The text form of a state value ("Critical"); empty for a value outside the table.
template <IsStateCode E> constexpr std::string_view text(E value) {
  // `E{}` is the zero value, used only to select the table. The search compares enumerators, not
  // codes or positions.
  for (const auto& c : icinga_codes(E{})) {
    if (c.value == value) {
      return c.name;
    }
  }
  return {};
}

// "invalid value: 5, expected one of: 0, 1, 2, 3, 4, 99" (or "expected 0 or 1" for two codes).
std::string unknown_code_message(std::uint8_t found, const std::uint8_t* codes, std::size_t count);

// The state names that `IcingaHostOrServiceState` reads, as a JSON string or as an object whose
// only key is the name with null as its value.
enum class IcingaHostStateByName : std::uint8_t { Up, Down, Unreachable };
constexpr auto json_enum(IcingaHostStateByName) {
  return json::enumeration(
      "IcingaHostStateByName",
      json::variant(IcingaHostStateByName::Up, "Up", "Up"),
      json::variant(IcingaHostStateByName::Down, "Down", "Down"),
      json::variant(IcingaHostStateByName::Unreachable, "Unreachable", "Unreachable"));
}
// These number 0 to 5 without a gap, so Pending is 5 here but 99 in `IcingaServiceState`. The
// order must match `k_by_name` in the codec below.
enum class IcingaServiceStateByName : std::uint8_t {
  Ok,
  Warning,
  Critical,
  Unknown,
  Unreachable,
  Pending
};
constexpr auto json_enum(IcingaServiceStateByName) {
  return json::enumeration(
      "IcingaServiceStateByName",
      json::variant(IcingaServiceStateByName::Ok, "Ok", "OK"),
      json::variant(IcingaServiceStateByName::Warning, "Warning", "Warning"),
      json::variant(IcingaServiceStateByName::Critical, "Critical", "Critical"),
      json::variant(IcingaServiceStateByName::Unknown, "Unknown", "Unknown"),
      json::variant(IcingaServiceStateByName::Unreachable, "Unreachable", "Unreachable"),
      json::variant(IcingaServiceStateByName::Pending, "Pending", "Pending"));
}

// A host state or a service state, read by name: host names first, so "Unreachable" is always
// the host state. Text form `Host(Down)`, `Service(Ok)`.
struct IcingaHostOrServiceState {
  // A default-constructed value holds the host state Up. Equality compares the alternative as well
  // as the value, so a host's Unreachable differs from a service's Unreachable.
  std::variant<IcingaHostState, IcingaServiceState> state;

  void write_debug(platform::debug::Writer& w) const;
  friend bool operator==(const IcingaHostOrServiceState&,
                         const IcingaHostOrServiceState&) = default;
};

} // namespace icinga2_client::types::enums

namespace platform::json {

// A state travels as its code: a JSON integer from 0 to 255 that is one of the codes.
template <icinga2_client::types::enums::IsStateCode E> struct Codec<E> {
  // Finds the enumerator whose table code equals the number read. A number that fits eight bits
  // but is not in the table fails with a message naming the accepted codes.
  template <class R> static E read(R& r) {
    // Checking the token first makes a string such as "Up" fail as a wrong type rather than as an
    // unknown code.
    if (r.peek() != Token::Number) {
      r.fail_invalid_type("u8");
    }
    const auto code = integer_from<std::uint8_t>(r, r.read_number());
    constexpr auto table = icinga_codes(E{});
    std::array<std::uint8_t, table.size()> codes{};
    // `codes` fills up as the search goes, so it is complete exactly when nothing matched. For a
    // service state, 99 returns Pending at the sixth entry, while 5 passes all six and leaves 0,
    // 1, 2, 3, 4, 99 for the message.
    for (std::size_t i = 0; i < table.size(); ++i) {
      if (table[i].code == code) {
        return table[i].value;
      }
      codes[i] = table[i].code;
    }
    r.fail(icinga2_client::types::enums::unknown_code_message(code, codes.data(), codes.size()));
  }
  // Writes the underlying value without consulting the table, so Pending becomes 99, and a value
  // cast from outside the table is written as it stands.
  static void write(Writer& w, E value) { w.number(static_cast<std::uint64_t>(value)); }
};

template <> struct Codec<icinga2_client::types::enums::IcingaHostOrServiceState> {
  using Value = icinga2_client::types::enums::IcingaHostOrServiceState;
  template <class R> static Value read(R& r) {
    using namespace icinga2_client::types::enums;
    // The incoming value is held because it may have to be read twice, first as a host name and
    // then as a service name; each attempt gets its own reader over it.
    auto held = r.hold();
    try {
      R sub = r.reread(held);
      auto name = Codec<IcingaHostStateByName>::read(sub);
      // The direct cast works because both host enumerations number Up, Down and Unreachable as 0,
      // 1 and 2; "Down" gives 1 and so Down. Reordering either one would silently change the
      // result.
      return Value{static_cast<IcingaHostState>(static_cast<std::uint8_t>(name))};
    } catch (const Error&) {
    }
    // Reached only when the host attempt threw a JSON `Error`; other exceptions leave the
    // function.
    try {
      R sub = r.reread(held);
      auto name = Codec<IcingaServiceStateByName>::read(sub);
      // Indexed by the ByName enumerator, since a cast would turn Pending into 5 instead of 99.
      // The Unreachable entry keeps the positions aligned, although that name is already taken by
      // the host attempt.
      constexpr std::array<IcingaServiceState, 6> k_by_name = {IcingaServiceState::Ok,
                                                               IcingaServiceState::Warning,
                                                               IcingaServiceState::Critical,
                                                               IcingaServiceState::Unknown,
                                                               IcingaServiceState::Unreachable,
                                                               IcingaServiceState::Pending};
      return Value{k_by_name.at(static_cast<std::size_t>(name))};
    } catch (const Error&) {
    }
    // The errors of both attempts are dropped, so "Down time" and a number end in this same
    // message.
    r.fail("data did not match any variant of untagged enum IcingaHostOrServiceState");
  }
  static void write(Writer& w, const Value& value);
};

} // namespace platform::json

namespace platform::debug {
// Debug output uses the table text, so a value outside the table adds empty text.
template <icinga2_client::types::enums::IsStateCode E> struct Debug<E> {
  static void write(Writer& w, E value) { w.raw(icinga2_client::types::enums::text(value)); }
};
} // namespace platform::debug
