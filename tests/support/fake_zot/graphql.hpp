#pragma once

#include <nlohmann/json.hpp>

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What a zot registry's search extension checks before it runs a query: its schema, in the
// versions users run, and the GraphQL validation of a whole document against it (every
// operation and fragment, not only the one named). Enough of GraphQL for the fake registry and
// the client's document: operations, variables as arguments, fields, named fragments.
//
//   const auto& schema = ferry_test::zot::schema(ferry_test::zot::Version::V2_0_0);
//   auto errors = ferry_test::zot::validate(schema, document);   // empty: the server runs it
//   auto tree = ferry_test::zot::operation_selection(document, "ImageList");
//   auto data = ferry_test::zot::prune(full_data, *tree);        // only what was asked for
namespace ferry_test::zot {

// 2.0.0 (and 2.0.1, which the client's fields do not tell apart) and 2.1.15 (newer 2.1.x
// releases add PushedBy and ArtifactType to ImageSummary, which the client does not ask for).
enum class Version { V2_0_0, V2_1_15 };

// One field of an object or input type: its type as written ("[ImageSummary!]!") and its
// arguments' types.
struct FieldDef {
  std::string type;
  std::map<std::string, std::string> arguments;
};

// Object types (their fields), input types, enums and scalars; the root is the type Query.
struct Schema {
  std::map<std::string, std::map<std::string, FieldDef>> objects;
  std::map<std::string, std::map<std::string, FieldDef>> inputs;
  std::map<std::string, std::vector<std::string>> enums;
  std::vector<std::string> scalars;
};

// Reads the schema language's type, input, enum and scalar definitions; throws
// `std::runtime_error` on anything else.
Schema parse_schema(std::string_view text);

// The types the client touches, as each version defines them.
const Schema& schema(Version version);
std::string_view schema_text(Version version);

// One validation failure, as the server reports it.
struct ValidationError {
  std::string message;
  int line = 0;
  int column = 0;

  friend bool operator==(const ValidationError&, const ValidationError&) = default;
};

// Every failure of `document` against `schema`, in document order; empty when it is valid.
std::vector<ValidationError> validate(const Schema& schema, std::string_view document);

// The fields an operation asks for, its fragments spread in: name -> sub-selection.
struct Selection {
  std::map<std::string, Selection> fields;

  // "A{B C{D}}": the fields in name order.
  std::string text() const;
};

// The selection under the root of operation `name`; none when the document has no such
// operation or does not parse.
std::optional<Selection> operation_selection(std::string_view document, std::string_view name);

// `data` with every object key that `selection` does not ask for removed, lists element by
// element.
nlohmann::json prune(const nlohmann::json& data, const Selection& selection);

} // namespace ferry_test::zot
