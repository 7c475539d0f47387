/*
 * Holds the data of one issue attachment and describes how it maps to JSON. The description pairs
 * key names with member pointers, so the shared JSON code can work on the struct without a
 * hand-written codec here. The author is a nested record from the users header.
 */
#pragma once

#include "platform/json/json.hpp"
#include "platform/time/time.hpp"
#include "redmine_client/api/rfc3339.hpp"
#include "redmine_client/api/users.hpp"

#include <cstdint>
#include <optional>
#include <string>

namespace redmine_client::api::attachments {

// A file attached to an issue.
struct Attachment {
  std::uint64_t id = 0;
  std::string filename;
  std::uint64_t filesize = 0;
  // Optional members start without a value, which keeps "not given" apart from an empty text or a
  // count of zero.
  std::optional<std::string> content_type;
  std::optional<std::string> description;
  std::string content_url;
  users::UserEssentials author;
  platform::time::DateTime created_on;
  std::optional<std::string> thumbnail_url;
  std::optional<std::string> digest;
  std::optional<std::uint64_t> downloads;

  static constexpr auto json_record() {
    namespace json = platform::json;
    // A std::optional member is listed with json::optional, the others with json::field. The
    // creation time names Rfc3339 as its own codec.
    return json::record("Attachment",
                        json::field("id", &Attachment::id),
                        json::field("filename", &Attachment::filename),
                        json::field("filesize", &Attachment::filesize),
                        json::optional("content_type", &Attachment::content_type),
                        json::optional("description", &Attachment::description),
                        json::field("content_url", &Attachment::content_url),
                        json::field("author", &Attachment::author),
                        json::field("created_on", &Attachment::created_on).with<Rfc3339>(),
                        json::optional("thumbnail_url", &Attachment::thumbnail_url),
                        json::optional("digest", &Attachment::digest),
                        json::optional("downloads", &Attachment::downloads));
  }
};

} // namespace redmine_client::api::attachments
