/*
 * Writes the table of outdated packages and marks those the current project depends on directly.
 * The header is appended first, then the working directory's name is determined once, then each
 * row compares its dependent with it. The rows and has_outdated_packages use the same filter, so a
 * report gets rows exactly when it counts as outdated.
 */
#include "src/npm/outdated_markup.hpp"

#include "platform/utf8/utf8.hpp"
#include "src/markup/markup.hpp"
#include "src/npm/table_row.hpp"

#include <fmt/format.h>

#include <cstring>
#include <filesystem>
#include <optional>
#include <system_error>

namespace ferrycat::npm {

namespace {

// The last component of the working directory; none in the root directory or when it is not
// valid UTF-8.
std::optional<std::string> working_directory_name() {
  std::error_code ec;
  std::filesystem::path cwd = std::filesystem::current_path(ec);
  // The overload with an error code does not throw its own exception for a system error, so the
  // number can go into WorkingDirectoryError.
  if (ec) {
    throw WorkingDirectoryError(ec.value());
  }
  std::string name = cwd.filename().string();
  // The root must not give an empty name, because a missing dependent is compared as an empty
  // string and would match it.
  if (name.empty() || !platform::utf8::is_valid(name)) {
    return std::nullopt;
  }
  return name;
}

} // namespace

bool has_outdated_packages(const npm_reports::outdated::NpmOutdatedData& data) {
  return !outdated_packages(data).empty();
}

void write_outdated_as_markup(std::string& w, markup::MarkupFormat format,
                              const npm_reports::outdated::NpmOutdatedData& data) {
  w += markup::table_header(format,
                            {"Modul",
                             "neueste Version laut package.json",
                             "aktuellste Version",
                             "Modul was diese Abhängigkeit verwendet",
                             "Modul-Type",
                             "Homepage"});
  w += "\r\n";
  // This runs even when no row follows, so a vanished directory is an error for an empty table
  // too.
  const auto directory = working_directory_name();
  for (const auto& [name, status] : outdated_packages(data)) {
    std::string dependent = status.dependent.value_or("");
    if (directory && *directory == dependent) {
      dependent = "direkte Abhängigkeit";
    }
    detail::append_row(w,
                       {name,
                        status.wanted,
                        status.latest,
                        dependent,
                        status.package_type,
                        status.homepage.value_or("")});
  }
}

std::string WorkingDirectoryError::display() const {
  return fmt::format("failed to determine the current directory: {} (os error {})",
                     std::strerror(m_os_error),
                     m_os_error);
}

void WorkingDirectoryError::write_debug(platform::debug::Writer& w) const {
  w.record("WorkingDirectoryError").field("os_error", m_os_error).finish();
}

} // namespace ferrycat::npm
