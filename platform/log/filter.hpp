#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::log {

enum class Level { Trace, Debug, Info, Warn, Error };

// "TRACE", "DEBUG", "INFO", "WARN", "ERROR".
std::string_view level_name(Level level);

// Which events are written. Text form: comma-separated directives, each a level (`trace`,
// `debug`, `info`, `warn`, `error`, `off`; ASCII case ignored) that sets the default, or
// `target=level` for a target and every `target::…` below it. Blanks around directives and
// around "=" are ignored, and so are empty directives ("debug,"); of several directives for the
// same target (or several bare levels) the last one counts. Targets not matched by any directive
// get the default, which is "info" unless a bare level says otherwise. The longest matching
// target wins.
class Filter {
public:
  // Everything at INFO and above, for every target.
  Filter() = default;

  // The filter of `text`, or nothing if any directive is invalid or the text is not UTF-8.
  static std::optional<Filter> parse(std::string_view text);
  // The filter for the value of FERRYCAT_LOG: unset, empty, invalid or not UTF-8 gives the
  // default "info" filter.
  static Filter from_env_value(std::optional<std::string_view> value);

  bool enabled(Level level, std::string_view target) const;
  // The most verbose level any target can have written; nothing for a filter that is all off.
  std::optional<Level> most_verbose() const;

private:
  struct Directive {
    std::string target;
    std::optional<Level> min; // nothing: off
  };

  std::optional<Level> m_default = Level::Info;
  // Longest target first, so the first match is the longest matching one.
  std::vector<Directive> m_directives;
};

} // namespace platform::log
