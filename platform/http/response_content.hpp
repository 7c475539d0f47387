#pragma once

#include "platform/debug/debug.hpp"

#include <cstdint>
#include <optional>
#include <string>

namespace platform::http {

// An answer with a status from 400 to 599, as the API clients carry it in their errors: the
// status, the whole body as read, and the body read as the call's error entity when that
// succeeded.
template <class Entity> struct ResponseContent {
  std::uint16_t status = 0;
  std::string content;
  std::optional<Entity> entity;

  // `ResponseContent { status: 404, content: "[]", entity: Some(Status401) }`.
  void write_debug(platform::debug::Writer& w) const {
    w.record("ResponseContent")
        .field("status", status)
        .field("content", content)
        .field("entity", entity)
        .finish();
  }
};

} // namespace platform::http
