#include "platform/http/status.hpp"

#include <gtest/gtest.h>

namespace platform::http {
namespace {

TEST(StatusText, CodeAndRegisteredPhrase) {
  struct Case {
    int code;
    const char* text;
  };
  const Case cases[] = {
      {200, "200 OK"},
      {204, "204 No Content"},
      {302, "302 Found"},
      {401, "401 Unauthorized"},
      {403, "403 Forbidden"},
      {404, "404 Not Found"},
      {418, "418 I'm a teapot"},
      {421, "421 Misdirected Request"},
      {422, "422 Unprocessable Entity"},
      {425, "425 Too Early"},
      {503, "503 Service Unavailable"},
      {511, "511 Network Authentication Required"},
      {0, "0 <unknown status code>"},
      {306, "306 <unknown status code>"},
      {599, "599 <unknown status code>"},
      {600, "600 <unknown status code>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(status_text(c.code), c.text);
  }
  EXPECT_EQ(reason_phrase(404), "Not Found");
  EXPECT_EQ(reason_phrase(599), std::nullopt);
}

} // namespace
} // namespace platform::http
