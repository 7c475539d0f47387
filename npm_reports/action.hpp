#pragma once

#include "npm_reports/audit_fields.hpp"
#include "platform/json/json.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

// What a format-1 audit proposes: install, update or review a package. The JSON object names
// its variant in its own member "action", which may stand anywhere among the others.
namespace npm_reports::audit {

// Install `module` at `target`; `is_major` tells whether that crosses a major version.
struct InstallAction {
  std::vector<Resolves> resolves;
  std::string module;
  std::optional<std::uint32_t> depth;
  std::string target;
  bool is_major = false;
  static constexpr auto json_record() {
    using T = InstallAction;
    return json::record("Install",
                        json::field("resolves", &T::resolves).with<ResolvesList>(),
                        json::field("module", &T::module),
                        json::optional("depth", &T::depth),
                        json::field("target", &T::target),
                        json::field("isMajor", &T::is_major).named("is_major"))
        .expecting("struct variant Action::Install")
        .objects_only();
  }
};

// Update `module` to `target`.
struct UpdateAction {
  std::vector<Resolves> resolves;
  std::string module;
  std::optional<std::uint32_t> depth;
  std::string target;
  static constexpr auto json_record() {
    using T = UpdateAction;
    return json::record("Update",
                        json::field("resolves", &T::resolves).with<ResolvesList>(),
                        json::field("module", &T::module),
                        json::optional("depth", &T::depth),
                        json::field("target", &T::target))
        .expecting("struct variant Action::Update")
        .objects_only();
  }
};

// Left to a person to review.
struct ReviewAction {
  std::vector<Resolves> resolves;
  std::string module;
  std::optional<std::uint32_t> depth;
  static constexpr auto json_record() {
    using T = ReviewAction;
    return json::record("Review",
                        json::field("resolves", &T::resolves).with<ResolvesList>(),
                        json::field("module", &T::module),
                        json::optional("depth", &T::depth))
        .expecting("struct variant Action::Review")
        .objects_only();
  }
};

// Debug form: the variant's record, `Install { resolves: [...], module: "x", ... }`.
struct Action : std::variant<InstallAction, UpdateAction, ReviewAction> {
  using variant::variant;
  void write_debug(platform::debug::Writer& w) const;
};

} // namespace npm_reports::audit

// Object form: the tag is found first, then the variant's fields are read from the held
// object, so their errors stand at the action. Array form: the tag, then the fields by
// position. Written back as an object with the tag first.
template <> struct platform::json::Codec<npm_reports::audit::Action> {
  static npm_reports::audit::Action read(TextReader& r);
  static npm_reports::audit::Action read(ValueReader& r);
  static void write(Writer& w, const npm_reports::audit::Action& action);
};
