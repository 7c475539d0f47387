/*
 * Formats the date before touching the writer, so a date without a text form leaves no partial
 * output.
 */
#include "redmine_client/api/rfc3339.hpp"

namespace redmine_client::api {

void DateText::write(json::Writer& w, const Date& value) {
  auto text = value.format();
  if (!text) {
    throw json::Error(json::Error::Category::Write, "failed formatting `Date`");
  }
  w.string(*text);
}

} // namespace redmine_client::api
