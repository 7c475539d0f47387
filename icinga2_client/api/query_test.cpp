#include "icinga2_client/api/query.hpp"
#include "icinga2_client/error.hpp"
#include "platform/json/json.hpp"
#include "tests/support/expect_error/expect_error.hpp"

#include <gtest/gtest.h>

namespace icinga2_client::api::query {
namespace {

using monitoring_objects::host::ListHostsBuilder;
using monitoring_objects::service::ListServicesBuilder;
using types::enums::IcingaObjectType;
using types::join_types::AllJoins;
using types::join_types::SpecificJoins;
using types::join_types::host::IcingaHostJoinTypes;
using Url = platform::url::Url;

IcingaFilter filter(IcingaObjectType type, std::string expression) {
  return IcingaFilter{type, std::move(expression), {}};
}

TEST(Icinga2Queries, ResolveTheirPathAgainstTheBase) {
  struct Case {
    const char* base;
    const char* hosts;
  };
  const Case cases[] = {
      {"https://icinga:5665", "https://icinga:5665/v1/objects/hosts"},
      {"https://icinga:5665/", "https://icinga:5665/v1/objects/hosts"},
      {"https://icinga/icinga", "https://icinga/v1/objects/hosts"},
      {"https://icinga/icinga/", "https://icinga/icinga/v1/objects/hosts"},
      {"https://icinga/v1/", "https://icinga/v1/v1/objects/hosts"},
      {"https://root:pw@icinga/api/?q=1#top", "https://root:pw@icinga/api/v1/objects/hosts"},
  };
  const auto hosts = ListHostsBuilder().build();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.base);
    EXPECT_EQ(hosts.url(Url::parse(c.base)).href(), c.hosts);
  }
  EXPECT_EQ(ListServicesBuilder().build().url(Url::parse("https://icinga/")).href(),
            "https://icinga/v1/objects/services");
  FERRY_EXPECT_THROW_MSG(hosts.url(Url::parse("mailto:ops@example.org")),
                         error::Error,
                         "could not parse URL fragment: relative URL with a cannot-be-a-base base");
}

TEST(Icinga2Queries, JoinTypesShowTheirVariantNameInDebugForms) {
  using types::join_types::service::IcingaServiceJoinTypes;
  EXPECT_EQ(platform::debug::to_string(
                std::vector<IcingaHostJoinTypes>{IcingaHostJoinTypes::CheckCommand,
                                                 IcingaHostJoinTypes::CheckPeriod,
                                                 IcingaHostJoinTypes::EventCommand,
                                                 IcingaHostJoinTypes::CommandEndpoint}),
            "[CheckCommand, CheckPeriod, EventCommand, CommandEndpoint]");
  EXPECT_EQ(platform::debug::to_string(
                std::vector<IcingaServiceJoinTypes>{IcingaServiceJoinTypes::Host,
                                                    IcingaServiceJoinTypes::CheckCommand,
                                                    IcingaServiceJoinTypes::CheckPeriod,
                                                    IcingaServiceJoinTypes::EventCommand,
                                                    IcingaServiceJoinTypes::CommandEndpoint}),
            "[Host, CheckCommand, CheckPeriod, EventCommand, CommandEndpoint]");
}

TEST(Icinga2Queries, AppendJoinsAndMetadata) {
  auto joins_url =
      [](const IcingaJoins<IcingaHostJoinTypes>& joins, std::vector<IcingaMetadataType> meta) {
        return ListHostsBuilder()
            .joins(joins)
            .meta(std::move(meta))
            .build()
            .url(Url::parse("https://icinga/"))
            .href();
      };
  EXPECT_EQ(joins_url(AllJoins{}, {}), "https://icinga/v1/objects/hosts?all_joins=1");
  EXPECT_EQ(joins_url(types::join_types::NoJoins{}, {}), "https://icinga/v1/objects/hosts");
  EXPECT_EQ(joins_url(SpecificJoins<IcingaHostJoinTypes>{}, {}), "https://icinga/v1/objects/hosts");
  SpecificJoins<IcingaHostJoinTypes> specific;
  specific.full = {IcingaHostJoinTypes::CheckCommand};
  specific.partial = {{IcingaHostJoinTypes::EventCommand, {}},
                      {IcingaHostJoinTypes::CheckPeriod, {"name", "a b"}}};
  EXPECT_EQ(
      joins_url(
          specific,
          {IcingaMetadataType::UsedBy, IcingaMetadataType::Location, IcingaMetadataType::UsedBy}),
      "https://icinga/v1/objects/hosts?joins=check_command&joins=check_period.name&"
      "joins=check_period.a+b&meta=used_by&meta=location&meta=used_by");
}

TEST(Icinga2Queries, BuildersCheckTheFilterKind) {
  ListHostsBuilder hosts;
  hosts.filter(filter(IcingaObjectType::Host, "first"))
      .filter(filter(IcingaObjectType::Host, "second"));
  const auto built = hosts.build();
  ASSERT_NE(built.request_body(), nullptr);
  EXPECT_EQ(built.request_body()->filter, "second");
  EXPECT_EQ(ListHostsBuilder().build().request_body(), nullptr);
  EXPECT_EQ(built.method(), platform::http::Method::Get);

  hosts.filter(filter(IcingaObjectType::Service, "x"));
  const auto mismatch = ferry_test::caught<error::Error>([&] { hosts.build(); });
  ASSERT_TRUE(mismatch);
  EXPECT_EQ(mismatch->display(), "filter object type expected one of [Host] but was Service");
  EXPECT_EQ(mismatch->debug(), "FilterObjectTypeMismatch([Host], Service)");
  FERRY_EXPECT_THROW_MSG(ListServicesBuilder().filter(filter(IcingaObjectType::Host, "x")).build(),
                         error::Error,
                         "filter object type expected one of [Service] but was Host");
}

TEST(Icinga2Filter, IsWrittenCompactWithItsKeysInOrder) {
  EXPECT_EQ(platform::json::write_text(filter(IcingaObjectType::Service, "service.state==2")),
            R"({"type":"Service","filter":"service.state==2","filter_vars":{}})");
  IcingaFilter with_vars{IcingaObjectType::Host,
                         "host.vars.team==t && \"ü\\\"\"",
                         {{"z", 1}, {"b", nlohmann::json{{"y", true}, {"a", "\n"}}}, {"a", "ä"}}};
  EXPECT_EQ(
      platform::json::write_text(with_vars),
      R"({"type":"Host","filter":"host.vars.team==t && \"ü\\\"\"","filter_vars":{"a":"ä","b":{"a":"\n","y":true},"z":1}})");
  EXPECT_EQ(platform::debug::to_string(with_vars),
            R"(IcingaFilter { object_type: Host, filter: "host.vars.team==t && \"ü\\\"\"", )"
            R"(filter_vars: {"a": "ä", "b": {"a":"\n","y":true}, "z": 1} })");
}

TEST(Icinga2Errors, ShowStatusesWithTheirReasonAndCarryCauses) {
  const error::Error empty(error::EmptyResponseBody{204});
  EXPECT_EQ(empty.display(), "empty response body with status: 204 No Content");
  EXPECT_EQ(empty.debug(), "EmptyResponseBody(204)");
  EXPECT_EQ(empty.cause(), nullptr);
  const error::Error status(error::ErrorResponseStatus{500});
  EXPECT_EQ(status.display(), "error response with status: 500 Internal Server Error");
  EXPECT_EQ(status.debug(), "ErrorResponseStatus(500)");

  platform::json::Error top(platform::json::Error::Category::Data,
                            "missing field `results`",
                            platform::json::Position{1, 2});
  top.mark_path_tracked();
  const error::Error json_top(error::JsonError{top});
  EXPECT_EQ(json_top.display(),
            "error in json serialization/deserialization: missing field `results` at line 1 "
            "column 2");
  ASSERT_NE(json_top.cause(), nullptr);
  top.add_outer_key("attrs");
  top.add_outer_index(0);
  top.add_outer_key("results");
  EXPECT_EQ(error::Error(error::JsonError{top}).display(),
            "error in json serialization/deserialization: results[0].attrs: missing field "
            "`results` at line 1 column 2");
  const error::Error http(error::HttpClientError{
      platform::http::Error(platform::http::Error::Kind::Connect, "https://x/", "refused")});
  EXPECT_EQ(http.cause(), &http.get_if<error::HttpClientError>()->value);
  EXPECT_EQ(error::Error(error::CouldNotParseUrlFragment{platform::url::ParseError(
                             platform::url::ParseError::Kind::RelativeUrlWithCannotBeABaseBase)})
                .debug(),
            "CouldNotParseUrlFragment(RelativeUrlWithCannotBeABaseBase)");
}

} // namespace
} // namespace icinga2_client::api::query
