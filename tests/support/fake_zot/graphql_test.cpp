/*
 * Checks the fake registry's GraphQL support at two levels. The schema tests call the validator,
 * the selection reader and the pruning step directly on document strings, with no server involved.
 * The last test sends the same kind of document over HTTP to a running fake and compares status
 * and body as one string, so validation, pruning and error reporting are seen working together.
 * Expected messages and JSON are compared exactly, so a change in wording, key order or reported
 * position fails here.
 */
#include "platform/http/client.hpp"
#include "tests/support/fake_zot/fake_zot.hpp"
#include "tests/support/fake_zot/graphql.hpp"

#include <gtest/gtest.h>

namespace ferry_test::zot {
namespace {

// The first message for each version; empty: the version runs the document.
struct Case {
  // Shown only in the failure trace. Being a view, it needs text that outlives the table, which
  // string literals do.
  std::string_view name;
  // An owning string, because one row builds its document by concatenation and a view would
  // dangle.
  std::string document;
  std::string on_2_0_0;
  std::string on_2_1_15;
};

// Reduces a validation run to one comparable string. Later errors are dropped, so a row whose
// document has several faults pins down which one is reported first.
std::string first_message(Version version, const std::string& document) {
  const auto errors = validate(schema(version), document);
  return errors.empty() ? "" : errors.front().message;
}

const std::string k_cve_fields =
    "CVEList { Id PackageList { Name PackagePath } } Page { TotalCount ItemCount }";

// Runs each document against both schemas, so a row shows either a difference between the versions
// or a rule that holds in both.
TEST(ZotSchema, ValidatesTheWholeDocumentAsTheRegistryDoes) {
  // Order matters in rows with more than one fault. In the `ImageInput` row, 2.0.0 reports the
  // unknown variable type, which stands before the field `CVEDiffListForImages`. In the leaf row,
  // `Page` without a selection comes before `Tag { X }`, so the `Page` message is the one
  // expected.
  const Case cases[] = {
      {"image list",
       "query ImageList($repo: String!, $requestedPage: PageInput) { ImageList(repo: $repo, "
       "requestedPage: $requestedPage) { Page { TotalCount } Results { RepoName Tag } } }",
       "",
       ""},
      {"a field 2.0.0 lacks",
       "query A($image: String!) { CVEListForImage(image: $image) { " + k_cve_fields + " } }",
       R"(Cannot query field "PackagePath" on type "PackageInfo".)",
       ""},
      {"an argument 2.0.0 lacks",
       "query A($image: String!, $severity: String) { CVEListForImage(image: $image, severity: "
       "$severity) { Tag } }",
       R"(Unknown argument "severity" on field "Query.CVEListForImage".)",
       ""},
      {"an operation 2.0.0 lacks, in an operation that is not run",
       "query A($image: String!) { CVEListForImage(image: $image) { Tag } }\n"
       "query B($m: ImageInput!, $s: ImageInput!) { CVEDiffListForImages(minuend: $m, "
       "subtrahend: $s) { Page { ItemCount } } }",
       R"(Unknown type "ImageInput".)",
       ""},
      {"a declared variable no field uses",
       "query A($image: String!, $searchedCVE: String) { CVEListForImage(image: $image) { Tag } }",
       R"(Variable "$searchedCVE" is never used in operation "A".)",
       R"(Variable "$searchedCVE" is never used in operation "A".)"},
      {"an undeclared variable",
       "query A { CVEListForImage(image: $image) { Tag } }",
       R"(Variable "$image" is not defined by operation "A".)",
       R"(Variable "$image" is not defined by operation "A".)"},
      {"a nullable variable for a required argument",
       "query A($image: String) { CVEListForImage(image: $image) { Tag } }",
       R"(Variable "$image" of type "String" used in position expecting type "String!".)",
       R"(Variable "$image" of type "String" used in position expecting type "String!".)"},
      {"a required argument left out",
       "{ ImageList { Page { ItemCount } } }",
       R"(Field "ImageList" argument "repo" of type "String!" is required, but it was not provided.)",
       R"(Field "ImageList" argument "repo" of type "String!" is required, but it was not provided.)"},
      {"an unused fragment",
       "fragment P on PageInfo { TotalCount }\n"
       "query A($repo: String!) { ImageList(repo: $repo) { Page { ItemCount } } }",
       R"(Fragment "P" is never used.)",
       R"(Fragment "P" is never used.)"},
      {"a used fragment and a missing one",
       "fragment P on PageInfo { TotalCount }\n"
       "query A($repo: String!) { ImageList(repo: $repo) { Page { ...P } Results { ...R } } }",
       R"(Unknown fragment "R".)",
       R"(Unknown fragment "R".)"},
      {"a fragment on another type",
       "fragment P on PageInfo { TotalCount }\n"
       "query A($repo: String!) { ImageList(repo: $repo) { Results { ...P } } }",
       R"(Fragment "P" cannot be spread here as objects of type "ImageSummary" can never be of type "PageInfo".)",
       R"(Fragment "P" cannot be spread here as objects of type "ImageSummary" can never be of type "PageInfo".)"},
      {"a leaf with a selection, an object without",
       "query A($repo: String!) { ImageList(repo: $repo) { Page Results { Tag { X } } } }",
       R"(Field "Page" of type "PageInfo" must have a selection of subfields.)",
       R"(Field "Page" of type "PageInfo" must have a selection of subfields.)"},
      {"two operations of one name",
       "query A { ImageList(repo: \"a\") { Page { ItemCount } } }\n"
       "query A { ImageList(repo: \"b\") { Page { ItemCount } } }",
       R"(There can be only one operation named "A".)",
       R"(There can be only one operation named "A".)"},
      {"not a document",
       "query A {",
       "Syntax Error: Expected Name, found <EOF>.",
       "Syntax Error: Expected Name, found <EOF>."},
  };
  for (const auto& c : cases) {
    // Both checks below share the same lines for every row, so the trace is what tells which row
    // failed.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(first_message(Version::V2_0_0, c.document), c.on_2_0_0);
    EXPECT_EQ(first_message(Version::V2_1_15, c.document), c.on_2_1_15);
  }
  // The rows compare messages only; this document is spread over several lines to check the
  // position too.
  const auto errors = validate(schema(Version::V2_0_0),
                               "query A($image: String!) {\n  CVEListForImage(image: "
                               "$image) {\n    CVEList { Id Summary }\n  }\n}");
  // Stops the test here on a wrong count, since the next line indexes the first element.
  ASSERT_EQ(errors.size(), 1U);
  // Positions count from 1. On the third line, four spaces, `CVEList`, ` { ` and `Id ` take 17
  // characters, so `Summary` starts at column 18.
  EXPECT_EQ(errors[0], (ValidationError{R"(Cannot query field "Summary" on type "CVE".)", 3, 18}));
}

// Follows the two steps that shape an answer: reading one operation's selection from the document,
// then cutting the full data down to it.
TEST(ZotSchema, AnswersOnlyWhatTheOperationAsks) {
  // `Other` asks for `ItemCount` and `ImageList` does not, so a selection that mixed operations
  // would show up in the text below.
  const std::string document =
      "fragment P on PageInfo { TotalCount }\n"
      "query ImageList($repo: String!) { ImageList(repo: $repo) { Page { ...P } Results { Tag "
      "Digest } } }\n"
      "query Other { ImageList(repo: \"x\") { Page { ItemCount } } }";
  const auto selection = operation_selection(document, "ImageList");
  ASSERT_TRUE(selection);
  // The fragment `P` is replaced by its field, and `Digest` precedes `Tag` although the document
  // asks for them the other way round, since fields are kept in name order.
  EXPECT_EQ(selection->text(), "ImageList{Page{TotalCount} Results{Digest Tag}}");
  EXPECT_FALSE(operation_selection(document, "Missing"));
  // Each object tests something different: `ItemCount` and `IsSigned` were not asked for, the
  // first `Digest` is null, and the second result has no `Digest` at all.
  const auto data = nlohmann::json::parse(
      R"({"ImageList":{"Page":{"TotalCount":2,"ItemCount":2},"Results":[{"Tag":"a","IsSigned":false,"Digest":null},{"Tag":"b"}]}})");
  // A null value stays because its key was asked for, while a key absent from the data is not
  // added as null.
  EXPECT_EQ(
      prune(data, *selection).dump(),
      R"({"ImageList":{"Page":{"TotalCount":2},"Results":[{"Digest":null,"Tag":"a"},{"Tag":"b"}]}})");
}

// What the fake registry answers to a document: validation errors with 422, else the fields
// asked for, with an error per unscannable image whose vulnerabilities are asked.
TEST(FakeZot, AnswersAsTheRegistryOfItsVersion) {
  FakeZot fake;
  fake.add_image({"team/app", "latest", "sha256:a", std::nullopt});
  // The trailing `false` makes this image unscannable, which the second query below relies on.
  fake.add_image({"team/app", "chart", "sha256:c", std::nullopt, false});
  // Posts `results` as the field list under `Results` and returns status and body joined by a
  // space. The fake is captured by reference, so a later version change applies to the next call.
  const auto post = [&](const std::string& results) {
    const std::string query = "query ImageList($repo: String!) { ImageList(repo: $repo) { "
                              "Results { " +
                              results + " } } }";
    platform::http::Request request(platform::http::Method::Post,
                                    fake.server().url("/v2/_zot/ext/search"));
    // `operationName` has to match the name written in the query, as the operation is looked up by
    // it.
    request.body_bytes("application/json",
                       nlohmann::json{{"variables", {{"repo", "team/app"}}},
                                      {"query", query},
                                      {"operationName", "ImageList"}}
                           .dump());
    const auto response = platform::http::Client().send(request);
    return std::to_string(response.status) + " " + response.body;
  };
  // The unscannable image causes no error as long as its vulnerabilities are not asked for.
  EXPECT_EQ(post("Tag"),
            R"(200 {"data":{"ImageList":{"Results":[{"Tag":"latest"},{"Tag":"chart"}]}}})");
  // A failed scan still answers 200 with partial data. The 1 in the path is the zero-based place
  // of `chart` in `Results`, as it was added second.
  EXPECT_EQ(
      post("Tag Vulnerabilities { Count }"),
      R"(200 {"data":{"ImageList":{"Results":[{"Tag":"latest"},{"Tag":"chart"}]}},"errors":[{"message":"image is not scannable: team/app:chart","path":["ImageList","Results",1,"Vulnerabilities"]}]})");
  fake.set_version(Version::V2_0_0);
  EXPECT_EQ(
      post("Tag TaggedTimestamp"),
      R"(422 {"data":null,"errors":[{"extensions":{"code":"GRAPHQL_VALIDATION_FAILED"},"locations":[{"column":74,"line":1}],"message":"Cannot query field \"TaggedTimestamp\" on type \"ImageSummary\"."}]})");
}

} // namespace
} // namespace ferry_test::zot
