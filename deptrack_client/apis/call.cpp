/*
 * Builds and sends the GET requests behind the API calls and classifies what comes back. The
 * `add_query` overloads collect the present arguments into one list, which `send_get` appends to
 * the parsed URL before it sets the headers and hands the request to the configured client. A
 * missing client or a bad URL is thrown as a Builder error, the same type as a failed exchange, so
 * `exchange` needs a single catch.
 */
#include "deptrack_client/apis/call.hpp"

#include "platform/http/client.hpp"

namespace deptrack_client::apis::detail {

// Only nullopt is skipped: an empty string is still appended, as a key with an empty value.
void add_query(QueryPairs& query, std::string_view key, const std::optional<std::string>& value) {
  if (value) {
    query.emplace_back(std::string(key), *value);
  }
}

// A present false is appended as "false", which differs from leaving the key out.
void add_query(QueryPairs& query, std::string_view key, std::optional<bool> value) {
  if (value) {
    query.emplace_back(std::string(key), *value ? "true" : "false");
  }
}

platform::http::Response send_get(const configuration::Configuration& configuration,
                                  const std::string& url, const QueryPairs& query) {
  using platform::http::Error;
  if (!configuration.client) {
    throw Error(Error::Kind::Builder, url, "the configuration has no HTTP client");
  }
  std::optional<platform::url::Url> parsed;
  // `ParseError` is turned into the HTTP error here because `exchange` catches no other type.
  try {
    parsed = platform::url::Url::parse(url);
  } catch (const platform::url::ParseError& e) {
    throw Error(Error::Kind::Builder, url, "builder error: " + e.display());
  }
  platform::url::append_query_pairs(*parsed, query);
  platform::http::Request request(platform::http::Method::Get, parsed->href());
  if (configuration.user_agent) {
    request.header("User-Agent", *configuration.user_agent);
  }
  // Key and bearer token are independent; with both set, both headers go out.
  if (configuration.api_key) {
    request.header("X-Api-Key", configuration.api_key->header_value(), true);
  }
  if (configuration.bearer_access_token) {
    request.bearer_auth(*configuration.bearer_access_token);
  }
  return configuration.client->send(request);
}

ContentType content_type_of(const platform::http::Response& response) {
  return ContentType::from(response.content_type().value_or("application/octet-stream"));
}

platform::json::Error wrong_content_type(std::string_view received, std::string_view target) {
  return platform::json::Error(
      platform::json::Error::Category::Data,
      fmt::format(
          "Received `{}` content type response that cannot be converted to `{}`", received, target),
      platform::json::Position{0, 0});
}

} // namespace deptrack_client::apis::detail
