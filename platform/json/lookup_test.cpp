// Key lookup, list reservation, block scanning of strings and out-of-line optional members.
#include "platform/json/json.hpp"
#include "platform/json/value.hpp"
#include "tests/support/expect_error/expect_error.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace json = platform::json;

namespace {

// Keys chosen to share length, first and last eight bytes (the lookup hash's inputs), so that
// they land in one probe chain.
struct Crowded {
  std::optional<int> a;
  std::optional<int> b;
  std::optional<int> c;
  int id = 0;
  json::Compact<std::string> note;
  static constexpr auto json_record() {
    return json::record("Crowded",
                        json::optional("prefix01-A-suffix01", &Crowded::a).named("a"),
                        json::optional("prefix01-B-suffix01", &Crowded::b).named("b"),
                        json::optional("prefix01-C-suffix01", &Crowded::c).named("c"),
                        json::field("id", &Crowded::id),
                        json::optional("note", &Crowded::note));
  }
};

std::string read_error(std::string_view text) {
  return ferry_test::outcome_of<json::Error>(
      [&] { (void)json::read_text<std::vector<Crowded>>(text); }, "ok");
}

TEST(KeyLookup, FindsEveryKeyInAnyOrderAndAcrossChangingOrders) {
  // Objects in changing key orders, so that a guess learned from one object misses in the next.
  auto list = json::read_text<std::vector<Crowded>>(
      R"([{"prefix01-C-suffix01":3,"id":1,"prefix01-A-suffix01":1,"prefix01-B-suffix01":2},)"
      R"({"id":2,"prefix01-B-suffix01":5,"x":[{"id":9}],"prefix01-A-suffix01":4},)"
      R"({"note":"n","prefix01-A-suffix01":7,"prefix01-D-suffix01":0,"id":3},)"
      R"({"prefix01-C-suffix01":6,"id":4}])");
  ASSERT_EQ(list.size(), 4U);
  EXPECT_EQ(list[0].a, 1);
  EXPECT_EQ(list[0].b, 2);
  EXPECT_EQ(list[0].c, 3);
  EXPECT_EQ(list[1].a, 4);
  EXPECT_EQ(list[1].b, 5);
  EXPECT_EQ(list[1].c, std::nullopt);
  EXPECT_EQ(list[2].a, 7);
  EXPECT_EQ(list[2].note, "n");
  EXPECT_EQ(list[3].c, 6);
  EXPECT_EQ(list[3].id, 4);
}

TEST(KeyLookup, DuplicatesAndMissingKeysFailAfterOrdersWereLearned) {
  const std::string learned = R"([{"id":1,"prefix01-B-suffix01":2},)";
  EXPECT_EQ(read_error(learned + R"({"id":1,"prefix01-B-suffix01":2,"id":3}])"),
            "duplicate field `id` at line 1 column 70");
  EXPECT_EQ(read_error(learned + R"({"prefix01-B-suffix01":2}])"),
            "missing field `id` at line 1 column 59");
  EXPECT_EQ(read_error(learned + R"({"prefix01-B-suffix01x":2}])"),
            "missing field `id` at line 1 column 60");
}

std::string parse_error(std::string_view text) {
  try {
    (void)json::parse(text);
    return "ok";
  } catch (const json::Error& e) {
    return e.display();
  }
}

TEST(KeyLookup, GuessedKeysAreTakenOnlyWhenTheTextHoldsThemExactly) {
  // The first element teaches the order; the second puts other text where a guessed key stands.
  const std::string learned = R"([{"id":1,"prefix01-A-suffix01":2,"note":"n"},)";
  auto second = [&](std::string_view object) {
    return json::read_text<std::vector<Crowded>>(learned + std::string(object) + "]").at(1);
  };
  EXPECT_EQ(second(R"({"id":5,"prefix01-A-suffix01":6,"note":"m"})").a, 6);
  EXPECT_EQ(second(R"({ "id":5 ,"prefix01-A-suffix01" :6,"note":"m"})").a, 6);
  EXPECT_EQ(second(R"({"id":5,"prefix01-A-suffix01x":6,"note":"m"})").a, std::nullopt);
  EXPECT_EQ(second(R"({"id":5,"prefix01-A-suffix0":6})").a, std::nullopt);
  EXPECT_EQ(second(R"({"id":5,"not":"m"})").note, std::nullopt);
  EXPECT_EQ(second(R"({"id":5,"prefix01-A-suffix01":6,"note":"m"})").note, "m");
  EXPECT_EQ(second(R"({"note":"m","id":5})").id, 5);
  // Cut at every byte, also inside a guessed key: the text ends where the reader stands, and
  // the fault is the one the tokenizer reports for any value.
  const std::string whole = learned + R"({"id":5,"prefix01-A-suffix01":6,"note":"m"}])";
  for (std::size_t cut = learned.size(); cut < whole.size(); ++cut) {
    std::string_view text(whole.data(), cut);
    EXPECT_EQ(read_error(text), parse_error(text)) << "cut at " << cut;
  }
}

struct Pair {
  std::string name;
  std::vector<int> values;
  static constexpr auto json_record() {
    return json::record(
        "Pair", json::field("name", &Pair::name), json::field("values", &Pair::values));
  }
};

TEST(ListReservation, EstimatesFromTheFirstElementStayBoundedByTheText) {
  // A tiny first element before large ones, and a large one before tiny ones: the result is the
  // same, and the reservation never holds more elements than the text has bytes for.
  std::string small_first = R"([{"name":"","values":[]})";
  std::string large_first = "[{\"name\":\"" + std::string(4000, 'x') + "\",\"values\":[1]}";
  for (int i = 0; i < 200; ++i) {
    small_first += R"(,{"name":"abcdefghijklmnopqrstuvwxyz","values":[1,2,3,4,5,6,7,8]})";
    large_first += R"(,{"name":"","values":[]})";
  }
  small_first += "]";
  large_first += "]";
  for (const std::string* text : {&small_first, &large_first}) {
    auto list = json::read_text<std::vector<Pair>>(*text);
    ASSERT_EQ(list.size(), 201U);
    EXPECT_LE(list.capacity(),
              std::max<std::size_t>(2 * list.size(), 1 + text->size() / sizeof(Pair)));
    EXPECT_EQ(json::write_text(list), *text);
  }
  // An element that fails after the reservation still reports where it stands.
  EXPECT_THROW(json::read_text<std::vector<Pair>>(R"([{"name":"a","values":[]},{"name":1}])"),
               json::Error);
}

TEST(StringScanning, SpecialBytesAreFoundAtEveryOffsetOfABlock) {
  // Each special byte at each offset across two 16-byte blocks; errors name its column.
  for (std::size_t at = 0; at < 40; ++at) {
    std::string plain(48, 'a');
    std::string text = "\"" + plain.substr(0, at) + "\\n" + plain.substr(at) + "\"";
    EXPECT_EQ(json::read_text<std::string>(text), plain.substr(0, at) + "\n" + plain.substr(at));

    text = "\"" + plain.substr(0, at) + "\xC3\xA9" + plain.substr(at) + "\"";
    EXPECT_EQ(json::read_text<std::string>(text),
              plain.substr(0, at) + "\xC3\xA9" + plain.substr(at));

    for (const char* bad : {"\x1F", "\x7F\xFF", "\xC3"}) {
      text = "\"" + plain.substr(0, at) + bad + plain.substr(at) + "\"";
      const std::string error = ferry_test::outcome_of<json::Error>(
          [&] { (void)json::read_text<std::string>(text); }, "");
      std::string column = std::to_string(at + (bad[0] == '\x7F' ? 3 : 2));
      EXPECT_NE(error.find("at line 1 column " + column), std::string::npos)
          << "offset " << at << ": " << error;
    }
    // Strings ending at every offset, in an unlisted key too (skipped by blocks).
    text = R"([{"id":1,"skipped":")" + plain.substr(0, at) + R"(","note":")" + plain.substr(0, at) +
           R"("}])";
    EXPECT_EQ(json::read_text<std::vector<Crowded>>(text).at(0).note, plain.substr(0, at));
  }
}

TEST(Compact, BehavesAsAnOptionalAndReadsAndShowsAsOne) {
  json::Compact<std::string> absent;
  json::Compact<std::string> present = "text";
  EXPECT_EQ(sizeof(absent), sizeof(void*));
  EXPECT_FALSE(absent.has_value());
  EXPECT_EQ(absent, std::nullopt);
  EXPECT_EQ(present, "text");
  EXPECT_EQ(present, std::optional<std::string>("text"));
  EXPECT_NE(present, absent);
  EXPECT_EQ(present->size(), 4U);
  EXPECT_EQ(absent.value_or("none"), "none");
  EXPECT_THROW((void)absent.value(), std::bad_optional_access);

  json::Compact<std::string> copy = present;
  *copy += "!";
  EXPECT_EQ(*present, "text"); // copies are deep
  std::optional<std::string> as_optional = copy;
  EXPECT_EQ(as_optional, "text!");
  copy = std::nullopt;
  EXPECT_FALSE(copy);
  copy = std::optional<std::string>("back");
  EXPECT_EQ(copy, "back");
  copy.emplace(3, 'z');
  EXPECT_EQ(*copy, "zzz");

  auto list =
      json::read_text<std::vector<Crowded>>(R"([{"id":1,"note":null},{"id":2,"note":"x"}])");
  EXPECT_EQ(list[0].note, std::nullopt);
  EXPECT_EQ(list[1].note, "x");
  EXPECT_EQ(json::write_text(list), R"([{"id":1},{"id":2,"note":"x"}])");
  EXPECT_EQ(platform::debug::to_string(list[1]),
            R"(Crowded { a: None, b: None, c: None, id: 2, note: Some("x") })");
  auto from_value = json::read_value<Crowded>(json::parse(R"({"id":3,"note":"v"})"));
  EXPECT_EQ(from_value.note, "v");
}

} // namespace
