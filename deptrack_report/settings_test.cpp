#include "deptrack_report/config.hpp"
#include "deptrack_report/error.hpp"
#include "tests/support/expect_error/expect_error.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace deptrack_report {
namespace {

using platform::env::Environment;
using platform::env::Variable;

struct SettingsCase {
  const char* what;
  std::vector<Variable> variables;
  // The debug form of the read settings, or of the EnvError.
  std::string expected;
};

TEST(DeptrackSettings, ReadFullNamesInAnyCaseAndReportTheFirstFault) {
  const std::vector<SettingsCase> cases = {
      {"three values and unrelated names",
       {{"ICINGA2_URL", "x"},
        {"DEPTRACK_FRONTEND_URL", "https://dt/"},
        {"DEPTRACK_PROJECT_NAME", "shop"},
        {"DAVURUZA_VOZ_URL", "http://api"},
        {"DAVURUZA_VOZ_KEY", "secret"}},
       R"(DeptrackConfig { deptrack_frontend_url: "https://dt/", davuruza_voz_url: "http://api", davuruza_voz_key: *** })"},
      {"lower-case key alone, empty frontend",
       {{"DEPTRACK_FRONTEND_URL", ""}, {"DAVURUZA_VOZ_URL", "u"}, {"davuruza_voz_key", "k"}},
       R"(DeptrackConfig { deptrack_frontend_url: "", davuruza_voz_url: "u", davuruza_voz_key: *** })"},
      {"a name given twice in different case",
       {{"DEPTRACK_FRONTEND_URL", "f"},
        {"DAVURUZA_VOZ_KEY", "a"},
        {"Davuruza_Voz_Key", "b"},
        {"DAVURUZA_VOZ_URL", "u"}},
       "EnvError(Custom(\"duplicate field `davuruza_voz_key`\"))"},
      {"nothing set names the frontend URL",
       {},
       R"(EnvError(MissingValue("deptrack_frontend_url")))"},
      {"only the key missing",
       {{"DEPTRACK_FRONTEND_URL", "f"}, {"DAVURUZA_VOZ_URL", "u"}},
       R"(EnvError(MissingValue("davuruza_voz_key")))"},
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.what);
    EXPECT_EQ(ferry_test::outcome_of<platform::env::Error>(
                  [&] {
                    return platform::debug::to_string(
                        DeptrackConfig::from_env(Environment(tc.variables)));
                  },
                  std::identity{},
                  [](const platform::env::Error& e) { return Error(e).debug(); }),
              tc.expected);
  }
}

TEST(DeptrackSettings, PrettyFormMasksTheKeyAndQuotesTheUrls) {
  DeptrackConfig config{.deptrack_frontend_url = "https://dt/\"x\"",
                        .davuruza_voz_url = "http://api",
                        .davuruza_voz_key = "very-secret-key"};
  EXPECT_EQ(platform::debug::to_pretty_string(config),
            "DeptrackConfig {\n"
            "    deptrack_frontend_url: \"https://dt/\\\"x\\\"\",\n"
            "    davuruza_voz_url: \"http://api\",\n"
            "    davuruza_voz_key: ***,\n"
            "}");
  // A password in either URL is masked like the key; the rest stays as written.
  config.deptrack_frontend_url = "https://viewer:FrontPW@dt.example/";
  config.davuruza_voz_url = "http://bot:S3cretPW@HOST:8080//api";
  EXPECT_EQ(platform::debug::to_string(config),
            R"(DeptrackConfig { deptrack_frontend_url: "https://viewer:***@dt.example/", )"
            R"(davuruza_voz_url: "http://bot:***@HOST:8080//api", davuruza_voz_key: *** })");
}

TEST(DeptrackSettings, ClientSettingCarriesTheKeyAloneAndTheUserAgent) {
  auto configuration = client_configuration(
      {.deptrack_frontend_url = "f", .davuruza_voz_url = "http://api/", .davuruza_voz_key = "k"});
  EXPECT_EQ(configuration.base_path, "http://api/");
  EXPECT_EQ(configuration.user_agent, "Lindenquay v0.6.6");
  ASSERT_TRUE(configuration.api_key);
  EXPECT_EQ(configuration.api_key->header_value(), "k");
  ASSERT_TRUE(configuration.client);
  EXPECT_EQ(configuration.client->options().timeout, std::chrono::minutes(10));
  EXPECT_FALSE(configuration.bearer_access_token);
  EXPECT_FALSE(configuration.basic_auth);
}

TEST(DeptrackError, DisplaysDebugFormsAndCauses) {
  auto env_error = Error(platform::env::Error::missing_value("deptrack_frontend_url"));
  EXPECT_EQ(env_error.display(),
            "error when deserializing config from environment: missing value for field "
            "deptrack_frontend_url");
  ASSERT_NE(env_error.cause(), nullptr);
  EXPECT_EQ(env_error.cause()->debug(), R"(MissingValue("deptrack_frontend_url"))");

  deptrack_client::apis::ResponseContent<deptrack_client::apis::project_api::GetProjectsError>
      content{.status = 401, .content = "", .entity = std::nullopt};
  auto projects = Error(GetProjectsFailure(std::move(content)));
  EXPECT_EQ(
      projects.display(),
      R"(Error getting deptrack projects: ResponseError(ResponseContent { status: 401, content: "", entity: None }))");
  EXPECT_EQ(
      projects.debug(),
      R"(DepTrackGetProjectsError(ResponseError(ResponseContent { status: 401, content: "", entity: None })))");
  EXPECT_EQ(projects.cause(), nullptr);

  auto not_found = Error::project_not_found("web shop");
  EXPECT_EQ(not_found.display(), "the specified project was not found in DepTrack: Name web shop");
  EXPECT_EQ(not_found.debug(), R"(DepTrackProjectNotFound("web shop"))");

  auto pages = Error(TooManyPages{"components", 10000});
  EXPECT_EQ(pages.display(), "more than 10000 pages of components without a short page");
  EXPECT_EQ(pages.debug(), R"(TooManyPages(TooManyPages { list: "components", cap: 10000 }))");
  EXPECT_EQ(pages.kind(), Error::Kind::TooManyPages);

  auto component = deptrack_client::models::from_text<deptrack_client::models::Component>(
      R"({"name":"left-pad","classifier":"LIBRARY","uuid":"6a1f3c2e-9b1d-4e55-8c0a-1d2e3f4a5b6c"})");
  auto missing = Error::component_missing_metrics(std::move(component));
  EXPECT_TRUE(missing.display().starts_with("a component is missing metrics: Component {\n"));
  EXPECT_NE(missing.display().find("\n    name: \"left-pad\",\n"), std::string::npos);
  EXPECT_TRUE(missing.debug().starts_with("ComponentMissingMetrics(Component { "));
  EXPECT_EQ(missing.debug().find('\n'), std::string::npos);
}

} // namespace
} // namespace deptrack_report
