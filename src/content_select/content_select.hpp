#pragma once

#include "platform/env/environment.hpp"
#include "platform/error/error.hpp"
#include "platform/error/variant_error.hpp"
#include "platform/time/time.hpp"
#include "platform/url/url.hpp"
#include "src/content_select/mailing.hpp"
#include "src/options/content_select_options.hpp"
#include "src/options/redmine_options.hpp"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

// The "content-select" source: asks the mailings API which mailings are listed, compares the
// answer with the state file, reports the mailings listed for longer than the maximum age and
// rewrites the state file.
namespace ferrycat::content_select {

// The scheme and host of the mailings API unless CONTENT_SELECT_API_URL names others.
inline constexpr std::string_view k_default_api_base = "https://api.content-select.com/";
inline constexpr std::string_view k_api_key_variable = "CONTENT_SELECT_API_KEY";
inline constexpr std::string_view k_api_url_variable = "CONTENT_SELECT_API_URL";

namespace error {

// What went wrong, in words, and the lower-level error it came from, if any. The debug form
// shows the cause when there is one, else the words.
struct Detail {
  std::string text;
  platform::ErrorPtr wrapped;

  const platform::Error* cause() const { return wrapped.get(); }
  void write_debug(platform::debug::Writer& w) const;
};

// CONTENT_SELECT_API_KEY is unset; carries the variable's name.
using ApiKeyNotPresent = platform::Case<"ApiKeyNotPresent", std::string>;
// CONTENT_SELECT_API_KEY is not valid UTF-8; carries the variable's name.
using ApiKeyNotUnicode = platform::Case<"ApiKeyNotUnicode", std::string>;
// CONTENT_SELECT_API_URL is no usable http(s) base.
using InvalidApiUrl = platform::Case<"InvalidApiUrl", Detail>;
// The answer's body is not a JSON array of mailings; the cause is the JSON error.
using Decode = platform::Case<"Decode", platform::ErrorPtr>;
// `--max-age` has more whole seconds than a signed 64-bit count holds.
using MaxAgeOutOfRange = platform::Case<"MaxAgeOutOfRange", std::string>;

} // namespace error

// A failure of the source itself; file, HTTP, JSON and time errors pass through as they are.
// Never carries the API key. Debug forms: `ApiKeyNotPresent("CONTENT_SELECT_API_KEY")`,
// `Decode(Error("…", line: 1, column: 2))`.
class Error
    : public platform::VariantError<Error, error::ApiKeyNotPresent, error::ApiKeyNotUnicode,
                                    error::InvalidApiUrl, error::Decode, error::MaxAgeOutOfRange> {
public:
  using VariantError::VariantError;

  static std::string describe(const error::ApiKeyNotPresent& c);
  static std::string describe(const error::ApiKeyNotUnicode& c);
  static std::string describe(const error::InvalidApiUrl& c);
  static std::string describe(const error::Decode& c);
  static std::string describe(const error::MaxAgeOutOfRange& c);
};

// A state file whose content does not parse: the reader's error with the file named before it,
// so that the file to repair is plain. Display and debug forms are the reader's own with
// "state file `{path}`: " before them; the reader's error is the cause.
class StateFileError : public platform::Error {
public:
  StateFileError(std::filesystem::path path, platform::ErrorPtr reading)
      : m_path(std::move(path)), m_reading(std::move(reading)) {}

  const std::filesystem::path& path() const { return m_path; }
  std::string display() const override;
  void write_debug(platform::debug::Writer& w) const override;
  const platform::Error* cause() const override { return m_reading.get(); }

private:
  std::filesystem::path m_path;
  platform::ErrorPtr m_reading;
};

// A mailing listed for longer than the maximum age: the subject and text of its issue, which
// is to be created when missing.
struct Report {
  std::uint64_t mailing_id = 0;
  std::string subject;
  std::string text;

  void write_debug(platform::debug::Writer& w) const;
};

// The API answered with a status outside 200 to 299: the process ends at once with `message`
// (it ends with a line feed) on standard error and exit status 1, without the error exit.
struct FailedRequest {
  std::string message;
};

// The reports in ascending mailing id order (none after a 204 answer), or the direct exit.
using Outcome = std::variant<std::vector<Report>, FailedRequest>;

// The mailings endpoint: the base (CONTENT_SELECT_API_URL or the built-in one) with the path
// "/api/mailings" and the query status, frontend_id, type, _limit in this order. Throws Error
// (InvalidApiUrl) for a variable that is not an http(s) URL or that carries credentials.
platform::url::Url mailings_url(const options::ContentSelectOptions& options,
                                const platform::env::Environment& environment);

// Runs the source once: the request, the state file read and rewritten (or removed on a 204
// answer), the reports. `clock` gives the run instant and the local offset of the texts.
// Throws Error, StateFileError, platform::http::Error, platform::fs::Error,
// platform::json::Error and platform::time::TimeError; any failure before the rewrite leaves
// the state file as it was.
// The caller holds the state folder's lock (platform::fs::FolderLock): temporary files that
// killed runs left beside the state are removed before the rewrite.
Outcome run_content_select(const options::ContentSelectOptions& options,
                           const options::RedmineOptions& redmine,
                           const platform::time::Clock& clock,
                           const platform::env::Environment& environment);

} // namespace ferrycat::content_select
