/*
 * Turns a dotnet-outdated report into issue text by walking projects, their target frameworks and
 * the dependencies of each. Every level is sorted through a vector of pointers, so nothing is
 * copied and the const report keeps its order. Text is only appended to the caller's string.
 */
#include "src/dotnet/outdated_markup.hpp"

#include "src/markup/markup.hpp"

#include <algorithm>
#include <functional>
#include <vector>

namespace ferrycat::dotnet {

namespace {

namespace outdated = dotnet_reports::outdated;

// Pointers into the report, ordered by name bytes; equal names keep their report order.
template <class T> std::vector<const T*> sorted_by_name(const std::vector<T>& items) {
  // The pointers are valid only while `items` lives and is not resized.
  std::vector<const T*> sorted;
  sorted.reserve(items.size());
  for (const auto& item : items) {
    sorted.push_back(&item);
  }
  // `std::string` compares bytes, so "B" comes before "a"; a plain `std::sort` could swap equal
  // names.
  std::stable_sort(
      sorted.begin(), sorted.end(), [](const T* a, const T* b) { return a->name < b->name; });
  return sorted;
}

void write_framework(std::string& out, markup::MarkupFormat format,
                     const outdated::Framework& framework) {
  out += "\n";
  out += markup::heading(format, 3, "Target Framework " + framework.name);
  out += "\r\n\n";
  // In Markdown the header starts with an LF of its own, in Textile it does not.
  out += markup::table_header(format,
                              {"Abhängigkeit", "Version", "aktuellste Version", "Art des Updates"});
  out += "\r\n";
  for (const auto* dependency : sorted_by_name(framework.dependencies)) {
    // No space precedes the next bar, so a row reads "| Polly| 7.2.0| 7.2.4| Minor|".
    out.append("| ").append(dependency->name);
    out.append("| ").append(dependency->resolved_version);
    out.append("| ").append(dependency->latest_version);
    out.append("| ").append(outdated::display(dependency->upgrade_severity));
    out.append("|\r\n");
  }
  out += "\n";
}

} // namespace

void write_outdated_as_markup(std::string& out, markup::MarkupFormat format,
                              const outdated::DotnetOutdatedData& report) {
  for (const auto* project : sorted_by_name(report.projects)) {
    // A project without frameworks still gets its heading.
    out += markup::heading(format, 2, "Projekt " + project->name);
    out += "\r\n";
    for (const auto* framework : sorted_by_name(project->target_frameworks)) {
      write_framework(out, format, *framework);
    }
  }
}

} // namespace ferrycat::dotnet
