/*
 * Converts the audit's special field shapes between JSON and C++: RFC 3339 times, module paths
 * joined by `>`, and lists of resolves. Each reading rule is written once as a template, and the
 * public overloads for the text and value readers only forward to it. The writers produce the same
 * textual forms that the readers accept.
 */
#include "npm_reports/audit_fields.hpp"

#include "npm_reports/positional.hpp"

#include <fmt/format.h>

namespace npm_reports::audit {

namespace {

template <class R> platform::time::DateTime read_rfc3339(R& r) {
  if (r.peek() != json::Token::String) {
    r.fail_invalid_type("a string");
  }
  std::string text(r.read_string());
  try {
    return platform::time::parse_rfc3339(text);
  } catch (const platform::time::TimeError& e) {
    // Turns the time parser's error into a failure of the reader, so a bad date is reported like
    // other bad JSON input.
    r.fail(e.display());
  }
}

// Only a JSON null gives an empty result; an empty string still goes to the time parser. The null
// has to be consumed, or the reader would be left standing on it.
template <class R> std::optional<platform::time::DateTime> read_optional_rfc3339(R& r) {
  if (r.peek() == json::Token::Null) {
    r.read_null();
    return std::nullopt;
  }
  return read_rfc3339(r);
}

template <class R> ModulePath read_module_path(R& r) {
  if (r.peek() != json::Token::String) {
    r.fail_invalid_type("a string");
  }
  return split_module_path(r.read_string());
}

template <class R> std::vector<ModulePath> read_module_paths(R& r) {
  std::vector<ModulePath> out;
  json::read_elements(r, "a sequence", [&](std::size_t) { out.push_back(read_module_path(r)); });
  return out;
}

// Anything but an array goes to the record reader, which also reports values of the wrong type. An
// array gives id, path, dev, optional and bundled in that order: in `[12, "a>b", false, false,
// true]` the path becomes two segments and only bundled is set.
template <class R> Resolves read_resolves(R& r) {
  if (r.peek() != json::Token::Array) {
    return json::read<Resolves>(r);
  }
  Resolves out;
  detail::Positional<R> p(r, "struct Resolves with 5 elements");
  p.next([&](R& e) { out.id = json::read<std::uint64_t>(e); });
  p.next([&](R& e) { out.path = read_module_path(e); });
  p.next([&](R& e) { out.dev = json::read<bool>(e); });
  p.next([&](R& e) { out.optional = json::read<bool>(e); });
  p.next([&](R& e) { out.bundled = json::read<bool>(e); });
  p.finish();
  return out;
}

template <class R> void read_resolves_list(R& r, std::vector<Resolves>& out) {
  // Drops what the caller's vector held, so the result is the list just read and not an addition
  // to it. If an element fails, the ones before it stay in `out`.
  out.clear();
  json::read_elements(r, "a sequence", [&](std::size_t) { out.push_back(read_resolves(r)); });
}

} // namespace

// A path of one or more segments, none containing `>`, comes back unchanged from
// split_module_path.
std::string join_module_path(const ModulePath& path) {
  std::string out;
  for (std::size_t i = 0; i < path.size(); ++i) {
    if (i > 0) {
      out += '>';
    }
    out += path[i];
  }
  return out;
}

// Gives at least one segment, and keeps empty ones: "a>>b" becomes "a", "" and "b", and an empty
// text becomes a single empty segment.
ModulePath split_module_path(std::string_view text) {
  ModulePath out;
  std::size_t start = 0;
  while (true) {
    std::size_t pos = text.find('>', start);
    if (pos == std::string_view::npos) {
      out.emplace_back(text.substr(start));
      return out;
    }
    out.emplace_back(text.substr(start, pos - start));
    // After a final `>` this equals the text's length, which find and substr both accept, so the
    // last segment is empty.
    start = pos + 1;
  }
}

platform::time::DateTime deserialize_rfc3339(json::TextReader& r) {
  return read_rfc3339(r);
}
platform::time::DateTime deserialize_rfc3339(json::ValueReader& r) {
  return read_rfc3339(r);
}
std::optional<platform::time::DateTime> deserialize_optional_rfc3339(json::TextReader& r) {
  return read_optional_rfc3339(r);
}
std::optional<platform::time::DateTime> deserialize_optional_rfc3339(json::ValueReader& r) {
  return read_optional_rfc3339(r);
}
ModulePath deserialize_module_path(json::TextReader& r) {
  return read_module_path(r);
}
ModulePath deserialize_module_path(json::ValueReader& r) {
  return read_module_path(r);
}
std::vector<ModulePath> deserialize_module_path_vec(json::TextReader& r) {
  return read_module_paths(r);
}
std::vector<ModulePath> deserialize_module_path_vec(json::ValueReader& r) {
  return read_module_paths(r);
}

void Rfc3339::write(json::Writer& w, const platform::time::DateTime& value) {
  w.string(platform::time::format_rfc3339(value));
}

// An empty value is written as an explicit null, which read_optional_rfc3339 reads back as empty.
void OptionalRfc3339::write(json::Writer& w, const std::optional<platform::time::DateTime>& value) {
  if (value) {
    Rfc3339::write(w, *value);
  } else {
    w.null();
  }
}

void ModulePathText::write(json::Writer& w, const ModulePath& value) {
  w.string(join_module_path(value));
}

// Writes one joined string per path, not nested arrays, to match read_module_paths.
void ModulePathTexts::write(json::Writer& w, const std::vector<ModulePath>& value) {
  w.begin_array();
  for (const auto& path : value) {
    w.string(join_module_path(path));
  }
  w.end_array();
}

void ResolvesList::read(json::TextReader& r, std::vector<Resolves>& out) {
  read_resolves_list(r, out);
}
void ResolvesList::read(json::ValueReader& r, std::vector<Resolves>& out) {
  read_resolves_list(r, out);
}

} // namespace npm_reports::audit
