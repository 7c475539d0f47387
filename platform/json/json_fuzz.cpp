/*
 * Feeds arbitrary bytes to the JSON reader and checks that what it accepts survives a round trip.
 * attempt reads typed records under given options, writes them and reads them again; the entry
 * point runs it on several types and then does the same for a generic value. A json::Error on the
 * input is a normal outcome, whereas a differing result traps and an exception on text the writer
 * made escapes and ends the process.
 */
#include "platform/json/json.hpp"
#include "platform/json/value.hpp"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace json = platform::json;

namespace {

enum class Kind { Alpha, Beta };
constexpr auto json_enum(Kind) {
  return json::enumeration("Kind",
                           json::variant(Kind::Alpha, "Alpha", "ALPHA"),
                           json::variant(Kind::Beta, "Beta", "BETA"));
}

struct Inner {
  std::string name;
  std::vector<std::string> tags;
  static constexpr auto json_record() {
    return json::record(
        "Inner", json::field("name", &Inner::name), json::optional("tags", &Inner::tags));
  }
};

struct Shape : std::variant<bool, Inner> {
  using variant::variant;
  static constexpr auto json_untagged() { return json::untagged("Shape", "Flag", "Inner"); }
};

// Recursive through both parent and children, so input can nest typed values to the depth limit.
struct Node {
  std::uint64_t id = 0;
  std::optional<std::int32_t> small;
  std::optional<double> score;
  Kind kind = Kind::Alpha;
  std::unique_ptr<Node> parent;
  std::optional<std::vector<Node>> children;
  std::optional<std::map<std::string, Shape>> shapes;
  std::optional<nlohmann::json> extra;
  static constexpr auto json_record() {
    return json::record("Node",
                        json::field("id", &Node::id),
                        json::optional("small", &Node::small),
                        json::optional("score", &Node::score),
                        json::field("kind", &Node::kind),
                        json::optional("parent", &Node::parent),
                        json::optional("children", &Node::children),
                        json::optional("shapes", &Node::shapes),
                        json::optional("extra", &Node::extra));
  }
};

struct Flat {
  std::string address;
  Inner inner;
  static constexpr auto json_record() {
    return json::record(
        "Flat", json::field("address", &Flat::address), json::flatten("inner", &Flat::inner));
  }
};

template <class T> void attempt(std::string_view text, const json::ReadOptions& options) {
  std::optional<T> value;
  try {
    value.emplace(json::read_text<T>(text, options));
  } catch (const json::Error& e) {
    (void)e.display();
    (void)e.debug();
    return;
  }
  // Outside the catch: what was read must write back as JSON that reads again to the same text.
  std::string written = json::write_text(*value);
  T again = json::read_text<T>(written, options);
  // Texts are compared because Node, Inner and Flat define no equality.
  if (json::write_text(again) != written) {
    __builtin_trap();
  }
  (void)platform::debug::to_pretty_string(*value);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  // strict keeps the defaults and lenient changes every setting, so the two runs take different
  // branches.
  json::ReadOptions strict;
  json::ReadOptions lenient;
  lenient.max_depth = 127;
  lenient.count_skipped_depth = false;
  lenient.track_path = true;
  lenient.track_path_in_held = true;
  lenient.allow_trailing = true;
  lenient.variant_list = json::VariantList::Natural;
  lenient.enum_other_kind = json::EnumOtherKind::ExpectedValue;
  attempt<std::vector<Node>>(text, strict);
  attempt<Node>(text, lenient);
  attempt<Flat>(text, lenient);
  std::optional<nlohmann::json> value;
  try {
    value.emplace(json::parse(text, strict));
  } catch (const json::Error&) {
    // Only text that strict parsing accepts gives a tree for the checks below.
    return 0;
  }
  // nlohmann::json has equality, so the trees themselves are compared.
  if (json::parse(json::to_text(*value), strict) != *value) {
    __builtin_trap();
  }
  // A valid tree need not be a list of nodes, so an error is expected here and ignored; only a
  // crash counts.
  try {
    (void)json::read_value<std::vector<Node>>(*value, strict);
  } catch (const json::Error&) {
  }
  return 0;
}
