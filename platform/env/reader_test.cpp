/*
 * Runs tables of small, hand-made environments through schemas and compares the result as one
 * string, either the rendered record or the error's debug form. Two shared schemas cover
 * whole-name and prefixed matching, and a few tests build their own. The later tests check Unicode
 * lower-casing, bytes that are not UTF-8, the error texts and a snapshot of the real process
 * environment.
 */
#include "platform/env/reader.hpp"
#include "tests/support/expect_error/expect_error.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

namespace platform::env {
namespace {

// Stands in for a URL parser: refuses text without a scheme.
class FakeUrlError : public platform::Error {
public:
  std::string display() const override { return "relative URL without a base"; }
  void write_debug(debug::Writer& w) const override { w.raw("RelativeUrlWithoutBase"); }
};

// Has no default constructor, so a record can hold it only through std::optional: a read starts
// from a value-initialised record.
struct FakeUrl {
  explicit FakeUrl(std::string value) : text(std::move(value)) {}
  std::string text;
};

FakeUrl parse_url(std::string_view value) {
  if (value.find("://") == std::string_view::npos) {
    throw FakeUrlError();
  }
  return FakeUrl(std::string(value));
}

struct RedmineOptions {
  std::string redmine_api_key;
  std::optional<FakeUrl> redmine_url;
};

// The order of the rows matters: when several required fields are unfilled, the first row is the
// one reported. Here that is redmine_api_key. The URL row uses required() because its member's
// optional type would otherwise make the field optional.
const auto k_redmine = Schema<RedmineOptions>::full_name({
    field("redmine_api_key", &RedmineOptions::redmine_api_key),
    required("redmine_url", &RedmineOptions::redmine_url, parse_url),
});

struct Icinga2Instance {
  std::string url;
  std::optional<std::filesystem::path> ca_certificate;
  std::string username;
  std::string password;
};

// Field names are written without the prefix, since it is removed before the lookup. Of the four
// rows only ca_certificate is optional, which follows from its member type.
const auto k_icinga2 = Schema<Icinga2Instance>::prefixed(
    "ICINGA2_", {
                    field("url", &Icinga2Instance::url),
                    field("ca_certificate", &Icinga2Instance::ca_certificate),
                    field("username", &Icinga2Instance::username),
                    field("password", &Icinga2Instance::password),
                });

// What a read gave: the debug form of the error, or the record rendered by the case.
template <class R, class Render>
std::string outcome(const Schema<R>& schema, const Environment& environment, Render render) {
  return ferry_test::outcome_of<Error>(
      [&] { return schema.read(environment); }, render, [](const Error& e) { return e.debug(); });
}

// One table row. The expected string holds either a rendered record or an error's debug form, so
// successes and failures share a table.
struct Case {
  std::string_view name;
  Environment environment;
  std::string expected;
};

// Dereferences the URL without a check, which relies on the field being declared with required():
// a read that returns has filled it.
std::string render_redmine(const RedmineOptions& o) {
  return "key=" + o.redmine_api_key + " url=" + o.redmine_url->text;
}

TEST(FullNameReader, ReadsCaseVariantsAndReportsInFieldOrder) {
  // Row order inside an environment decides which failure wins. With only REDMINE_URL set to
  // "redmine.example", the parser throws during the walk, so the missing key is never reported.
  // With "x" followed by a second REDMINE_URL, the first value already fails and the duplicate is
  // not reached. With nothing set, the walk ends quietly and the check in field order names
  // redmine_api_key.
  const std::vector<Case> cases = {
      {"both set, others ignored",
       {{"PATH", "/bin"}, {"REDMINE_URL", "https://r/"}, {"REDMINE_API_KEY", "k"}},
       "key=k url=https://r/"},
      {"any letter case",
       {{"Redmine_Url", "https://r/"}, {"redmine_API_key", "k"}},
       "key=k url=https://r/"},
      {"empty key accepted, value verbatim",
       {{"REDMINE_API_KEY", ""}, {"REDMINE_URL", " https://r/ "}},
       "key= url= https://r/ "},
      {"only url: key missing",
       {{"REDMINE_URL", "https://r/"}},
       "MissingValue(\"redmine_api_key\")"},
      {"nothing set: first field named", {}, "MissingValue(\"redmine_api_key\")"},
      {"only key: url missing", {{"REDMINE_API_KEY", "k"}}, "MissingValue(\"redmine_url\")"},
      {"duplicate via case variant",
       {{"REDMINE_URL", "https://a/"}, {"REDMINE_API_KEY", "k"}, {"redmine_url", "https://b/"}},
       "Custom(\"duplicate field `redmine_url`\")"},
      {"parser message, at once (before missing key)",
       {{"REDMINE_URL", "redmine.example"}},
       "Custom(\"relative URL without a base\")"},
      {"parser runs when met: failure before a later duplicate",
       {{"REDMINE_URL", "x"}, {"REDMINE_URL", "https://r/"}},
       "Custom(\"relative URL without a base\")"},
      {"prefix-like names are whole names in this mode",
       {{"XREDMINE_URL", "https://r/"}},
       "MissingValue(\"redmine_api_key\")"},
  };
  for (const auto& c : cases) {
    // Adds the row's name to a failure message, since all rows share the one expectation below.
    SCOPED_TRACE(std::string(c.name));
    EXPECT_EQ(outcome(k_redmine, c.environment, render_redmine), c.expected);
  }
}

// Writes an absent certificate as "None" and an empty path as "Some()", so the table can tell
// unset from set but empty.
std::string render_icinga2(const Icinga2Instance& o) {
  return "url=" + o.url + " user=" + o.username + " password=" + o.password +
         " ca=" + (o.ca_certificate ? "Some(" + o.ca_certificate->string() + ")" : "None");
}

TEST(PrefixReader, MatchesTheExactPrefixRepeatedOrNot) {
  const Environment base = {{"ICINGA2_USERNAME", "u"}, {"ICINGA2_PASSWORD", "p"}};
  // Appends the extra variables to a copy of the base, so the rows stay independent and the
  // required username and password are already filled when the extras are met.
  const auto with = [&](std::vector<Variable> extra) {
    std::vector<Variable> all = base.variables();
    all.insert(all.end(), extra.begin(), extra.end());
    return Environment(std::move(all));
  };
  // ICINGA2_ICINGA2_URL loses the prefix twice and becomes "url", so it collides with a plain
  // ICINGA2_URL. ICINGA2_FRONTEND_URL becomes "frontend_url", which is compared whole and
  // therefore does not fill url. A bare ICINGA2_ leaves an empty name that matches no field. The
  // two rows about missing fields skip the helper, because the base would supply the username and
  // password.
  const std::vector<Case> cases = {
      {"no CA", with({{"ICINGA2_URL", "https://i/"}}), "url=https://i/ user=u password=p ca=None"},
      {"mixed case after prefix",
       with({{"ICINGA2_Url", "https://i/"}}),
       "url=https://i/ user=u password=p ca=None"},
      {"prefix twice",
       with({{"ICINGA2_ICINGA2_URL", "https://i/"}}),
       "url=https://i/ user=u password=p ca=None"},
      {"lower-case prefix skipped", with({{"icinga2_URL", "https://i/"}}), "MissingValue(\"url\")"},
      {"empty CA is a path",
       with({{"ICINGA2_URL", "u"}, {"ICINGA2_CA_CERTIFICATE", ""}}),
       "url=u user=u password=p ca=Some()"},
      {"unknown, bare prefix and frontend ignored",
       with({{"ICINGA2_", "x"},
             {"ICINGA2_FRONTEND_URL", "f"},
             {"ICINGA2_FOO", "y"},
             {"ICINGA2_URL", "u"}}),
       "url=u user=u password=p ca=None"},
      {"duplicate through repeated prefix",
       with({{"ICINGA2_URL", "a"}, {"ICINGA2_ICINGA2_URL", "b"}}),
       "Custom(\"duplicate field `url`\")"},
      {"url and username missing: url named", {{"ICINGA2_PASSWORD", "p"}}, "MissingValue(\"url\")"},
      {"only password missing",
       {{"ICINGA2_URL", "u"}, {"ICINGA2_USERNAME", "u"}},
       "MissingValue(\"password\")"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name));
    EXPECT_EQ(outcome(k_icinga2, c.environment, render_icinga2), c.expected);
  }
}

// The two std::optional members become optional fields; api_url is the only required one.
struct ZotConfig {
  std::string api_url;
  std::optional<std::string> username;
  std::optional<std::string> frontend_url;
};

TEST(PrefixReader, OptionalFieldsAbsentOrEmpty) {
  const auto schema =
      Schema<ZotConfig>::prefixed("ZOT_",
                                  {field("api_url", &ZotConfig::api_url),
                                   field("username", &ZotConfig::username),
                                   field("frontend_url", &ZotConfig::frontend_url)});
  const ZotConfig only_url = schema.read({{"ZOT_API_URL", "https://z/"}});
  EXPECT_EQ(only_url.api_url, "https://z/");
  EXPECT_EQ(only_url.username, std::nullopt);
  EXPECT_EQ(only_url.frontend_url, std::nullopt);
  // A variable that is set to nothing still counts as set: the optional holds an empty string
  // instead of staying nullopt.
  const ZotConfig empty = schema.read({{"ZOT_API_URL", "a"}, {"ZOT_Frontend_Url", ""}});
  EXPECT_EQ(empty.frontend_url, std::optional<std::string>(""));
  // The required api_url is missing here too, but the duplicate is thrown during the walk, before
  // missing fields are looked for.
  EXPECT_EQ(outcome(schema,
                    {{"ZOT_FRONTEND_URL", "f"}, {"ZOT_frontend_url", "g"}},
                    [](const ZotConfig&) { return std::string("read"); }),
            "Custom(\"duplicate field `frontend_url`\")");
  // Neither variable fills api_url: the lower-case prefix does not match, and ZOT_ is left with an
  // empty name.
  EXPECT_EQ(outcome(schema,
                    {{"zot_API_URL", "a"}, {"ZOT_", "b"}},
                    [](const ZotConfig&) { return std::string("read"); }),
            "MissingValue(\"api_url\")");
}

TEST(Reader, FullUnicodeLowerCasing) {
  struct Record {
    std::string sharp_s;
    std::string dotted_i;
  };
  // Field names are given already lower-cased, because the reader lowers only the variable's name
  // and then compares bytes.
  const auto schema = Schema<Record>::full_name(
      {field("stra\u00dfe", &Record::sharp_s), field("i\u0307d", &Record::dotted_i)});
  // U+1E9E (capital sharp s) lowers to U+00DF; U+0130 (dotted capital I) to "i" + U+0307.
  const Record record = schema.read({{"STRA\u1e9eE", "a"}, {"\u0130D", "b"}});
  EXPECT_EQ(record.sharp_s, "a");
  EXPECT_EQ(record.dotted_i, "b");
}

TEST(Reader, BytesThatAreNotUtf8NeverCrashOrLeakValues) {
  const auto render = [](const Icinga2Instance& o) { return render_icinga2(o); };
  // A name that is not UTF-8 is skipped, even when it would lower-case onto a field.
  EXPECT_EQ(outcome(k_icinga2,
                    {{"ICINGA2_URL\xff", "x"},
                     {"ICINGA2_\xc0\xafURL", "x"},
                     {"ICINGA2_URL", "u"},
                     {"ICINGA2_USERNAME", "u"},
                     {"ICINGA2_PASSWORD", "p"}},
                    render),
            "url=u user=u password=p ca=None");
  // A value that is not UTF-8 for a wanted field names the field, not the value.
  const std::string debug =
      outcome(k_icinga2, {{"ICINGA2_URL", "u"}, {"ICINGA2_PASSWORD", "secr\xe9t"}}, render);
  // The username is missing as well, but the walk stops at the bad password value first.
  EXPECT_EQ(debug, "Custom(\"value of field `password` is not valid UTF-8\")");
  // Unwanted variables may hold anything.
  EXPECT_EQ(outcome(k_redmine,
                    {{"JUNK", std::string("\0\xff", 2)},
                     {"REDMINE_API_KEY", "k"},
                     {"REDMINE_URL", "https://r/"}},
                    render_redmine),
            "key=k url=https://r/");
}

TEST(Error, DisplayAndDebugForms) {
  const Error missing = Error::missing_value("url");
  EXPECT_EQ(missing.display(), "missing value for field url");
  EXPECT_EQ(missing.debug(), "MissingValue(\"url\")");
  EXPECT_EQ(missing.kind(), Error::Kind::MissingValue);
  const Error custom = Error::custom("duplicate field `url`");
  EXPECT_EQ(custom.display(), "duplicate field `url`");
  EXPECT_EQ(custom.debug(), "Custom(\"duplicate field `url`\")");
  // Quotes and the newline come out escaped, so the debug form stays on one line.
  EXPECT_EQ(Error::custom("a \"b\"\n").debug(), "Custom(\"a \\\"b\\\"\\n\")");
}

TEST(Environment, SnapshotOfTheProcessKeepsOrderAndBytes) {
  // The process id keeps the name from clashing with that of another test process running at the
  // same time.
  const std::string name = "FERRY_ENV_TEST_SNAPSHOT_" + std::to_string(::getpid());
  // The value holds a second "=" and a byte that is not UTF-8, so the check below covers both the
  // split and the unchanged bytes.
  ASSERT_EQ(::setenv(name.c_str(), "a=b\xff", 1), 0);
  const Environment snapshot = Environment::from_process();
  ::unsetenv(name.c_str());
  // Looked up after the variable was unset, which shows that the snapshot owns its strings. The
  // returned view stays valid because the snapshot is still in scope.
  EXPECT_EQ(snapshot.get(name), std::optional<std::string_view>("a=b\xff"));
  EXPECT_EQ(snapshot.get("FERRY_ENV_TEST_NOT_SET"), std::nullopt);
}

} // namespace
} // namespace platform::env
