/*
 * Renders a command definition as help text. `collect_sections` turns arguments and subcommands
 * into titled lists of entries, each a label with its help lines; `render_help` then measures the
 * labels to find the help columns and has `write_entry` lay out each entry. Measuring needs the
 * complete sections, so nothing of them is written before all are collected. `render_usage` builds
 * the usage line on its own, directly from the definition.
 */
#include "platform/cli/help.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <vector>

namespace platform::cli {

namespace {

constexpr std::string_view k_default_heading = "Options";
constexpr std::string_view k_commands_heading = "Commands";

// The label includes its own leading blanks, so its size is the full width it takes on the line.
struct Entry {
  std::string label;
  // The first line follows the label; the others stand below it in the help column.
  std::vector<std::string> lines;
};

struct Section {
  std::string title;
  std::vector<Entry> entries;
};

// Without a short name, six blanks stand in for "  -p, ", so that all long names start in the same
// column.
std::string option_label(const Arg& arg) {
  std::string label = arg.short_name ? fmt::format("  -{}", *arg.short_name) : std::string("    ");
  if (arg.long_name) {
    label += arg.short_name ? fmt::format(", --{}", *arg.long_name)
                            : fmt::format("  --{}", *arg.long_name);
  }
  if (arg.action != Action::SetTrue) {
    label += fmt::format(" <{}>", value_name_of(arg));
  }
  return label;
}

// Allowed values appear in one of two forms: inline as "[possible values: a, b]" when none has a
// help text, or as a list below the help when at least one does.
Entry arg_entry(const Arg& arg) {
  Entry entry;
  entry.label = arg.positional ? fmt::format("  <{}>", value_name_of(arg)) : option_label(arg);
  std::string first = arg.help;
  const auto append = [&first](const std::string& part) {
    first += first.empty() ? part : " " + part;
  };
  const bool values_have_help = std::any_of(arg.possible_values.begin(),
                                            arg.possible_values.end(),
                                            [](const PossibleValue& v) { return !v.help.empty(); });
  if (!arg.possible_values.empty() && !values_have_help) {
    std::vector<std::string_view> names;
    for (const auto& value : arg.possible_values) {
      names.push_back(value.name);
    }
    append(fmt::format("[possible values: {}]", fmt::join(names, ", ")));
  }
  if (arg.default_value) {
    append(fmt::format("[default: {}]", *arg.default_value));
  }
  // Pushed even when empty: the first line belongs beside the label, and without this one
  // "Possible values:" would move up there.
  entry.lines.push_back(std::move(first));
  if (values_have_help) {
    std::size_t width = 0;
    for (const auto& value : arg.possible_values) {
      width = std::max(width, value.name.size());
    }
    entry.lines.emplace_back("Possible values:");
    for (const auto& value : arg.possible_values) {
      std::string line = fmt::format("- {}:", value.name);
      if (!value.help.empty()) {
        // Pads to the longest name so the help texts align: with the names "a" and "long" the
        // width is 4, so "- a:" gets 4 blanks and "- long:" gets 1.
        line += std::string(width - value.name.size() + 1, ' ') + value.help;
      }
      entry.lines.push_back(std::move(line));
    }
  }
  return entry;
}

// Finds the section or appends it, so sections keep the order in which their headings first occur.
// The reference holds only until the next append, which may move the vector's elements.
Section& section_named(std::vector<Section>& sections, std::string_view title) {
  auto it = std::find_if(
      sections.begin(), sections.end(), [&](const Section& s) { return s.title == title; });
  if (it != sections.end()) {
    return *it;
  }
  sections.push_back(Section{std::string(title), {}});
  return sections.back();
}

std::vector<Section> collect_sections(const Command& command) {
  std::vector<Section> sections;
  Section arguments{"Arguments", {}};
  Section commands{std::string(k_commands_heading), {}};
  // "Options" comes first among the option sections even when its first member is not.
  sections.push_back(Section{std::string(k_default_heading), {}});
  for (const Arg& arg : command.args()) {
    if (arg.positional) {
      arguments.entries.push_back(arg_entry(arg));
    } else {
      section_named(sections, arg.heading.value_or(std::string(k_default_heading)))
          .entries.push_back(arg_entry(arg));
    }
  }
  // Taken after the loop, since appending sections there could leave an earlier reference
  // dangling. The front is still "Options" because new sections go to the back.
  Section& options = sections.front();
  options.entries.push_back(Entry{"  -h, --help", {"Print help"}});
  if (command.version_text()) {
    options.entries.push_back(Entry{"  -V, --version", {"Print version"}});
  }
  for (const Command& sub : command.subcommands()) {
    commands.entries.push_back(Entry{fmt::format("  {}", sub.name()), {sub.about_text()}});
  }
  // Final order: arguments, commands, then the option sections. Empty ones are dropped, but
  // "Options" remains in any case because it holds at least the --help entry.
  std::vector<Section> ordered;
  if (!arguments.entries.empty()) {
    ordered.push_back(std::move(arguments));
  }
  if (!commands.entries.empty()) {
    ordered.push_back(std::move(commands));
  }
  for (auto& section : sections) {
    if (!section.entries.empty()) {
      ordered.push_back(std::move(section));
    }
  }
  return ordered;
}

void write_entry(std::string& out, const Entry& entry, std::size_t column) {
  out += entry.label;
  bool first = true;
  for (const auto& line : entry.lines) {
    // An empty line prints nothing, not even padding, so no trailing blanks arise. It still uses
    // up the place beside the label, and the next line starts below it.
    if (line.empty()) {
      first = false;
      continue;
    }
    // The subtraction cannot wrap, as the column is the widest label of its kind plus 2. With
    // column 14, a label of 10 characters gets 4 blanks, while later lines get all 14.
    const std::size_t indent = first ? column - entry.label.size() : column;
    if (!first) {
      out += '\n';
    }
    out += std::string(indent, ' ');
    out += line;
    first = false;
  }
  out += '\n';
}

} // namespace

std::string render_usage(const Command& command, std::string_view path) {
  std::string usage(path);
  usage += " [OPTIONS]";
  for (const Arg& arg : command.args()) {
    // Optional options are covered by "[OPTIONS]"; required ones are spelled out, since the
    // command cannot do without them.
    if (!arg.positional && arg.required) {
      usage += " " + describe(arg);
    }
  }
  // A second pass puts the positionals after all required options, whatever the order of
  // declaration; brackets mark the optional ones.
  for (const Arg& arg : command.args()) {
    if (arg.positional) {
      usage += arg.required ? fmt::format(" <{}>", value_name_of(arg))
                            : fmt::format(" [{}]", value_name_of(arg));
    }
  }
  if (!command.subcommands().empty()) {
    usage += command.is_subcommand_required() ? " <COMMAND>" : " [COMMAND]";
  }
  return usage;
}

std::string render_help(const Command& command, std::string_view path) {
  std::string out;
  if (!command.about_text().empty()) {
    out += command.about_text();
    out += "\n\n";
  }
  out += fmt::format("Usage: {}\n", render_usage(command, path));
  const std::vector<Section> sections = collect_sections(command);
  // Arguments and options share one help column; the command list has its own, so that long
  // option names do not push the short command descriptions far to the right.
  const auto column_of = [&](bool commands) {
    std::size_t width = 0;
    for (const auto& section : sections) {
      // Comparing the two bools lets one lambda serve both columns: it keeps the command list when
      // `commands` is true and every other section when it is false.
      if ((section.title == k_commands_heading) == commands) {
        for (const auto& entry : section.entries) {
          width = std::max(width, entry.label.size());
        }
      }
    }
    // Leaves two blanks between the widest label and its help.
    return width + 2;
  };
  const std::size_t command_column = column_of(true);
  const std::size_t option_column = column_of(false);
  for (const auto& section : sections) {
    out += fmt::format("\n{}:\n", section.title);
    const bool commands = section.title == k_commands_heading;
    for (const auto& entry : section.entries) {
      write_entry(out, entry, commands ? command_column : option_column);
    }
  }
  if (!command.after_help_text().empty()) {
    out += fmt::format("\n{}\n", command.after_help_text());
  }
  return out;
}

} // namespace platform::cli
