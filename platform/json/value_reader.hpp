#pragma once

#include "platform/json/error.hpp"
#include "platform/json/options.hpp"
#include "platform/json/text_reader.hpp"

#include <nlohmann/json_fwd.hpp>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace platform::json {

// The same pull interface as `TextReader`, walking a generic JSON value instead of text: the
// JSON-value form. Objects are visited in ascending byte order of their keys (the generic
// value holds each key once), and errors carry no position. The nesting bound applies here
// too, since a generic value built in code may be deeper than any parsed one.
class ValueReader {
public:
  using Held = const nlohmann::json*;

  ValueReader(const nlohmann::json& root, const ReadOptions& options);
  ~ValueReader();
  ValueReader(ValueReader&&) noexcept;
  ValueReader& operator=(ValueReader&&) noexcept;

  const ReadOptions& options() const { return *m_options; }
  bool tracks_path() const { return m_track_path; }

  Token peek();
  void read_null();
  bool read_bool();
  Number read_number();
  std::string_view read_string();

  void begin_array();
  bool first_element();
  bool next_element();
  void begin_object();
  std::optional<std::string_view> first_key();
  std::optional<std::string_view> next_key();
  void end_single_key_object();

  void skip_value() {}
  Held hold() const { return m_current; }
  // A reader over a held value; it does not track the path.
  ValueReader reread(Held held) const;
  void finish() {}
  // The value about to be read.
  const nlohmann::json& current() const { return *m_current; }
  // Arrays and objects open above the current value.
  std::size_t depth() const;

  [[noreturn]] void fail(std::string message) const;
  [[noreturn]] void fail_at_key(std::string message) const;
  [[noreturn]] void fail_invalid_type(std::string_view expected);
  [[noreturn]] void fail_invalid_value(std::string_view found, std::string_view expected) const;
  [[noreturn]] void fail_surplus_elements(std::size_t expected) const;
  [[noreturn]] void fail_expected_value() const;
  void relocate(Error&) const {}

private:
  struct Frames;

  const nlohmann::json* m_current;
  std::unique_ptr<Frames> m_frames;
  const ReadOptions* m_options;
  bool m_track_path;
  // Levels already open above the root of a reader over a held value.
  std::size_t m_base_depth = 0;
};

// The found value in error texts, as the text form describes it.
std::string describe_value(const nlohmann::json& value);

} // namespace platform::json
