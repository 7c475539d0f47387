/*
 * Sorts an answer's media type by substring tests, without parsing it, so
 * "application/problem+json; charset=utf-8" counts as JSON, and writes the resulting kind in debug
 * form, with the text kept for the unsupported one.
 */
#include "platform/http/content_type.hpp"

namespace platform::http {

ContentType ContentType::from(std::string_view media_type) {
  if (media_type.starts_with("application") && media_type.find("json") != std::string_view::npos) {
    return {Kind::Json, {}};
  }
  if (media_type.starts_with("text/plain")) {
    return {Kind::Text, {}};
  }
  return {Kind::Unsupported, std::string(media_type)};
}

void ContentType::write_debug(platform::debug::Writer& w) const {
  switch (kind) {
  case Kind::Json:
    w.raw("Json");
    break;
  case Kind::Text:
    w.raw("Text");
    break;
  case Kind::Unsupported:
    w.tuple("Unsupported").field(media_type).finish();
    break;
  }
}

} // namespace platform::http
