#pragma once

#include "npm_reports/outdated.hpp"
#include "platform/error/error.hpp"
#include "src/markup/markup_format.hpp"

#include <cstddef>
#include <map>
#include <string>

namespace ferrycat::npm {

// The entries (name, status) of a report whose `wanted` text differs from their `latest`
// text, byte for byte, found lazily while iterating, in the report's name order.
class OutdatedPackages {
public:
  using Map = std::map<std::string, npm_reports::outdated::PackageStatus>;

  class Iterator {
  public:
    using value_type = Map::value_type;
    using difference_type = std::ptrdiff_t;
    Iterator() = default;
    Iterator(Map::const_iterator it, Map::const_iterator end) : m_it(it), m_end(end) { settle(); }
    const value_type& operator*() const { return *m_it; }
    const value_type* operator->() const { return &*m_it; }
    Iterator& operator++() {
      ++m_it;
      settle();
      return *this;
    }
    Iterator operator++(int) {
      Iterator old = *this;
      ++*this;
      return old;
    }
    friend bool operator==(const Iterator& a, const Iterator& b) { return a.m_it == b.m_it; }

  private:
    void settle() {
      while (m_it != m_end && m_it->second.wanted == m_it->second.latest) {
        ++m_it;
      }
    }
    Map::const_iterator m_it;
    Map::const_iterator m_end;
  };

  explicit OutdatedPackages(const Map& packages) : m_packages(&packages) {}
  Iterator begin() const { return {m_packages->begin(), m_packages->end()}; }
  Iterator end() const { return {m_packages->end(), m_packages->end()}; }
  bool empty() const { return begin() == end(); }

private:
  const Map* m_packages;
};

// The outdated entries of `data`; `data` must outlive the result.
inline OutdatedPackages outdated_packages(const npm_reports::outdated::NpmOutdatedData& data) {
  return OutdatedPackages(data.packages);
}

// Whether `outdated_packages` yields anything: the run then asks for a new issue.
bool has_outdated_packages(const npm_reports::outdated::NpmOutdatedData& data);

// Appends the table of outdated packages. A dependent equal to the name of the working
// directory reads "direkte Abhängigkeit". Throws `WorkingDirectoryError` when the working
// directory cannot be determined; the table header is then already written.
void write_outdated_as_markup(std::string& w, markup::MarkupFormat format,
                              const npm_reports::outdated::NpmOutdatedData& data);

// The working directory could not be determined. "failed to determine the current
// directory: {reason} (os error {})".
class WorkingDirectoryError : public platform::Error {
public:
  explicit WorkingDirectoryError(int os_error) : m_os_error(os_error) {}
  int os_error() const { return m_os_error; }
  std::string display() const override;
  void write_debug(platform::debug::Writer& w) const override;

private:
  int m_os_error;
};

} // namespace ferrycat::npm
