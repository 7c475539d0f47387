/*
 * Checks the printed forms of Error and which cases hand out a cause. A table pairs errors from
 * the factory functions with their exact display and debug texts, so a new wording in a describe
 * overload needs the same change here. A second test compares a wrapping case with two plain ones.
 */
#include "platform/http/error.hpp"
#include "platform/url/url.hpp"
#include "redmine_client/lib/error.hpp"

#include <gtest/gtest.h>

namespace redmine_client {
namespace {

struct Case {
  const char* name;
  Error error;
  std::string display;
  std::string debug;
};

TEST(Error, DisplayAndDebugFormsOfEveryVariant) {
  // The URL carries a password, `pw`. Both expected forms show `***` in its place, so wrapping the
  // HTTP error must not bring the password back.
  const platform::http::Error http(
      platform::http::Error::Kind::Timeout, "http://u:pw@h/x", "operation timed out");
  const platform::url::ParseError url(platform::url::ParseError::Kind::RelativeUrlWithoutBase);
  const Case cases[] = {
      {"http",
       Error::http_client(platform::share(http)),
       "HTTP client (libcurl) error: error sending request for url (http://u:***@h/x): "
       "operation timed out",
       R"(HttpClientError(Timeout { url: "http://u:***@h/x", message: "operation timed out" }))"},
      {"url",
       Error::url_parse(platform::share(url)),
       "error when parsing URL: relative URL without a base",
       "UrlParseError(RelativeUrlWithoutBase)"},
      {"empty",
       Error::empty_response_body(204),
       "empty response body with status: 204 No Content",
       "EmptyResponseBody(204)"},
      {"non-object",
       Error::non_object_response_body(200),
       "JSON but non-object response body with status: 200 OK",
       "NonObjectResponseBody(200)"},
      {"missing",
       Error::pagination_key_missing("offset"),
       "JSON wrapper pagination key missing: offset",
       R"(PaginationKeyMissing("offset"))"},
      {"wrong type",
       Error::pagination_key_has_wrong_type("limit"),
       "JSON wrapper pagination key has an unexpected type: limit",
       R"(PaginationKeyHasWrongType("limit"))"},
      {"status",
       Error::http_error_response(404),
       "HTTP Error response: 404 Not Found",
       "HttpErrorResponse(404)"},
      {"odd status",
       Error::http_error_response(599),
       "HTTP Error response: 599 <unknown status code>",
       "HttpErrorResponse(599)"},
      {"stuck",
       Error::pagination_no_progress(100),
       "JSON wrapper pagination does not advance at offset: 100",
       "PaginationNoProgress(100)"},
  };
  for (const auto& c : cases) {
    // Names the row in a failure message, since all rows share the two expectations.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.error.display(), c.display);
    EXPECT_EQ(c.error.debug(), c.debug);
  }
}

TEST(Error, OnlyWrappingVariantsHaveACause) {
  const platform::url::ParseError url(platform::url::ParseError::Kind::EmptyHost);
  const Error wrapped = Error::url_parse(platform::share(url));
  // An ASSERT, because the next line dereferences the cause: a null pointer has to end the test
  // here.
  ASSERT_NE(wrapped.cause(), nullptr);
  EXPECT_EQ(wrapped.cause()->display(), "empty host");
  // A status or a key is the whole payload of these cases, so there is no inner error to return.
  EXPECT_EQ(Error::http_error_response(500).cause(), nullptr);
  EXPECT_EQ(Error::pagination_key_missing("issues").cause(), nullptr);
}

} // namespace
} // namespace redmine_client
