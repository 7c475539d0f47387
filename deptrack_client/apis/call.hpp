#pragma once

#include "deptrack_client/apis/configuration.hpp"
#include "deptrack_client/apis/content_type.hpp"
#include "deptrack_client/apis/error.hpp"
#include "deptrack_client/apis/urlencode.hpp"
#include "deptrack_client/models/reading.hpp"
#include "platform/http/message.hpp"
#include "platform/url/url.hpp"

#include <fmt/format.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The frame that all calls share: request, status and content-type roads, list and record reading.
namespace deptrack_client::apis::detail {

using QueryPairs = std::vector<platform::url::QueryPair>;

// Appends (key, value) when the argument is present; booleans as "true" or "false".
void add_query(QueryPairs& query, std::string_view key, const std::optional<std::string>& value);
void add_query(QueryPairs& query, std::string_view key, std::optional<bool> value);

// Sends GET `url` with the query appended and the setting's headers. Throws
// `platform::http::Error` for a URL or header that cannot be sent or a failed exchange.
platform::http::Response send_get(const configuration::Configuration& configuration,
                                  const std::string& url, const QueryPairs& query);

// The answer's content type: the first Content-Type when it is visible ASCII, else
// "application/octet-stream".
ContentType content_type_of(const platform::http::Response& response);

// The JSON error of a success answer that is not JSON: `received` names the media type,
// `target` the list type ("Vec&lt;models::Component&gt;"); line and column are 0.
platform::json::Error wrong_content_type(std::string_view received, std::string_view target);

// Sends the request and ends the call for a failed exchange or a status from 400 to 599, whose
// body `Entity::deserialize(body)` reads; returns the answer of any other status.
template <class Entity>
platform::http::Response exchange(const configuration::Configuration& configuration,
                                  const std::string& url, const QueryPairs& query) {
  platform::http::Response response;
  try {
    response = send_get(configuration, url, query);
  } catch (platform::http::Error& e) {
    throw Error<Entity>(std::move(e));
  }
  if (response.status >= 400 && response.status <= 599) {
    ResponseContent<Entity> content;
    content.status = static_cast<std::uint16_t>(response.status);
    content.content = std::move(response.body);
    try {
      content.entity = Entity::deserialize(content.content);
    } catch (const platform::json::Error&) {
      // A body that is not one of the documented shapes leaves the entity absent.
    }
    throw Error<Entity>(std::move(content));
  }
  return response;
}

// Reads the body of an answer that `exchange` returned as one `T`, by its content type.
template <class T, class Entity>
T read_answer(const platform::http::Response& response, std::string_view target) {
  ContentType type = content_type_of(response);
  switch (type.kind) {
  case ContentType::Kind::Json:
    try {
      return models::from_text<T>(response.body);
    } catch (platform::json::Error& e) {
      throw Error<Entity>(std::move(e));
    }
  case ContentType::Kind::Text:
    throw Error<Entity>(wrong_content_type("text/plain", target));
  case ContentType::Kind::Unsupported:
    break;
  }
  throw Error<Entity>(wrong_content_type(type.media_type, target));
}

// Runs one list call: `Entity::deserialize(body)` reads error bodies, `Record` the list elements.
template <class Record, class Entity>
std::vector<Record> call(const configuration::Configuration& configuration, const std::string& url,
                         const QueryPairs& query, std::string_view target) {
  const platform::http::Response response = exchange<Entity>(configuration, url, query);
  return read_answer<std::vector<Record>, Entity>(response, target);
}

// Runs one call of a single record, absent when a success answer has no body.
template <class Record, class Entity>
std::optional<Record> call_one(const configuration::Configuration& configuration,
                               const std::string& url, const QueryPairs& query,
                               std::string_view target) {
  const platform::http::Response response = exchange<Entity>(configuration, url, query);
  // Tested before the content type, which such an answer does not have.
  if (response.status >= 200 && response.status <= 299 && response.body.empty()) {
    return std::nullopt;
  }
  return read_answer<Record, Entity>(response, target);
}

} // namespace deptrack_client::apis::detail
