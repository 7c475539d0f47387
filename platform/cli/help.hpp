#pragma once

#include "platform/cli/command.hpp"

#include <string>
#include <string_view>

namespace platform::cli {

// The usage line of `command` without "Usage: ", such as
// "ferrycat [OPTIONS] --project <PROJECT_ID_OR_NAME> <COMMAND>"; `path` is the command's name
// with its parents' names before it.
std::string render_usage(const Command& command, std::string_view path);

// The whole help page: about, usage, then "Arguments:", "Commands:", "Options:" and each further
// heading in the order of its first argument, then the text after the help. Help texts are
// written as defined, not wrapped; defaults and possible values follow them.
std::string render_help(const Command& command, std::string_view path);

} // namespace platform::cli
