/*
 * Describes what a package repository reports about a component and names the kind of repository
 * through an enumeration with its own table of JSON spellings. All members of the record are
 * optional, so even an object without these keys has a valid form in memory. repository_type links
 * the two types: its values are spelled by json_enum.
 */
#pragma once

#include "deptrack_client/models/reading.hpp"
#include "platform/json/enumeration.hpp"

#include <cstdint>
#include <optional>
#include <string>

namespace deptrack_client::models::repository_meta_component {

// The package repository a component comes from.
enum class RepositoryType : std::uint8_t {
  // Numbered from 0 up to 13 for Unsupported; the JSON side uses text, not these numbers.
  Maven,
  Npm,
  Gem,
  Pypi,
  Nuget,
  Hex,
  Composer,
  Cargo,
  GoModules,
  Cpan,
  Github,
  Hackage,
  Nixpkgs,
  Unsupported,
};
// The argument serves to select this overload by type and its value is never read. Each variant
// pairs an enumerator with two spellings, which differ by more than case when there are several
// words: GoModules goes with GO_MODULES.
constexpr auto json_enum(RepositoryType) {
  return json::enumeration(
      "RepositoryType",
      json::variant(RepositoryType::Maven, "Maven", "MAVEN"),
      json::variant(RepositoryType::Npm, "Npm", "NPM"),
      json::variant(RepositoryType::Gem, "Gem", "GEM"),
      json::variant(RepositoryType::Pypi, "Pypi", "PYPI"),
      json::variant(RepositoryType::Nuget, "Nuget", "NUGET"),
      json::variant(RepositoryType::Hex, "Hex", "HEX"),
      json::variant(RepositoryType::Composer, "Composer", "COMPOSER"),
      json::variant(RepositoryType::Cargo, "Cargo", "CARGO"),
      json::variant(RepositoryType::GoModules, "GoModules", "GO_MODULES"),
      json::variant(RepositoryType::Cpan, "Cpan", "CPAN"),
      json::variant(RepositoryType::Github, "Github", "GITHUB"),
      json::variant(RepositoryType::Hackage, "Hackage", "HACKAGE"),
      json::variant(RepositoryType::Nixpkgs, "Nixpkgs", "NIXPKGS"),
      json::variant(RepositoryType::Unsupported, "Unsupported", "UNSUPPORTED"));
}

// What the package repository knows of a component.
struct RepositoryMetaComponent {
  // A 64-bit integer with no unit attached by this record; the same holds for
  // latest_version_published_at.
  std::optional<std::int64_t> last_check;
  std::optional<std::string> latest_version;
  std::optional<std::int64_t> latest_version_published_at;
  std::optional<std::string> name;
  // The trailing underscore is there because namespace is a C++ keyword; the JSON key stays plain
  // "namespace".
  std::optional<std::string> namespace_;
  // No value means no type was given, which is not the same as RepositoryType::Unsupported.
  std::optional<RepositoryType> repository_type;

  static constexpr auto json_record() {
    return json::record(
        "RepositoryMetaComponent",
        json::optional("lastCheck", &RepositoryMetaComponent::last_check).named("last_check"),
        json::optional("latestVersion", &RepositoryMetaComponent::latest_version)
            .named("latest_version"),
        json::optional("latestVersionPublishedAt",
                       &RepositoryMetaComponent::latest_version_published_at)
            .named("latest_version_published_at"),
        json::optional("name", &RepositoryMetaComponent::name),
        json::optional("namespace", &RepositoryMetaComponent::namespace_),
        json::optional("repositoryType", &RepositoryMetaComponent::repository_type)
            .named("repository_type"));
  }
};

} // namespace deptrack_client::models::repository_meta_component

namespace deptrack_client::models {
using repository_meta_component::RepositoryMetaComponent;
} // namespace deptrack_client::models
