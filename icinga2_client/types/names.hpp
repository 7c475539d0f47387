#pragma once

#include "platform/debug/debug.hpp"
#include "platform/json/codec.hpp"

#include <fmt/format.h>

#include <string>
#include <string_view>
#include <utility>

// Names of Icinga2 objects: each a type of its own that wraps one text, read from a JSON
// string as it stands (no trimming, the empty string allowed).
namespace icinga2_client::types::names {

template <class Tag> struct Name {
  std::string text;

  Name() = default;
  explicit Name(std::string value) : text(std::move(value)) {}

  // `IcingaHostName("web01")`.
  void write_debug(platform::debug::Writer& w) const { w.tuple(Tag::k_name).field(text).finish(); }
  friend bool operator==(const Name&, const Name&) = default;
};

struct IcingaHostNameTag {
  static constexpr std::string_view k_name = "IcingaHostName";
};
using IcingaHostName = Name<IcingaHostNameTag>;
struct IcingaHostGroupNameTag {
  static constexpr std::string_view k_name = "IcingaHostGroupName";
};
using IcingaHostGroupName = Name<IcingaHostGroupNameTag>;
struct IcingaServiceGroupNameTag {
  static constexpr std::string_view k_name = "IcingaServiceGroupName";
};
using IcingaServiceGroupName = Name<IcingaServiceGroupNameTag>;
struct IcingaTemplateNameTag {
  static constexpr std::string_view k_name = "IcingaTemplateName";
};
using IcingaTemplateName = Name<IcingaTemplateNameTag>;
struct IcingaPackageNameTag {
  static constexpr std::string_view k_name = "IcingaPackageName";
};
using IcingaPackageName = Name<IcingaPackageNameTag>;
struct IcingaZoneNameTag {
  static constexpr std::string_view k_name = "IcingaZoneName";
};
using IcingaZoneName = Name<IcingaZoneNameTag>;
struct IcingaCheckCommandNameTag {
  static constexpr std::string_view k_name = "IcingaCheckCommandName";
};
using IcingaCheckCommandName = Name<IcingaCheckCommandNameTag>;
struct IcingaTimePeriodNameTag {
  static constexpr std::string_view k_name = "IcingaTimePeriodName";
};
using IcingaTimePeriodName = Name<IcingaTimePeriodNameTag>;
struct IcingaEndpointNameTag {
  static constexpr std::string_view k_name = "IcingaEndpointName";
};
using IcingaEndpointName = Name<IcingaEndpointNameTag>;
struct IcingaEventCommandNameTag {
  static constexpr std::string_view k_name = "IcingaEventCommandName";
};
using IcingaEventCommandName = Name<IcingaEventCommandNameTag>;

} // namespace icinga2_client::types::names

// A name is a JSON string; any other JSON type is a type error.
namespace platform::json {
template <class Tag> struct Codec<icinga2_client::types::names::Name<Tag>> {
  using Value = icinga2_client::types::names::Name<Tag>;
  template <class R> static Value read(R& r) { return Value(Codec<std::string>::read(r)); }
  static void write(Writer& w, const Value& value) { w.string(value.text); }
};
} // namespace platform::json

// The display form of a host name is its text unchanged (no quotes, no escapes).
template <>
struct fmt::formatter<icinga2_client::types::names::IcingaHostName>
    : fmt::formatter<std::string_view> {
  template <class Context>
  auto format(const icinga2_client::types::names::IcingaHostName& name, Context& ctx) const {
    return fmt::formatter<std::string_view>::format(name.text, ctx);
  }
};
