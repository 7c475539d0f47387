/*
 * Checks the query text that filters, include names and sort columns produce, and how QueryParams
 * collects such texts into ordered pairs. One test builds a parameter list by chained calls and
 * compares the whole list; the other holds a table of finished texts and compares each with its
 * expected form. The values reach their text through member functions, free functions or the list
 * template, which joins its elements with commas. No request is sent, so the texts are seen here
 * before any URL encoding.
 */
#include "redmine_client/api/filters.hpp"
#include "redmine_client/api/issues.hpp"
#include "redmine_client/api/projects.hpp"
#include "redmine_client/api/request.hpp"
#include "redmine_client/api/users.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace redmine_client::api {
namespace {

using issues::AssigneeFilter;
using issues::IssueStatusFilter;
using issues::SortByColumn;
using issues::SubProjectFilter;
using issues::UserFilter;
using platform::time::DateTime;
using platform::time::Fields;
using platform::time::UtcOffset;
using Pairs = std::vector<std::pair<std::string, std::string>>;

// Builds the instant from calendar fields. Leaving out the offset gives the default one, which the
// expected texts below treat as UTC.
DateTime at(int year, unsigned month, unsigned day, unsigned h, unsigned m, unsigned s,
            UtcOffset offset = {}) {
  return DateTime::from_fields(Fields{year, month, day, h, m, s, 0}, offset);
}

TEST(QueryParams, KeepsOrderAndRepeatsAndSkipsAbsentValues) {
  QueryParams params;
  // Covers both kinds of emptiness: "b" holds no value and adds no pair, while "ids" holds an
  // empty list and is still sent as an empty text, since push_opt looks only at the optional. The
  // second "a" is appended after the first instead of replacing it.
  params.push("a", std::string("1"))
      .push_opt("b", std::optional<std::uint64_t>())
      .push("a", std::uint64_t{2})
      .push("flag", true)
      .push_opt("ids", std::optional<std::vector<std::uint64_t>>(std::vector<std::uint64_t>{}));
  // Comparing the whole vector checks order, repeats and the absence of "b" at once.
  EXPECT_EQ(params.params, (Pairs{{"a", "1"}, {"a", "2"}, {"flag", "true"}, {"ids", ""}}));
}

// One table row; the text is already computed when the row is built, so the loop only compares
// strings.
struct TextCase {
  const char* name;
  std::string text;
  std::string expected;
};

TEST(Filters, QueryTexts) {
  using DT = DateTimeFilterPast;
  using D = DateFilter;
  // Single-digit fields make missing zero padding show up. The offset row below names the same
  // instant as 09:08:09 two hours ahead of UTC, so both rows must give 07:08:09Z.
  const DateTime utc = at(2024, 3, 5, 7, 8, 9);
  // Operands that a kind does not use are left as {} or 0. Negation puts one "!" before the whole
  // list, so ids 3 and 4 give "!3|4", not "!3|!4". An exception from any conversion here ends the
  // test before the first comparison.
  const TextCase cases[] = {
      {"these statuses",
       IssueStatusFilter{IssueStatusFilter::Kind::TheseStatuses, {1, 2, 3}}.as_value(),
       "1|2|3"},
      {"not these statuses",
       IssueStatusFilter{IssueStatusFilter::Kind::NotTheseStatuses, {5}}.as_value(),
       "!5"},
      {"all statuses", IssueStatusFilter{IssueStatusFilter::Kind::All, {}}.as_value(), "*"},
      {"negated ids",
       SubProjectFilter{SubProjectFilter::Kind::NotTheseSubProjects, {3, 4}}.as_value(),
       "!3|4"},
      {"only parent", SubProjectFilter{}.as_value(), "!*"},
      {"me", UserFilter{UserFilter::Kind::Me, {}}.as_value(), "me"},
      {"not me", UserFilter{UserFilter::Kind::NotMe, {}}.as_value(), "!me"},
      {"no assignee", AssigneeFilter{AssigneeFilter::Kind::NoAssignee, {}}.as_value(), "!*"},
      {"empty id list", as_value(std::vector<std::uint64_t>{}), ""},
      {"sort",
       as_value(std::vector<SortByColumn>{{SortByColumn::Kind::Forward, "id"},
                                          {SortByColumn::Kind::Reverse, "updated_on"}}),
       "id,updated_on:desc"},
      {"includes keep duplicates",
       as_value(std::vector<issues::IssueInclude>{issues::IssueInclude::Journals,
                                                  issues::IssueInclude::Journals}),
       "journals,journals"},
      {"project include",
       as_value(std::vector<projects::ProjectInclude>{projects::ProjectInclude::IssueCustomFields}),
       "issue_custom_fields"},
      {"user include",
       as_value(std::vector<users::UserInclude>{users::UserInclude::Groups}),
       "groups"},
      {"date-time exact", DT{DT::Kind::ExactMatch, utc, {}, 0}.as_value(), "2024-03-05T07:08:09Z"},
      // A local time is converted to UTC, not written with a wrong "Z".
      {"date-time with offset",
       DT{DT::Kind::ExactMatch, at(2024, 3, 5, 9, 8, 9, UtcOffset::from_hms(false, 2, 0, 0)), {}, 0}
           .as_value(),
       "2024-03-05T07:08:09Z"},
      {"date-time range",
       DT{DT::Kind::Range, utc, at(2024, 12, 31, 23, 59, 59), 0}.as_value(),
       "><2024-03-05T07:08:09Z|2024-12-31T23:59:59Z"},
      {"date-time days ago", DT{DT::Kind::WithinPastDays, {}, {}, 7}.as_value(), "><t-7"},
      {"date-time unset", DT{DT::Kind::Unset, {}, {}, 0}.as_value(), "!*"},
      {"date exact", D{D::Kind::ExactMatch, Date{2024, 3, 5}, {}, 0}.as_value(), "2024-03-05"},
      {"date future", D{D::Kind::WithinFutureDays, {}, {}, 7}.as_value(), "><t+7"},
      {"date tomorrow", D{D::Kind::Tomorrow, {}, {}, 0}.as_value(), "nd"},
      {"date range",
       D{D::Kind::Range, Date{2024, 1, 1}, Date{2024, 2, 1}, 0}.as_value(),
       "><2024-01-01|2024-02-01"},
      {"float le", FloatFilter{FloatFilter::Kind::LessThanOrEqual, 2.5, 0}.as_value(), "<=2.5"},
      {"float whole", FloatFilter{FloatFilter::Kind::ExactMatch, 2.0, 0}.as_value(), "2"},
      {"float large",
       FloatFilter{FloatFilter::Kind::ExactMatch, 1e20, 0}.as_value(),
       "100000000000000000000"},
      {"float none", FloatFilter{FloatFilter::Kind::None, 0, 0}.as_value(), "!*"},
      {"integer range", IntegerFilter{IntegerFilter::Kind::Range, 10, 90}.as_value(), "><10|90"},
      {"integer ge",
       IntegerFilter{IntegerFilter::Kind::GreaterThanOrEqual, 50, 0}.as_value(),
       ">=50"},
      {"substring",
       StringFieldFilter{StringFieldFilter::Kind::SubStringMatch, "abc"}.as_value(),
       "~abc"},
      {"text unchanged",
       StringFieldFilter{StringFieldFilter::Kind::ExactMatch, "a & b"}.as_value(),
       "a & b"},
      {"project status", projects::as_value(projects::ProjectStatusFilter::Closed), "5"},
      {"version status", issues::as_value(issues::FixedVersionStatusFilter::Locked), "locked"},
  };
  for (const auto& c : cases) {
    // Adds the row's name to a failure message; EXPECT_EQ lets the loop go on, so one run reports
    // every row that differs.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.text, c.expected);
  }
}

} // namespace
} // namespace redmine_client::api
