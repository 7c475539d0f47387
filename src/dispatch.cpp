/*
 * Both functions visit the `Tool` variant and decide at compile time, from the members an
 * alternative has, what can be called on it. A subcommand without a `run` therefore still compiles
 * as an alternative and is refused with a `TextError` once it is chosen.
 */
#include "src/dispatch.hpp"

#include "src/source/text_error.hpp"

#include <fmt/format.h>

#include <concepts>
#include <type_traits>
#include <variant>

namespace ferrycat {

namespace {

// `run` has to be callable on a const subcommand, because the visitors take it by const reference.
template <class S>
concept HasRun = requires(const S& subcommand, const SourceContext& source,
                          std::vector<PotentialIssue>& potential_issues) {
  { subcommand.run(source, potential_issues) } -> std::convertible_to<RunGuard>;
};

} // namespace

void check_subcommand(const Tool& tool, const options::RedmineOptions& redmine) {
  std::visit(
      [&redmine](const auto& subcommand) {
        using S = std::decay_t<decltype(subcommand)>;
        // Comes before the test for a run, so a subcommand's own complaint about the options wins
        // over the not-built error.
        if constexpr (requires { subcommand.check(redmine); }) {
          subcommand.check(redmine);
        }
        if constexpr (!HasRun<S>) {
          throw TextError(fmt::format("the {} source is not built yet", S::k_name));
        }
      },
      tool);
}

RunGuard run_subcommand(const Tool& tool, const SourceContext& source,
                        std::vector<PotentialIssue>& potential_issues) {
  return std::visit(
      [&](const auto& subcommand) -> RunGuard {
        using S = std::decay_t<decltype(subcommand)>;
        if constexpr (HasRun<S>) {
          return subcommand.run(source, potential_issues);
        } else {
          // `std::visit` instantiates the visitor for every alternative, so this branch must
          // compile as well.
          throw TextError(fmt::format("the {} source is not built yet", S::k_name));
        }
      },
      tool);
}

} // namespace ferrycat
