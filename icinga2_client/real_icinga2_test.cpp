// Peer tests against a real Icinga2 2.13 (the ctest fixture real_icinga2).
#include "icinga2_client/api/blocking.hpp"
#include "icinga2_client/api/query.hpp"
#include "icinga2_client/config.hpp"
#include "icinga2_client/types/query.hpp"
#include "platform/log/log.hpp"
#include "tests/support/expect_error/expect_error.hpp"
#include "tests/support/real_icinga2/real_icinga2.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace icinga2_client {
namespace {

namespace debug = platform::debug;
using api::blocking::Icinga2;
using api::query::monitoring_objects::host::ListHostsBuilder;
using api::query::monitoring_objects::service::ListServicesBuilder;
using types::enums::IcingaObjectType;
using types::enums::IcingaServiceState;
using types::filter::IcingaFilter;
using types::query::HostsAnswer;
using types::query::ServicesAnswer;

Icinga2 real_client(const std::string& password = ferry_test::real_icinga2_password()) {
  const platform::env::Environment environment = {
      {"ICINGA2_URL", ferry_test::real_icinga2_url()},
      {"ICINGA2_USERNAME", ferry_test::real_icinga2_username()},
      {"ICINGA2_PASSWORD", password},
      {"ICINGA2_CA_CERTIFICATE", ferry_test::real_icinga2_ca_file().string()},
  };
  return Icinga2::from_instance_config(config::Icinga2Instance::from_env(environment));
}

ServicesAnswer services(Icinga2& client, std::string filter,
                        std::map<std::string, nlohmann::json> vars) {
  return client.rest<ServicesAnswer>(
      ListServicesBuilder()
          .filter(IcingaFilter{IcingaObjectType::Service, std::move(filter), std::move(vars)})
          .build());
}

TEST(RealIcinga2, ReadsEveryHostWithAndWithoutAnAddress) {
  auto client = real_client();
  const auto answer =
      client.rest<HostsAnswer>(ListHostsBuilder()
                                   .filter(IcingaFilter{IcingaObjectType::Host,
                                                        "host.vars.team in teams",
                                                        {{"teams", {"web", "db", "none"}}}})
                                   .build());
  std::map<std::string, const types::monitoring_objects::IcingaHost*> by_name;
  for (const auto& result : answer.results) {
    EXPECT_EQ(result.object_type, IcingaObjectType::Host);
    by_name[result.name] = &result.attrs;
  }
  ASSERT_EQ(by_name.size(), 3U);
  const auto& web = *by_name.at("web01");
  EXPECT_EQ(web.display_name, "Web server 01");
  EXPECT_EQ(web.address, "192.0.2.10");
  EXPECT_EQ(debug::to_string(web.address6), "Some(2001:db8::10)");
  ASSERT_TRUE(web.checkable.custom_var.vars);
  const auto& vars = *web.checkable.custom_var.vars;
  EXPECT_EQ(vars.at("redmineProject"), "ops");
  EXPECT_EQ(vars.at("redmineWatchers"), nlohmann::json({"alice", "bob"}));
  EXPECT_EQ(vars.at("redmineCustomFields"), nlohmann::json({{"Priority", 3}, {"Team", "web"}}));
  ASSERT_TRUE(web.checkable.last_check_result);
  EXPECT_EQ(web.checkable.last_check_result->output, "web01 is down");
  EXPECT_EQ(web.checkable.custom_var.config_object.templates.size(), 2U);

  EXPECT_EQ(by_name.at("db01")->address, "db01.example.org");
  EXPECT_EQ(by_name.at("db01")->checkable.custom_var.vars->at("createRedmineIssues"), false);
  EXPECT_FALSE(by_name.at("noaddr")->address);
  EXPECT_FALSE(by_name.at("noaddr")->address6);
}

TEST(RealIcinga2, ReadsTheServicesThatAFilterWithVariablesSelects) {
  auto client = real_client();
  const auto critical = services(client, "service.state==wanted", {{"wanted", 2}});
  ASSERT_EQ(critical.results.size(), 1U);
  const auto& disk = critical.results[0];
  EXPECT_EQ(disk.name, "web01!disk");
  EXPECT_EQ(fmt::format("{}", disk.attrs.host_name), "web01");
  EXPECT_EQ(disk.attrs.state, IcingaServiceState::Critical);
  const auto& check = disk.attrs.checkable;
  ASSERT_TRUE(check.last_check_result);
  EXPECT_EQ(check.last_check_result->state, IcingaServiceState::Critical);
  EXPECT_EQ(check.last_check_result->output, "DISK CRITICAL - / is 97% full\nsecond line");
  EXPECT_EQ(check.downtime_depth, 0U);
  EXPECT_EQ(check.acknowledgement, types::enums::IcingaAcknowledgementType::None);

  const auto web = services(client, "host.name==h", {{"h", "web01"}});
  ASSERT_EQ(web.results.size(), 2U);
  for (const auto& result : web.results) {
    if (result.name == "web01!load") {
      EXPECT_EQ(result.attrs.display_name, "Load average");
      EXPECT_EQ(debug::to_string(result.attrs.checkable.last_check_result->performance_data),
                R"(Some([String("load=5.0;4;8;0")]))");
    }
  }
}

TEST(RealIcinga2, AFilterThatMatchesNothingGivesNoObjectAndNoError) {
  auto client = real_client();
  platform::log::CaptureForTest capture("error");
  EXPECT_TRUE(services(client, "service.name==\"none\"", {}).results.empty());
  EXPECT_TRUE(capture.lines().empty());
}

TEST(RealIcinga2, EndsTheRunWithTheErrorOfARefusedOrUnparsableQuery) {
  {
    auto client = real_client("wrong password");
    platform::log::CaptureForTest capture("error");
    const auto error = ferry_test::caught<error::Error>([&] { services(client, "true", {}); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->display(),
              "error in json serialization/deserialization: missing field `results` at line 1 "
              "column 74");
    const auto lines = capture.lines();
    ASSERT_EQ(lines.size(), 3U);
    EXPECT_EQ(lines[0].rfind("ERROR icinga2_client::api::blocking: Icinga2 status error (client "
                             "error): 401 url=",
                             0),
              0U);
    EXPECT_EQ(lines[2],
              "ERROR icinga2_client::api::blocking: Value in location path references is: "
              "{\"error\":401,\"status\":\"Unauthorized. Please check your user credentials.\"}");
    for (const auto& line : lines) {
      EXPECT_EQ(line.find("wrong password"), std::string::npos);
    }
  }
  auto client = real_client();
  platform::log::CaptureForTest capture("error");
  const auto error =
      ferry_test::caught<error::Error>([&] { services(client, "service.state==", {}); });
  ASSERT_TRUE(error);
  EXPECT_TRUE(error->get_if<error::JsonError>());
  ASSERT_FALSE(capture.lines().empty());
  EXPECT_NE(capture.lines()[0].find("Icinga2 status error (client error): 404"), std::string::npos);
  EXPECT_EQ(capture.lines().back(),
            "ERROR icinga2_client::api::blocking: Value in location path references is: "
            "{\"error\":404,\"status\":\"No objects found.\"}");
}

} // namespace
} // namespace icinga2_client
