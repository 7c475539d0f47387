#include "platform/http/error.hpp"
#include "platform/http/message.hpp"
#include "platform/url/url.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace platform::http {
namespace {

TEST(BasicAuthorization, EncodesUserColonPassword) {
  struct Case {
    const char* user;
    const char* password;
    const char* value;
  };
  const Case cases[] = {
      {"Aladdin", "open sesame", "Basic QWxhZGRpbjpvcGVuIHNlc2FtZQ=="},
      {"user", "", "Basic dXNlcjo="},
      {"ab", "c", "Basic YWI6Yw=="},
      {"a", "b:c", "Basic YTpiOmM="},
      {"", "", "Basic Og=="},
      {"jürgen", "pä", "Basic asO8cmdlbjpww6Q="},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(basic_authorization(c.user, c.password), c.value);
  }
  // Past the encoder's piece size: "aaa" is "YWFh", and the last group "aa:" is "YWE6".
  const std::size_t groups = std::size_t{1} << 20;
  std::string expected = "Basic ";
  for (std::size_t i = 0; i < groups; ++i) {
    expected += "YWFh";
  }
  expected += "YWE6";
  EXPECT_EQ(basic_authorization(std::string((3 * groups) + 2, 'a'), ""), expected);
}

TEST(RequestDebug, MasksSensitiveHeadersAndTheUrlPasswordAndHidesTheBody) {
  Request request(Method::Post, "https://bot:hunter2@example.com/issues.json?");
  request.header("Accept", "application/json")
      .header("x-redmine-api-key", "secret-key", true)
      .basic_auth("bot", "hunter2")
      .body_bytes("application/json", R"({"password":"hunter2"})");
  const auto form = debug::to_string(request);
  EXPECT_EQ(form,
            R"(Request { method: POST, url: "https://bot:***@example.com/issues.json?", )"
            R"(headers: {"Accept": "application/json", "x-redmine-api-key": ***, )"
            R"("Authorization": ***}, body: Some(Body { media_type: "application/json", )"
            R"(length: 22 }) })");
  EXPECT_EQ(form.find("hunter2"), std::string::npos);
  EXPECT_EQ(request.headers.back().value, "Basic Ym90Omh1bnRlcjI=");

  Request bearer(Method::Get, "http://h/");
  bearer.bearer_auth("tok");
  EXPECT_EQ(bearer.headers.at(0).value, "Bearer tok");
  EXPECT_TRUE(bearer.headers.at(0).sensitive);
  EXPECT_EQ(
      debug::to_string(bearer),
      R"(Request { method: GET, url: "http://h/", headers: {"Authorization": ***}, body: None })");
}

TEST(MaskUrlPassword, MasksOnlyANonEmptyPassword) {
  struct Case {
    const char* in;
    const char* out;
  };
  const Case cases[] = {
      {"https://u:p@h/x?q", "https://u:***@h/x?q"},
      {"https://u:p@ss@h:8443/", "https://u:***@h:8443/"},
      {"https://u@h/", "https://u@h/"},
      {"https://u:@h/", "https://u:@h/"},
      {"https://h/a@b?c:d@e", "https://h/a@b?c:d@e"},
      {"host:3000", "host:3000"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(mask_url_password(c.in), c.out);
  }
}

TEST(MaskUrlPassword, MasksThePasswordInEverySpellingTheUrlParserTakes) {
  struct Case {
    const char* in;
    const char* out;
  };
  const Case cases[] = {
      {"http:/u:pw@h/x", "http:/u:***@h/x"},
      {"http:u:pw@h", "http:u:***@h"},
      {R"(http:\\u:pw@h)", R"(http:\\u:***@h)"},
      {R"(hTtPs:/\u:pw@h:8443/)", R"(hTtPs:/\u:***@h:8443/)"},
      {"HTTP:///u:pw@h", "HTTP:///u:***@h"},
      {"ws:u:pw@h", "ws:u:***@h"},
      {"FTP:\\u:p@w@h", "FTP:\\u:***@h"},
      {" \x01http:/u:pw@h \n", " \x01http:/u:***@h \n"},
      {"ht\ttp:/u:pw@h", "ht\ttp:/u:***@h"},
      {"http:\n/u:pw@h", "http:\n/u:***@h"},
      {"foo:/\t/u:pw@h", "foo:/\t/u:***@h"},
      {"http:u:p\tw@h", "http:u:***@h"},
      // An authority the run would not read stays as written, but for a URL inside it.
      {"foo:/u:pw@h", "foo:/u:pw@h"},
      {"foo:u:pw@h", "foo:u:pw@h"},
      {"file:u:pw@h", "file:u:pw@h"},
      {"1http:/u:pw@h", "1http:/u:pw@h"},
      {"http:/h/?next=https://u:pw@x", "http:/h/?next=https://u:***@x"},
      {"http:/u:@h", "http:/u:@h"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(mask_url_password(c.in), c.out);
  }
}

// Every URL of these pieces that parses with a password comes out of the mask with the
// password "***"; one that parses without keeps its text.
TEST(MaskUrlPassword, AgreesWithTheUrlParserOnWhereThePasswordIs) {
  const std::vector<std::string> leads = {"", " ", "\t\x1f"};
  const std::vector<std::string> schemes = {"http", "HTTPS", "wS", "ftp", "file", "foo", "a+b"};
  const std::vector<std::string> slashes = {
      "", "/", "//", "///", "\\", R"(\\)", R"(/\)", "/\t/", "\n//", "/ /"};
  const std::vector<std::string> userinfos = {
      "u:pw", "u:p@w", ":pw", "u\t:pw", "u:", "u", "a@b:c", "u:p%40w"};
  const std::vector<std::string> tails = {"", "/x", "?q=1", "#f", ":8080/", R"(\x)", "/a:b@c"};
  int with_password = 0;
  for (const auto& lead : leads) {
    for (const auto& scheme : schemes) {
      for (const auto& slash : slashes) {
        for (const auto& userinfo : userinfos) {
          for (const auto& tail : tails) {
            std::string in = lead;
            in.append(scheme).append(":").append(slash).append(userinfo).append("@h").append(tail);
            std::optional<url::Url> parsed;
            try {
              parsed = url::Url::parse(in);
            } catch (const url::ParseError&) {
              continue;
            }
            SCOPED_TRACE(in);
            const std::string masked = mask_url_password(in);
            if (parsed->password()) {
              ++with_password;
              EXPECT_EQ(url::Url::parse(masked).password(), "***");
            } else {
              EXPECT_EQ(masked, in);
            }
          }
        }
      }
    }
  }
  EXPECT_GT(with_password, 500);
}

TEST(ParseMediaType, SplitsTypeSubtypeAndParameters) {
  const auto json = parse_media_type(" Application/JSON ; Charset=\"utf-8\" ; q=0.5");
  ASSERT_TRUE(json);
  EXPECT_EQ(json->essence(), "application/json");
  EXPECT_EQ(json->parameter("charset"), "utf-8");
  EXPECT_EQ(json->parameter("Q"), "0.5");
  EXPECT_EQ(json->parameter("boundary"), std::nullopt);
  EXPECT_EQ(debug::to_string(*json),
            R"(MediaType { type: "application", subtype: "json", )"
            R"(parameters: [("charset", "utf-8"), ("q", "0.5")] })");

  const auto quoted = parse_media_type(R"(text/plain; a="x\"y;z"; b)");
  ASSERT_TRUE(quoted);
  EXPECT_EQ(quoted->parameter("a"), "x\"y;z");
  EXPECT_EQ(quoted->parameters.size(), 1u);

  for (const char* bad : {"", "json", "/json", "application/", "a b/c", "text/plain x"}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(parse_media_type(bad), std::nullopt);
  }
}

TEST(ResponseHeaders, LookupIgnoresCaseAndKeepsRepeatsInOrder) {
  Response r;
  r.url = "https://u:pw@h/x";
  r.status = 401;
  r.headers = {{"WWW-Authenticate", "Basic realm=\"a\""},
               {"content-type", "application/json"},
               {"www-authenticate", "Bearer realm=\"b\""}};
  r.body = "{}";
  EXPECT_EQ(r.header("Www-Authenticate"), "Basic realm=\"a\"");
  EXPECT_EQ(r.header_values("WWW-AUTHENTICATE"),
            (std::vector<std::string_view>{"Basic realm=\"a\"", "Bearer realm=\"b\""}));
  EXPECT_EQ(r.content_type(), "application/json");
  EXPECT_EQ(debug::to_string(r),
            R"(Response { url: "https://u:***@h/x", status: 401, headers: {"WWW-Authenticate": )"
            R"("Basic realm=\"a\"", "content-type": "application/json", "www-authenticate": )"
            R"("Bearer realm=\"b\""} })");
  EXPECT_NE(debug::to_string(r.with_body()).find(R"(body: "{}")"), std::string::npos);

  // The targets a server names keep their user but not their password.
  r.headers = {{"location", "https://bot:S3cret@h/moved"},
               {"Content-Location", "http://u:p@h/"},
               {"Link", "<https://h/x>; rel=\"next\""}};
  EXPECT_EQ(debug::to_string(r),
            R"(Response { url: "https://u:***@h/x", status: 401, headers: {"location": )"
            R"("https://bot:***@h/moved", "Content-Location": "http://u:***@h/", "Link": )"
            R"("<https://h/x>; rel=\"next\""} })");

  r.body = "\xff\xfe";
  EXPECT_NE(debug::to_string(r.with_body()).find("body: <2 bytes, not UTF-8>"), std::string::npos);

  // A Content-Type that is not visible ASCII counts as absent.
  r.headers = {{"Content-Type", "application/json\x01"}, {"Content-Type", "text/plain"}};
  EXPECT_EQ(r.content_type(), std::nullopt);
  r.headers = {{"Content-Type", "text/plain;\tcharset=utf-8"}};
  EXPECT_EQ(r.content_type(), "text/plain;\tcharset=utf-8");
}

TEST(HttpError, DisplayAndDebugFormsMaskThePassword) {
  const Error timeout(Error::Kind::Timeout,
                      "https://u:pw@host/path?q",
                      "Operation timed out after 1001 milliseconds");
  EXPECT_EQ(timeout.display(),
            "error sending request for url (https://u:***@host/path?q): operation timed out");
  EXPECT_EQ(timeout.debug(),
            R"(Timeout { url: "https://u:***@host/path?q", )"
            R"(message: "Operation timed out after 1001 milliseconds" })");
  const Error pem(Error::Kind::Pem, std::nullopt, "no certificate found in PEM data");
  EXPECT_EQ(pem.display(), "no certificate found in PEM data");
  EXPECT_EQ(pem.debug(), R"(Pem { message: "no certificate found in PEM data" })");
}

} // namespace
} // namespace platform::http
