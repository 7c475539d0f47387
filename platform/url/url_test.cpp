#include "platform/url/url.hpp"
#include "tests/support/expect_error/expect_error.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace platform::url {
namespace {

struct Case {
  std::string_view input;
  std::string_view expected;
};

struct JoinCase {
  std::string_view base;
  std::string_view reference;
  std::string_view expected;
};

TEST(UrlJoin, ResolvesReferencesAgainstBase) {
  const std::vector<JoinCase> cases = {
      // Request paths go below the base's last "/", dropping its query and fragment.
      {"https://r.example/redmine/", "issues.json", "https://r.example/redmine/issues.json"},
      {"https://r.example/redmine", "issues.json", "https://r.example/issues.json"},
      {"https://r.example", "issues.json", "https://r.example/issues.json"},
      {"https://r.example/redmine/?key=1#top",
       "issues.json",
       "https://r.example/redmine/issues.json"},
      {"https://r.example/redmine/",
       "my/account.json",
       "https://r.example/redmine/my/account.json"},
      // A path-absolute reference keeps the authority and drops the prefix.
      {"https://u:p@r.example:8443/redmine/", "/issues/5", "https://u:p@r.example:8443/issues/5"},
      {"https://r.example/redmine?x#y", "/issues/5", "https://r.example/issues/5"},
      {"https://i.example:5665/icinga",
       "v1/objects/hosts",
       "https://i.example:5665/v1/objects/hosts"},
      {"https://i.example:5665/icinga/",
       "v1/objects/hosts",
       "https://i.example:5665/icinga/v1/objects/hosts"},
      {"https://i.example:5665/v1/",
       "v1/objects/hosts",
       "https://i.example:5665/v1/v1/objects/hosts"},
      {"https://i.example:5665", "v1/objects/hosts", "https://i.example:5665/v1/objects/hosts"},
      // Classic reference-resolution cases.
      {"http://a/b/c/d;p?q", "g", "http://a/b/c/g"},
      {"http://a/b/c/d;p?q", "./g", "http://a/b/c/g"},
      {"http://a/b/c/d;p?q", "g/", "http://a/b/c/g/"},
      {"http://a/b/c/d;p?q", "//g", "http://g/"},
      {"http://a/b/c/d;p?q", "?y", "http://a/b/c/d;p?y"},
      {"http://a/b/c/d;p?q", "g?y", "http://a/b/c/g?y"},
      {"http://a/b/c/d;p?q", "#s", "http://a/b/c/d;p?q#s"},
      {"http://a/b/c/d;p?q", "", "http://a/b/c/d;p?q"},
      {"http://a/b/c/d;p?q", ".", "http://a/b/c/"},
      {"http://a/b/c/d;p?q", "..", "http://a/b/"},
      {"http://a/b/c/d;p?q", "../g", "http://a/b/g"},
      {"http://a/b/c/d;p?q", "../../../../g", "http://a/g"},
      {"http://a/b/c/d;p?q", "g/../h", "http://a/b/c/h"},
      {"http://a/b/c/d;p?q", "http:g", "http://a/b/c/g"},
      {"http://a/b/c/d;p?q", "\\g", "http://a/g"},
      {"http://a/b/c/d;p?q", "https://other.example/x", "https://other.example/x"},
      {"file:///C:/dir/file", "/other", "file:///C:/other"},
      {"file:///C:/dir/file", "..", "file:///C:/"},
      // Only a fragment can be added to an opaque path.
      {"redmine.example:3000", "#frag", "redmine.example:3000#frag"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.base) + " + " + std::string(c.reference));
    auto base = Url::parse(c.base);
    EXPECT_EQ(base.join(c.reference).href(), c.expected);
    EXPECT_EQ(Url::parse(c.reference, base).href(), c.expected);
  }
}

TEST(UrlParse, NormalisesToTheStandardSerialization) {
  const std::vector<Case> cases = {
      {"http://example.com", "http://example.com/"},
      {"HTTP://EXAMPLE.COM:80/", "http://example.com/"},
      {"https://example.com:443/x", "https://example.com/x"},
      {"http://example.com:8080/", "http://example.com:8080/"},
      {"http://example.com:0080/", "http://example.com/"},
      {"ws://h:80/", "ws://h/"},
      {"wss://h:443/", "wss://h/"},
      {"ftp://h:21/", "ftp://h/"},
      {"foo://h:80/", "foo://h:80/"},
      // Hosts: international names, IPv4 number forms, IPv6 compression.
      {"http://Bücher.example/", "http://xn--bcher-kva.example/"},
      {"http://faß.de/", "http://xn--fa-hia.de/"},
      {"http://\xE2\x98\x95.example/", "http://xn--53h.example/"},
      {"http://xn--53h.example/", "http://xn--53h.example/"},
      {"http://-lead.example/", "http://-lead.example/"},
      {"http://\xEF\xBC\x91\xEF\xBC\x92\xEF\xBC\x97.0.0.1/", "http://127.0.0.1/"},
      {"http://EXAMPLE.%63om/", "http://example.com/"},
      {"http://example.com./", "http://example.com./"},
      {"http://0x7f.1/", "http://127.0.0.1/"},
      {"http://127.1/", "http://127.0.0.1/"},
      {"http://2130706433/", "http://127.0.0.1/"},
      {"http://0177.0.0.1/", "http://127.0.0.1/"},
      {"http://0x7F000001/", "http://127.0.0.1/"},
      {"http://192.168.0.1./", "http://192.168.0.1/"},
      {"http://[2001:db8:0:0:0:0:0:1]/", "http://[2001:db8::1]/"},
      {"http://[0:0:0:0:0:0:0:1]:8080/", "http://[::1]:8080/"},
      {"http://[1:0:0:2:0:0:0:3]/", "http://[1:0:0:2::3]/"},
      {"http://[1:0:0:2:3:0:0:4]/", "http://[1::2:3:0:0:4]/"},
      {"http://[1::]/", "http://[1::]/"},
      {"http://[::FFFF:192.168.0.1]/", "http://[::ffff:c0a8:1]/"},
      {"sc://\xC3\xB1.example/", "sc://%C3%B1.example/"},
      // Paths: dot segments, backslashes, percent-encoding.
      {"http://example.com/a/./b/../c", "http://example.com/a/c"},
      {"http://example.com/a/%2e%2E/b", "http://example.com/b"},
      {"http://example.com/../../x", "http://example.com/x"},
      {"http://example.com/a/..", "http://example.com/"},
      {"http:///x", "http://x/"},
      {R"(http:\\example.com\a\b)", "http://example.com/a/b"},
      {"foo://h/a\\b", "foo://h/a\\b"},
      {"http://example.com/a b<>\"`{}", "http://example.com/a%20b%3C%3E%22%60%7B%7D"},
      {"http://example.com/\xC3\xA9", "http://example.com/%C3%A9"},
      {"http://example.com/%zz", "http://example.com/%zz"},
      {"foo:/.//p", "foo:/.//p"},
      // Tabs and newlines anywhere, and blanks at the ends, are ignored.
      {"  \thttp://exa\nmple.com/a\tb\r\n ", "http://example.com/ab"},
      // Query and fragment.
      {"http://example.com/?a b'", "http://example.com/?a%20b%27"},
      {"foo://h/?a'", "foo://h/?a'"},
      {"http://example.com/?", "http://example.com/?"},
      {"http://example.com/#a b", "http://example.com/#a%20b"},
      // User information.
      {"http://user:pa ss@h/", "http://user:pa%20ss@h/"},
      {"http://a@b@c/", "http://a%40b@c/"},
      {"http://:@h/", "http://h/"},
      // Files.
      {"file:///C:/x/../../y", "file:///C:/y"},
      {"file://localhost/etc", "file:///etc"},
      {"file:c:\\dir", "file:///c:/dir"},
      // Opaque paths.
      {"redmine.example:3000", "redmine.example:3000"},
      {"mailto:Joe@Example.COM", "mailto:Joe@Example.COM"},
      // Text that is not valid UTF-8 is read with replacement characters.
      {"http://h/\xFF", "http://h/%EF%BF%BD"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    auto url = Url::parse(c.input);
    EXPECT_EQ(url.href(), c.expected);
    EXPECT_EQ(Url::parse(url.href()).href(), url.href()) << "serialization must read back";
  }
}

TEST(UrlParse, RefusesInvalidUrlsWithTheirMessages) {
  const std::vector<Case> cases = {
      {"", "relative URL without a base"},
      {"redmine.example", "relative URL without a base"},
      {"/issues.json", "relative URL without a base"},
      {"http://", "empty host"},
      {"http://user@/", "empty host"},
      {"http://:8080/", "empty host"},
      {"http://h:99999/", "invalid port number"},
      {"http://h:65536/", "invalid port number"},
      {"http://h:8a/", "invalid port number"},
      {"http://1.2.3.256/", "invalid IPv4 address"},
      {"http://0x100000000/", "invalid IPv4 address"},
      {"http://1.2.3.4.5/", "invalid IPv4 address"},
      {"http://1.2.3.09/", "invalid IPv4 address"},
      {"http://[1::2::3]/", "invalid IPv6 address"},
      {"http://[::1/", "invalid IPv6 address"},
      {"http://[1:2:3:4:5:6:7:8:9]/", "invalid IPv6 address"},
      {"http://[::1.2.3.256]/", "invalid IPv6 address"},
      {"http://[g::]/", "invalid IPv6 address"},
      {"http://a<b/", "invalid domain character"},
      {"http://a%25b/", "invalid domain character"},
      {"http://a^b/", "invalid domain character"},
      {"foo://a b/", "invalid domain character"},
      {"http://xn--a.example/", "invalid international domain name"},
      {"http://a\xE2\x80\x8C"
       "b.example/",
       "invalid international domain name"},
      {"http://\xFF/", "invalid international domain name"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    FERRY_EXPECT_THROW_MSG(Url::parse(c.input), ParseError, c.expected);
  }
}

TEST(UrlParse, ErrorsHaveVariantNamesAsDebugForm) {
  // Seen through the base: the debug form and what() of the variant.
  const auto parse_relative = [] { Url::parse("not a url"); };
  EXPECT_EQ(ferry_test::debug_of<platform::Error>(parse_relative), "RelativeUrlWithoutBase");
  EXPECT_EQ(ferry_test::outcome_of<platform::Error>(
                parse_relative,
                "<no error>",
                [](const platform::Error& e) { return std::string(e.what()); }),
            "relative URL without a base");
  const auto empty_host = ferry_test::caught<ParseError>([] { Url::parse("http://"); });
  ASSERT_TRUE(empty_host);
  EXPECT_EQ(empty_host->kind(), ParseError::Kind::EmptyHost);
  EXPECT_EQ(empty_host->debug(), "EmptyHost");
  // Input past 4 GiB cannot be built in a test; its message is still the one users know.
  ParseError overflow(ParseError::Kind::Overflow);
  EXPECT_EQ(overflow.display(), "URLs more than 4 GB are not supported");
  EXPECT_EQ(overflow.debug(), "Overflow");
}

TEST(UrlParse, SchemeLessHostAndPortIsAnOpaqueUrlNothingResolvesAgainst) {
  auto url = Url::parse("redmine.example:3000");
  EXPECT_EQ(url.scheme(), "redmine.example");
  EXPECT_EQ(url.path(), "3000");
  EXPECT_TRUE(url.has_opaque_path());
  EXPECT_FALSE(url.host());
  EXPECT_EQ(url.host_kind(), HostKind::None);
  for (std::string_view reference : {"issues.json", "/issues/5", "?x", ""}) {
    SCOPED_TRACE(reference);
    const auto e = ferry_test::caught<ParseError>([&] { url.join(reference); });
    ASSERT_TRUE(e);
    EXPECT_EQ(e->display(), "relative URL with a cannot-be-a-base base");
    EXPECT_EQ(e->debug(), "RelativeUrlWithCannotBeABaseBase");
  }
}

TEST(UrlAccessors, ExposeTheParsedComponents) {
  auto url = Url::parse("https://u%40x:p@Example.com:8443/a/b?x=1#f");
  EXPECT_EQ(url.scheme(), "https");
  EXPECT_TRUE(url.is_special());
  EXPECT_EQ(url.username(), "u%40x");
  EXPECT_EQ(url.password(), "p");
  EXPECT_EQ(url.host(), "example.com");
  EXPECT_EQ(url.host_kind(), HostKind::Domain);
  EXPECT_EQ(url.port(), 8443);
  EXPECT_EQ(url.port_or_known_default(), 8443);
  EXPECT_EQ(url.path(), "/a/b");
  EXPECT_EQ(url.query(), "x=1");
  EXPECT_EQ(url.fragment(), "f");

  auto plain = Url::parse("https://h");
  EXPECT_EQ(plain.username(), "");
  EXPECT_FALSE(plain.password());
  EXPECT_FALSE(plain.port());
  EXPECT_EQ(plain.port_or_known_default(), 443);
  EXPECT_EQ(plain.path(), "/");
  EXPECT_FALSE(plain.query());
  EXPECT_FALSE(plain.fragment());

  EXPECT_EQ(Url::parse("http://10.0.0.1/").host_kind(), HostKind::Ipv4);
  EXPECT_EQ(Url::parse("http://[::1]/").host(), "[::1]");
  EXPECT_EQ(Url::parse("http://[::1]/").host_kind(), HostKind::Ipv6);
  EXPECT_EQ(Url::parse("foo://h/").host_kind(), HostKind::Opaque);
  EXPECT_EQ(Url::parse("file:///x").host_kind(), HostKind::Empty);
  EXPECT_FALSE(Url::parse("foo:x").port_or_known_default());
}

TEST(UrlDisplay, MasksThePasswordButKeepsTheRealHref) {
  auto url = Url::parse("https://user:s3cret@h.example/p?q");
  EXPECT_EQ(url.href(), "https://user:s3cret@h.example/p?q");
  EXPECT_EQ(url.display(), "https://user:***@h.example/p?q");
  EXPECT_EQ(debug::to_string(url), "Url(\"https://user:***@h.example/p?q\")");
  EXPECT_EQ(debug::to_pretty_string(url).find("s3cret"), std::string::npos);
  EXPECT_EQ(url.without_credentials().href(), "https://h.example/p?q");

  auto no_password = Url::parse("https://user@h.example/");
  EXPECT_EQ(no_password.display(), "https://user@h.example/");
  EXPECT_EQ(Url::parse("https://h.example/").display(), "https://h.example/");
}

TEST(UrlSetters, KeepTheUrlValid) {
  auto url = Url::parse("https://h.example/base/?old#frag");
  url.set_path("/a b/../c?d#e");
  EXPECT_EQ(url.href(), "https://h.example/c%3Fd%23e?old#frag");
  url.set_path("x");
  EXPECT_EQ(url.path(), "/x");
  url.set_query("a b'");
  EXPECT_EQ(url.href(), "https://h.example/x?a%20b%27#frag");
  url.set_query(std::nullopt);
  url.set_fragment(std::nullopt);
  EXPECT_EQ(url.href(), "https://h.example/x");
  url.set_fragment("a b");
  EXPECT_EQ(url.href(), "https://h.example/x#a%20b");
  url.set_host("Bücher.example");
  EXPECT_EQ(url.host(), "xn--bcher-kva.example");

  auto opaque = Url::parse("mailto:a@b.example");
  opaque.set_path("/ignored");
  EXPECT_EQ(opaque.href(), "mailto:a@b.example");
  const auto e = ferry_test::caught<ParseError>([&] { opaque.set_host("x.example"); });
  ASSERT_TRUE(e);
  EXPECT_EQ(e->display(), "a cannot-be-a-base URL doesn't have a host to set");
  EXPECT_EQ(e->debug(), "SetHostOnCannotBeABaseUrl");
  EXPECT_THROW(url.set_host(""), ParseError);
  EXPECT_EQ(url.host(), "xn--bcher-kva.example") << "a refused host leaves the URL unchanged";
}

TEST(FormUrlencode, EncodesEveryByteButTheUnreservedOnes) {
  const std::vector<Case> cases = {
      {"abcXYZ019*-._", "abcXYZ019*-._"},
      {"a,b!c~d", "a%2Cb%21c%7Ed"},
      {"two words", "two+words"},
      {"&=+/?#%", "%26%3D%2B%2F%3F%23%25"},
      {"\xC3\xA9", "%C3%A9"},
      {std::string_view("\0\n", 2), "%00%0A"},
      {"", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(form_urlencode(c.input), c.expected);
  }
}

TEST(FormUrlencode, SetQueryPairsAlwaysWritesTheQuestionMark) {
  auto url = Url::parse("https://r.example/redmine/").join("my/account.json");
  set_query_pairs(url, {});
  EXPECT_EQ(url.href(), "https://r.example/redmine/my/account.json?");

  auto issues = Url::parse("https://r.example/issues.json?stale=1");
  const std::vector<QueryPair> pairs = {{"subject", "a, b! ~c"}, {"status_id", "*"}};
  set_query_pairs(issues, pairs);
  EXPECT_EQ(issues.href(), "https://r.example/issues.json?subject=a%2C+b%21+%7Ec&status_id=*");
  EXPECT_EQ(Url::parse(issues.href()).href(), issues.href());
}

TEST(FormUrlencode, AppendQueryPairsAddsToAnExistingQuery) {
  auto url = Url::parse("https://i.example/v1/objects/hosts");
  append_query_pairs(url, {});
  EXPECT_EQ(url.href(), "https://i.example/v1/objects/hosts") << "no pairs, no \"?\"";

  const std::vector<QueryPair> joins = {{"joins", "host.name"}, {"meta", "used_by"}};
  append_query_pairs(url, joins);
  EXPECT_EQ(url.href(), "https://i.example/v1/objects/hosts?joins=host.name&meta=used_by");

  auto realm = Url::parse("https://auth.example/token?account=x");
  const std::vector<QueryPair> scope = {{"scope", "repository:a/b:pull"}};
  append_query_pairs(realm, scope);
  EXPECT_EQ(realm.href(), "https://auth.example/token?account=x&scope=repository%3Aa%2Fb%3Apull");

  auto empty_query = Url::parse("https://h.example/?");
  append_query_pairs(empty_query, scope);
  EXPECT_EQ(empty_query.href(), "https://h.example/?scope=repository%3Aa%2Fb%3Apull");
}

TEST(PathEncoding, SegmentEncodesSeparatorsAndPathKeepsSlashes) {
  const std::vector<Case> segments = {
      {"my-project_1.x~", "my-project_1.x~"},
      {"a/b?c#d%e f", "a%2Fb%3Fc%23d%25e%20f"},
      {"\xC3\xA9t\xC3\xA9", "%C3%A9t%C3%A9"},
      {"..", ".."},
      {"a\\..\\b", "a%5C..%5Cb"},
  };
  for (const auto& c : segments) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(encode_path_segment(c.input), c.expected);
  }
  EXPECT_EQ(encode_path("/a b/c?d#e%41"), "/a%20b/c%3Fd%23e%41");

  // An encoded segment stays one segment when joined.
  auto base = Url::parse("https://r.example/redmine/");
  EXPECT_EQ(base.join("projects/" + encode_path_segment("a/../b?x") + ".json").href(),
            "https://r.example/redmine/projects/a%2F..%2Fb%3Fx.json");
  EXPECT_EQ(base.join("projects/" + encode_path_segment("a\\..\\..\\my\\account") + ".json").href(),
            "https://r.example/redmine/projects/a%5C..%5C..%5Cmy%5Caccount.json");
}

TEST(UrlHostileInput, LongAndDeepInputsParseWithoutCrashing) {
  std::string deep = "http://h.example/";
  for (int i = 0; i < 200000; ++i) {
    deep += "../";
  }
  deep += "x";
  EXPECT_EQ(Url::parse(deep).href(), "http://h.example/x");

  std::string long_path = "http://h.example/" + std::string(1 << 20, 'a');
  EXPECT_EQ(Url::parse(long_path).path().size(), (1U << 20) + 1);

  std::string ats = "http://" + std::string(100000, '@') + "h/";
  EXPECT_EQ(Url::parse(ats).host(), "h");

  std::string port = "http://h:" + std::string(100000, '0') + "80/";
  EXPECT_EQ(Url::parse(port).href(), "http://h/");
  FERRY_EXPECT_THROW_MSG(
      Url::parse("http://h:" + std::string(100000, '9') + "/"), ParseError, "invalid port number");

  std::string long_host = "http://" + std::string(100000, 'a') + ".example/";
  EXPECT_EQ(Url::parse(long_host).host()->size(), 100008U);
  std::string long_idn = "http://";
  for (int i = 0; i < 2000; ++i) {
    long_idn += "a\xC3\xBC.";
  }
  EXPECT_TRUE(Url::parse(long_idn + "example/").host()->starts_with("xn--a-eha.xn--a-eha."));
  // The IDNA library limits one international label's length; that is a clear error.
  FERRY_EXPECT_THROW_MSG(Url::parse("http://" + std::string(50000, 'a') + "\xC3\xBC.example/"),
                         ParseError,
                         "invalid international domain name");

  FERRY_EXPECT_THROW_MSG(
      Url::parse("http://[" + std::string(100000, ':') + "]/"), ParseError, "invalid IPv6 address");
  FERRY_EXPECT_THROW_MSG(
      Url::parse("http://" + std::string(100000, '1') + "/"), ParseError, "invalid IPv4 address");
  FERRY_EXPECT_THROW_MSG(
      Url::parse(std::string(100000, '\x01')), ParseError, "relative URL without a base");
  EXPECT_NO_THROW(Url::parse(std::string("http://h/\0x", 11)));
}

} // namespace
} // namespace platform::url
