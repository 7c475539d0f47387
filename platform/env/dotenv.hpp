#pragma once

#include "platform/env/environment.hpp"

#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

// The `.env` file that completes the environment at start-up. Format, one entry per line:
//   # comment                     blank lines and lines starting with "#" are skipped
//   NAME=value                    names are [A-Za-z_][A-Za-z0-9_]*; blanks around "=" ignored
//   export NAME=value             an optional "export " prefix
//   NAME=value # comment          unquoted: trimmed, ends at a blank followed by "#"
//   NAME='literal $ \ "'          single quotes: taken literally, may span lines
//   NAME="a\nb \"q\" \\"          double quotes: \n, \" and \\ are escapes, any other
//                                 backslash stays; may span lines
// After a closing quote only blanks and a comment may follow. Lines may end in CR LF; a leading
// UTF-8 byte order mark is skipped. No
// substitution of ${X}. Anything else (a line without "=", a bad name, an unterminated quote,
// a NUL byte) is malformed: parsing stops there and the entries before it stay.
namespace platform::env {

// The entries of `text` up to its first malformed line, in file order.
std::vector<Variable> parse_dotenv(std::string_view text);

// The first regular file named ".env" in `working_dir` or its nearest ancestor.
std::optional<std::filesystem::path> find_dotenv(const std::filesystem::path& working_dir);

// Sets each entry of the found `.env` file as a process variable unless that variable is
// already set (so of two entries for one name the first counts). A missing, unreadable or
// larger than 1 MiB file is ignored; nothing is reported. Start-up only: not thread-safe.
void load_dotenv(const std::filesystem::path& working_dir);

} // namespace platform::env
