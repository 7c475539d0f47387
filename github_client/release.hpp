#pragma once

#include "platform/json/json.hpp"
#include "platform/url/url.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace github_client {

// Reads a JSON string as an absolute URL and keeps its normalised serialization; a text that
// is no URL fails the answer with the URL parser's reason.
struct NormalisedUrl {
  template <class R> static void read(R& r, std::string& out) {
    if (r.peek() != platform::json::Token::String) {
      r.fail_invalid_type("a string");
    }
    const std::string_view text = r.read_string();
    try {
      out = platform::url::Url::parse(text).href();
    } catch (const platform::url::ParseError& e) {
      r.fail(e.display());
    }
  }
  static void write(platform::json::Writer& w, const std::string& value) { w.string(value); }
};

// One release of a repository as the releases list gives it; keys the record does not list
// are skipped. GitHub sends null `name`, `body` and `published_at` for drafts.
struct Release {
  // The release's web page in its normalised URL form (a text that is no URL fails the answer).
  std::string html_url;
  std::optional<std::uint64_t> id;
  std::string tag_name;
  std::optional<std::string> name;
  bool draft = false;
  bool prerelease = false;
  // RFC 3339 texts, kept as given.
  std::optional<std::string> created_at;
  std::optional<std::string> published_at;
  // The release notes in Markdown.
  std::optional<std::string> body;

  static constexpr auto json_record() {
    namespace json = platform::json;
    return json::record("Release",
                        json::field("html_url", &Release::html_url).with<NormalisedUrl>(),
                        json::optional("id", &Release::id),
                        json::field("tag_name", &Release::tag_name),
                        json::optional("name", &Release::name),
                        json::field("draft", &Release::draft),
                        json::field("prerelease", &Release::prerelease),
                        json::optional("created_at", &Release::created_at),
                        json::optional("published_at", &Release::published_at),
                        json::optional("body", &Release::body));
  }
};

} // namespace github_client
