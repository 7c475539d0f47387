/*
 * Parses and checks the part of GraphQL that the fake registry needs. Text becomes tokens, a
 * cursor walks over them, and two parsers on top of it read either a stored schema or a query
 * document. The validator compares a parsed document with a schema and collects errors with their
 * positions, while a separate pass flattens one operation into a tree of requested fields, by
 * which JSON answers are pruned. Syntax errors travel as an internal exception that the public
 * functions turn into their own kind of failure.
 */
#include "tests/support/fake_zot/graphql.hpp"

#include <algorithm>
#include <cstddef>
#include <set>
#include <stdexcept>
#include <utility>

namespace ferry_test::zot {

namespace {

// The selections of 2.0.0: no PackageInfo.PackagePath, CVEListForImage without excludedCVE
// and severity, no CVE diff of two images.
constexpr std::string_view k_schema_2_0_0 = R"graphql(
scalar Time

enum SortCriteria {
  RELEVANCE
  UPDATE_TIME
  ALPHABETIC_ASC
  ALPHABETIC_DSC
  SEVERITY
  STARS
  DOWNLOADS
}

input PageInput {
  limit: Int
  offset: Int
  sortBy: SortCriteria
}

type PageInfo {
  TotalCount: Int!
  ItemCount: Int!
}

type ImageVulnerabilitySummary {
  MaxSeverity: String
  Count: Int
}

type PackageInfo {
  Name: String
  InstalledVersion: String
  FixedVersion: String
}

type CVE {
  Id: String
  Title: String
  Description: String
  Reference: String
  Severity: String
  PackageList: [PackageInfo]
}

type CVEResultForImage {
  Tag: String
  CVEList: [CVE]
  Summary: ImageVulnerabilitySummary
  Page: PageInfo
}

type ImageSummary {
  RepoName: String
  Tag: String
  Digest: String
  MediaType: String
  Manifests: [ManifestSummary]
  Size: String
  DownloadCount: Int
  LastUpdated: Time
  Description: String
  IsSigned: Boolean
  SignatureInfo: [SignatureSummary]
  Licenses: String
  Labels: String
  Title: String
  Source: String
  Documentation: String
  Vendor: String
  Authors: String
  Vulnerabilities: ImageVulnerabilitySummary
  Referrers: [Referrer]
  IsDeletable: Boolean
}

type PaginatedImagesResult {
  Page: PageInfo
  Results: [ImageSummary!]!
}

type Query {
  CVEListForImage(image: String!, requestedPage: PageInput, searchedCVE: String): CVEResultForImage!
  ImageList(repo: String!, requestedPage: PageInput): PaginatedImagesResult!
}
)graphql";

// The selections of 2.1.15: ImageSummary has neither PushedBy nor ArtifactType.
constexpr std::string_view k_schema_2_1_15 = R"graphql(
scalar Time

enum SortCriteria {
  RELEVANCE
  UPDATE_TIME
  ALPHABETIC_ASC
  ALPHABETIC_DSC
  SEVERITY
  STARS
  DOWNLOADS
}

input PageInput {
  limit: Int
  offset: Int
  sortBy: SortCriteria
}

input PlatformInput {
  Os: String
  Arch: String
}

input ImageInput {
  Repo: String!
  Tag: String!
  Digest: String
  Platform: PlatformInput
}

type PageInfo {
  TotalCount: Int!
  ItemCount: Int!
}

type Platform {
  Os: String
  Arch: String
}

type ImageVulnerabilitySummary {
  MaxSeverity: String
  Count: Int
  UnknownCount: Int
  LowCount: Int
  MediumCount: Int
  HighCount: Int
  CriticalCount: Int
}

type PackageInfo {
  Name: String
  PackagePath: String
  InstalledVersion: String
  FixedVersion: String
}

type CVE {
  Id: String
  Title: String
  Description: String
  Reference: String
  Severity: String
  PackageList: [PackageInfo]
}

type CVEResultForImage {
  Tag: String
  CVEList: [CVE]
  Summary: ImageVulnerabilitySummary
  Page: PageInfo
}

type ImageIdentifier {
  Repo: String!
  Tag: String!
  Digest: String
  Platform: Platform
}

type CVEDiffResult {
  Minuend: ImageIdentifier!
  Subtrahend: ImageIdentifier!
  CVEList: [CVE]
  Summary: ImageVulnerabilitySummary
  Page: PageInfo
}

type ImageSummary {
  RepoName: String
  Tag: String
  Digest: String
  MediaType: String
  Manifests: [ManifestSummary]
  Size: String
  DownloadCount: Int
  LastPullTimestamp: Time
  PushTimestamp: Time
  TaggedTimestamp: Time
  LastUpdated: Time
  Description: String
  IsSigned: Boolean
  SignatureInfo: [SignatureSummary]
  Licenses: String
  Labels: String
  Title: String
  Source: String
  Documentation: String
  Vendor: String
  Authors: String
  Vulnerabilities: ImageVulnerabilitySummary
  Referrers: [Referrer]
  IsDeletable: Boolean
}

type PaginatedImagesResult {
  Page: PageInfo
  Results: [ImageSummary!]!
}

type Query {
  CVEListForImage(image: String!, requestedPage: PageInput, searchedCVE: String, excludedCVE: String, severity: String): CVEResultForImage!
  CVEDiffListForImages(minuend: ImageInput!, subtrahend: ImageInput!, requestedPage: PageInput, searchedCVE: String, excludedCVE: String): CVEDiffResult!
  ImageList(repo: String!, requestedPage: PageInput): PaginatedImagesResult!
}
)graphql";

// Line and column count from 1 and mark where the token starts. The text of a string is held
// without its quotes.
struct Token {
  enum class Kind { Name, Punct, String, Number, End };
  Kind kind = Kind::End;
  std::string text;
  int line = 1;
  int column = 1;
};

// Thrown by value and not derived from std::exception, so each public function that parses must
// catch it by this type.
struct SyntaxError {
  std::string message;
  int line = 0;
  int column = 0;
};

// Compares plain ASCII ranges, so the result does not depend on the locale.
bool name_start(char c) {
  return c == '_' || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool name_char(char c) {
  return name_start(c) || (c >= '0' && c <= '9');
}

std::vector<Token> tokenize(std::string_view text) {
  std::vector<Token> tokens;
  std::size_t i = 0;
  int line = 1;
  std::size_t line_start = 0;
  // Counts bytes from the start of the line, plus one.
  const auto here = [&](std::size_t at) { return static_cast<int>(at - line_start) + 1; };
  while (i < text.size()) {
    const char c = text[i];
    if (c == '\n') {
      ++i;
      ++line;
      line_start = i;
      continue;
    }
    // GraphQL treats commas as blank space, so the parsers never see them.
    if (c == ' ' || c == '\t' || c == '\r' || c == ',') {
      ++i;
      continue;
    }
    if (c == '#') {
      while (i < text.size() && text[i] != '\n') {
        ++i;
      }
      continue;
    }
    Token token;
    token.line = line;
    token.column = here(i);
    if (name_start(c)) {
      const std::size_t begin = i;
      while (i < text.size() && name_char(text[i])) {
        ++i;
      }
      token.kind = Token::Kind::Name;
      token.text = std::string(text.substr(begin, i - begin));
    } else if (c == '-' || (c >= '0' && c <= '9')) {
      // Takes letters, dots and signs along, so that 1.5e-3 stays one token. Whether the result is
      // a well-formed number is not checked.
      const std::size_t begin = i++;
      while (i < text.size() &&
             (name_char(text[i]) || text[i] == '.' || text[i] == '+' || text[i] == '-')) {
        ++i;
      }
      token.kind = Token::Kind::Number;
      token.text = std::string(text.substr(begin, i - begin));
    } else if (c == '"') {
      ++i;
      while (i < text.size() && text[i] != '"' && text[i] != '\n') {
        // Drops the backslash and keeps the next character as it is, so an escaped quote does not
        // end the string.
        if (text[i] == '\\') {
          ++i;
        }
        token.text.push_back(text[i]);
        ++i;
      }
      // A plain string may not run over the end of its line.
      if (i >= text.size() || text[i] != '"') {
        throw SyntaxError{"Syntax Error: Unterminated string.", token.line, token.column};
      }
      ++i;
      token.kind = Token::Kind::String;
    } else if (text.substr(i, 3) == "...") {
      token.kind = Token::Kind::Punct;
      token.text = "...";
      i += 3;
    } else if (std::string_view("{}():$![]=@|&").find(c) != std::string_view::npos) {
      token.kind = Token::Kind::Punct;
      token.text = std::string(1, c);
      ++i;
    } else {
      throw SyntaxError{std::string("Syntax Error: Unexpected character \"") + c + "\".",
                        token.line,
                        token.column};
    }
    tokens.push_back(std::move(token));
  }
  // The closing token gives errors at the end of the text a position, and guarantees that the list
  // is never empty.
  Token end;
  end.line = line;
  end.column = here(i);
  tokens.push_back(end);
  return tokens;
}

// Reads the tokens from front to back with one token of lookahead. The position never passes the
// End token: next stops there, and take moves on only over punctuation, so peek always has a token
// to return.
class Cursor {
public:
  explicit Cursor(std::string_view text) : m_tokens(tokenize(text)) {}

  const Token& peek() const { return m_tokens[m_at]; }
  bool at_end() const { return peek().kind == Token::Kind::End; }
  bool is(std::string_view punct) const {
    return peek().kind == Token::Kind::Punct && peek().text == punct;
  }
  bool is_name(std::string_view name) const {
    return peek().kind == Token::Kind::Name && peek().text == name;
  }
  Token next() {
    Token token = peek();
    if (!at_end()) {
      ++m_at;
    }
    return token;
  }
  // Consumes the punctuation if it is there and otherwise leaves the position alone, which suits
  // optional parts; expect is the form for required ones.
  bool take(std::string_view punct) {
    if (is(punct)) {
      ++m_at;
      return true;
    }
    return false;
  }
  // Reports the current token, so call it before consuming the one that does not fit.
  [[noreturn]] void fail(std::string_view expected) const {
    const std::string got = at_end() ? "<EOF>" : "\"" + peek().text + "\"";
    throw SyntaxError{"Syntax Error: Expected " + std::string(expected) + ", found " + got + ".",
                      peek().line,
                      peek().column};
  }
  void expect(std::string_view punct) {
    if (!take(punct)) {
      fail("\"" + std::string(punct) + "\"");
    }
  }
  Token name() {
    if (peek().kind != Token::Kind::Name) {
      fail("Name");
    }
    return next();
  }
  void skip_description() {
    // A loop, because a one-line description in triple quotes reaches the cursor as three strings:
    // an empty one, the text and another empty one.
    while (peek().kind == Token::Kind::String) {
      next();
    }
  }

  // Name, [Type] and either with a trailing "!", as written.
  std::string type() {
    // Works from the outside in: for "[ImageSummary!]!" the bracket leads to a nested call that
    // returns "ImageSummary!", which is wrapped again before the last "!" is added. Blanks in the
    // source are lost, so equal types compare equal as strings.
    std::string out;
    if (take("[")) {
      out = "[" + type() + "]";
      expect("]");
    } else {
      out = name().text;
    }
    if (take("!")) {
      out += "!";
    }
    return out;
  }

  // A literal or a variable; only a variable's name is kept.
  std::optional<std::string> value() {
    // Only a variable standing directly as the value is returned. Lists and objects are walked for
    // their syntax and give nullopt, like any other literal.
    if (take("$")) {
      return name().text;
    }
    if (take("[")) {
      while (!take("]")) {
        if (at_end()) {
          fail("\"]\"");
        }
        value();
      }
    } else if (take("{")) {
      while (!take("}")) {
        name();
        expect(":");
        value();
      }
    } else if (peek().kind == Token::Kind::Punct || at_end()) {
      // Other punctuation cannot begin a value. Names pass, as they cover true, false, null and
      // enum values.
      fail("Value");
    } else {
      next();
    }
    return std::nullopt;
  }

private:
  std::vector<Token> m_tokens;
  std::size_t m_at = 0;
};

// Keeps its first token so that errors can point at the argument and not just at the field.
struct Argument {
  Token at;
  std::string name;
  // The variable it passes, when it passes one.
  std::optional<std::string> variable;
};

// Either a field or, when spread is set, a use of the fragment called name; a spread carries no
// arguments or selection of its own.
struct Node {
  Token at;
  bool spread = false;
  std::string name;
  std::vector<Argument> arguments;
  // Kept apart from the vector because "{}" is accepted by the parser and leaves the selection
  // empty.
  bool has_selection = false;
  std::vector<Node> selection;
};

struct VariableDef {
  Token at;
  std::string name;
  std::string type;
};

// The name is absent for the short form "{ ... }" and for a query without a name.
struct Operation {
  Token at;
  std::optional<std::string> name;
  std::vector<VariableDef> variables;
  std::vector<Node> selection;
};

struct Fragment {
  Token at;
  std::string name;
  // The position of the type name after "on", for errors about the type rather than the fragment.
  Token on_at;
  std::string on;
  std::vector<Node> selection;
};

struct Document {
  std::vector<Operation> operations;
  std::vector<Fragment> fragments;
};

// Reads from "{" to the matching "}", calling itself for nested fields. Constructs the validator
// has no rules for are refused with an error instead of being skipped, so a document is not
// accepted half understood.
std::vector<Node> selection_set(Cursor& c) {
  c.expect("{");
  std::vector<Node> nodes;
  while (!c.take("}")) {
    Node node;
    node.at = c.peek();
    if (c.take("...")) {
      // After the dots only a fragment name is taken. Because "on" is tested first, it cannot
      // serve as one.
      if (c.is_name("on") || c.is("{") || c.is("@")) {
        throw SyntaxError{"inline fragments are not supported", node.at.line, node.at.column};
      }
      node.spread = true;
      node.name = c.name().text;
    } else {
      node.name = c.name().text;
      // An alias shows itself only after the first name, when a colon follows.
      if (c.is(":")) {
        throw SyntaxError{"aliases are not supported", node.at.line, node.at.column};
      }
      if (c.take("(")) {
        while (!c.take(")")) {
          Argument argument;
          argument.at = c.peek();
          argument.name = c.name().text;
          c.expect(":");
          argument.variable = c.value();
          node.arguments.push_back(std::move(argument));
        }
      }
      if (c.is("{")) {
        node.has_selection = true;
        node.selection = selection_set(c);
      }
    }
    // Tested after both branches, so it catches a directive on a field as well as on a spread.
    if (c.is("@")) {
      throw SyntaxError{"directives are not supported", c.peek().line, c.peek().column};
    }
    nodes.push_back(std::move(node));
  }
  return nodes;
}

// Reads operations and fragments in any order; whether they fit together is left to the validator.
// An empty document is an error.
Document parse_document(std::string_view text) {
  Cursor c(text);
  Document document;
  if (c.at_end()) {
    c.fail("Name");
  }
  while (!c.at_end()) {
    if (c.is("{")) {
      Operation operation;
      operation.at = c.peek();
      operation.selection = selection_set(c);
      document.operations.push_back(std::move(operation));
      continue;
    }
    // Kept as a token because its position becomes that of the operation or fragment.
    const Token keyword = c.name();
    if (keyword.text == "fragment") {
      Fragment fragment;
      fragment.at = keyword;
      fragment.name = c.name().text;
      if (!c.is_name("on")) {
        c.fail("\"on\"");
      }
      c.next();
      fragment.on_at = c.peek();
      fragment.on = c.name().text;
      fragment.selection = selection_set(c);
      document.fragments.push_back(std::move(fragment));
    } else if (keyword.text == "query") {
      Operation operation;
      operation.at = keyword;
      if (c.peek().kind == Token::Kind::Name) {
        operation.name = c.name().text;
      }
      if (c.take("(")) {
        while (!c.take(")")) {
          VariableDef variable;
          variable.at = c.peek();
          c.expect("$");
          variable.name = c.name().text;
          c.expect(":");
          variable.type = c.type();
          // Refused because the type comparison in compatible takes no account of defaults.
          if (c.is("=")) {
            throw SyntaxError{"default values are not supported", c.peek().line, c.peek().column};
          }
          operation.variables.push_back(std::move(variable));
        }
      }
      operation.selection = selection_set(c);
      document.operations.push_back(std::move(operation));
    } else {
      // Mutations and subscriptions end here too, since "query" is the only operation keyword
      // known.
      throw SyntaxError{
          "Syntax Error: Unexpected Name \"" + keyword.text + "\".", keyword.line, keyword.column};
    }
  }
  return document;
}

// Strips list and non-null marks: "[ImageSummary!]!" loses "!", "]" and "!" from its end and then
// "[" from its front, leaving "ImageSummary".
std::string named_type(std::string_view type) {
  while (!type.empty() && (type.front() == '[' || type.back() == '!' || type.back() == ']')) {
    if (type.back() == '!' || type.back() == ']') {
      type.remove_suffix(1);
    } else {
      type.remove_prefix(1);
    }
  }
  return std::string(type);
}

// May a variable of type `variable` stand where `location` is expected?
bool compatible(std::string_view variable, std::string_view location) {
  // A required position needs a required variable: "String!" fits "String!", but "String" does
  // not.
  if (location.ends_with('!')) {
    return variable.ends_with('!') && compatible(variable.substr(0, variable.size() - 1),
                                                 location.substr(0, location.size() - 1));
  }
  // The other way round is allowed, as a value that is never null also fits where null is
  // permitted.
  if (variable.ends_with('!')) {
    return compatible(variable.substr(0, variable.size() - 1), location);
  }
  // Neither side ends in "!" any more, so removing the first and last character takes off the
  // brackets. "[Int!]" for "[Int]" goes on as "Int!" for "Int" and fits.
  if (location.starts_with('[')) {
    return variable.starts_with('[') && compatible(variable.substr(1, variable.size() - 2),
                                                   location.substr(1, location.size() - 2));
  }
  return !variable.starts_with('[') && variable == location;
}

// The five built-in scalars need no declaration; others, such as Time, must be declared by the
// schema.
bool is_scalar(const Schema& schema, const std::string& name) {
  static const std::set<std::string> k_builtin = {"String", "Int", "Float", "Boolean", "ID"};
  return k_builtin.contains(name) ||
         std::find(schema.scalars.begin(), schema.scalars.end(), name) != schema.scalars.end();
}

// A leaf is a type without fields: it may not have a selection, while an object must have one.
bool is_leaf(const Schema& schema, const std::string& name) {
  return is_scalar(schema, name) || schema.enums.contains(name);
}

std::string in_quotes(std::string_view text) {
  return "\"" + std::string(text) + "\"";
}

// Walks each operation against the schema and gathers errors instead of stopping at the first. It
// keeps references, so schema and document must outlive it, and run moves the errors out, so one
// instance serves one run.
class Validator {
public:
  Validator(const Schema& schema, const Document& document)
      : m_schema(schema), m_document(document) {}

  std::vector<ValidationError> run() {
    check_definitions();
    for (const auto& operation : m_document.operations) {
      check_operation(operation);
    }
    // Must follow the operations, since walking them is what records the use of fragments. The
    // body of an unused fragment is not itself checked, so a fragment reached only from there is
    // reported as unused too.
    for (const auto& fragment : m_document.fragments) {
      if (!m_used_fragments.contains(fragment.name)) {
        error(fragment.at, "Fragment " + in_quotes(fragment.name) + " is never used.");
      }
    }
    return std::move(m_errors);
  }

private:
  void error(const Token& at, std::string message) {
    m_errors.push_back({std::move(message), at.line, at.column});
  }

  // Returns the first fragment of that name; duplicates are reported separately.
  const Fragment* fragment(const std::string& name) const {
    for (const auto& f : m_document.fragments) {
      if (f.name == name) {
        return &f;
      }
    }
    return nullptr;
  }

  // Checks what concerns the document as a whole: unique names, a lone anonymous operation and
  // known fragment types.
  void check_definitions() {
    std::set<std::string> operations;
    for (const auto& operation : m_document.operations) {
      if (!operation.name) {
        if (m_document.operations.size() > 1) {
          error(operation.at, "This anonymous operation must be the only defined operation.");
        }
      } else if (!operations.insert(*operation.name).second) {
        error(operation.at,
              "There can be only one operation named " + in_quotes(*operation.name) + ".");
      }
    }
    std::set<std::string> fragments;
    for (const auto& f : m_document.fragments) {
      if (!fragments.insert(f.name).second) {
        error(f.at, "There can be only one fragment named " + in_quotes(f.name) + ".");
      }
      if (!m_schema.objects.contains(f.on)) {
        error(f.on_at, "Unknown type " + in_quotes(f.on) + ".");
      }
    }
  }

  void check_operation(const Operation& operation) {
    // Set before the walk because variable lookups go through it. The used variables start afresh
    // for each operation, whereas the used fragments add up over the document.
    m_operation = &operation;
    m_used_variables.clear();
    std::set<std::string> declared;
    for (const auto& variable : operation.variables) {
      if (!declared.insert(variable.name).second) {
        error(variable.at, "There can be only one variable named \"$" + variable.name + "\".");
      }
      const std::string type = named_type(variable.type);
      // Variables may hold scalars, enums and input types. An object type exists but is for output
      // only, hence the separate message.
      if (!is_leaf(m_schema, type) && !m_schema.inputs.contains(type)) {
        error(variable.at,
              m_schema.objects.contains(type)
                  ? "Variable \"$" + variable.name + "\" cannot be non-input type " +
                        in_quotes(variable.type) + "."
                  : "Unknown type " + in_quotes(type) + ".");
      }
    }
    check_selection(operation.selection, "Query");
    // Runs after the walk, which also records variables used inside fragments.
    for (const auto& variable : operation.variables) {
      if (!m_used_variables.contains(variable.name)) {
        error(variable.at,
              "Variable \"$" + variable.name + "\" is never used" +
                  (operation.name ? " in operation " + in_quotes(*operation.name) : "") + ".");
      }
    }
  }

  const VariableDef* variable(const std::string& name) const {
    for (const auto& v : m_operation->variables) {
      if (v.name == name) {
        return &v;
      }
    }
    return nullptr;
  }

  // The type has to be an object of the schema, as at throws otherwise. Nested calls keep to this:
  // results are looked up first, and a fragment is entered only when its type equals the current
  // one.
  void check_selection(const std::vector<Node>& nodes, const std::string& type) {
    const auto& fields = m_schema.objects.at(type);
    for (const auto& node : nodes) {
      if (node.spread) {
        check_spread(node, type);
        continue;
      }
      const auto found = fields.find(node.name);
      if (found == fields.end()) {
        error(node.at,
              "Cannot query field " + in_quotes(node.name) + " on type " + in_quotes(type) + ".");
        // Without a definition there is nothing to compare arguments or subfields with, so one
        // error stands for the whole field.
        continue;
      }
      check_arguments(node, type, found->second);
      const std::string result = named_type(found->second.type);
      if (is_leaf(m_schema, result)) {
        if (node.has_selection) {
          error(node.at,
                "Field " + in_quotes(node.name) + " must not have a selection since type " +
                    in_quotes(found->second.type) + " has no subfields.");
        }
      } else if (!m_schema.objects.contains(result)) {
        // The stored schemas mention types they do not define, such as ManifestSummary, so a query
        // for Manifests gets this message rather than a failed lookup.
        error(node.at, "the stored schema does not hold the type " + in_quotes(result));
      } else if (!node.has_selection) {
        error(node.at,
              "Field " + in_quotes(node.name) + " of type " + in_quotes(found->second.type) +
                  " must have a selection of subfields.");
      } else {
        check_selection(node.selection, result);
      }
    }
  }

  // Checks what was passed first, then what is missing.
  void check_arguments(const Node& node, const std::string& type, const FieldDef& def) {
    std::set<std::string> given;
    for (const auto& argument : node.arguments) {
      given.insert(argument.name);
      const auto found = def.arguments.find(argument.name);
      if (found == def.arguments.end()) {
        error(argument.at,
              "Unknown argument " + in_quotes(argument.name) + " on field " +
                  in_quotes(type + "." + node.name) + ".");
        continue;
      }
      // The value of a literal is not compared with the argument's type; only variables are.
      if (!argument.variable) {
        continue;
      }
      const VariableDef* declared = variable(*argument.variable);
      // Recorded even when the type turns out wrong, so that one mistake does not also bring a
      // "never used" error.
      m_used_variables.insert(*argument.variable);
      if (!declared) {
        error(argument.at,
              "Variable \"$" + *argument.variable + "\" is not defined" +
                  (m_operation->name ? " by operation " + in_quotes(*m_operation->name) : "") +
                  ".");
      } else if (!compatible(declared->type, found->second)) {
        error(argument.at,
              "Variable \"$" + *argument.variable + "\" of type " + in_quotes(declared->type) +
                  " used in position expecting type " + in_quotes(found->second) + ".");
      }
    }
    // An argument whose type ends in "!" must be given: ImageList without repo is an error,
    // without requestedPage it is not.
    for (const auto& [name, argument_type] : def.arguments) {
      if (argument_type.ends_with('!') && !given.contains(name)) {
        error(node.at,
              "Field " + in_quotes(node.name) + " argument " + in_quotes(name) + " of type " +
                  in_quotes(argument_type) + " is required, but it was not provided.");
      }
    }
  }

  // Checks the fragment's fields anew at each spread, because the variables they use belong to the
  // operation being walked. An error inside a shared fragment can therefore appear more than once.
  void check_spread(const Node& node, const std::string& type) {
    const Fragment* f = fragment(node.name);
    if (!f) {
      error(node.at, "Unknown fragment " + in_quotes(node.name) + ".");
      return;
    }
    // Marked before the type check, so a misplaced fragment is not called unused as well.
    m_used_fragments.insert(f->name);
    // Plain equality is enough because parse_schema accepts neither interfaces nor unions.
    if (f->on != type) {
      error(node.at,
            "Fragment " + in_quotes(f->name) + " cannot be spread here as objects of type " +
                in_quotes(type) + " can never be of type " + in_quotes(f->on) + ".");
      return;
    }
    // Holds the fragments open on the current path. If A spreads B and B spreads A, the second A
    // is reported here instead of recursing without end.
    if (!m_spreading.insert(f->name).second) {
      error(node.at, "Cannot spread fragment " + in_quotes(f->name) + " within itself.");
      return;
    }
    check_selection(f->selection, type);
    // Removed again so that the same fragment may be spread a second time elsewhere.
    m_spreading.erase(f->name);
  }

  const Schema& m_schema;
  const Document& m_document;
  const Operation* m_operation = nullptr;
  std::set<std::string> m_used_variables;
  std::set<std::string> m_used_fragments;
  std::set<std::string> m_spreading;
  std::vector<ValidationError> m_errors;
};

// Flattens nodes into the field tree. A fragment's fields land in the selection that spreads it,
// and a field named twice adds to the same entry, so its subfields are merged.
void add_selection(const Document& document, const std::vector<Node>& nodes, Selection& into,
                   std::size_t depth) {
  // Each field or spread adds one level. The bound ends the recursion for a fragment that spreads
  // itself, since this code also accepts documents that were not validated; anything deeper is
  // left out.
  if (depth > 64) {
    return;
  }
  for (const auto& node : nodes) {
    if (!node.spread) {
      // Indexing creates the entry even for a field without subfields, which is how leaves are
      // recorded.
      add_selection(document, node.selection, into.fields[node.name], depth + 1);
      continue;
    }
    for (const auto& f : document.fragments) {
      if (f.name == node.name) {
        add_selection(document, f.selection, into, depth + 1);
      }
    }
  }
}

} // namespace

// Reads scalar, enum, type and input definitions and throws std::runtime_error for anything else.
// References to types are not resolved here; the validator looks them up when a query needs them.
Schema parse_schema(std::string_view text) {
  Schema schema;
  try {
    Cursor c(text);
    while (!c.at_end()) {
      c.skip_description();
      const std::string keyword = c.name().text;
      const std::string name = c.name().text;
      if (keyword == "scalar") {
        schema.scalars.push_back(name);
      } else if (keyword == "enum") {
        auto& values = schema.enums[name];
        c.expect("{");
        while (!c.take("}")) {
          c.skip_description();
          values.push_back(c.name().text);
        }
      } else if (keyword == "type" || keyword == "input") {
        // Only the chosen map is indexed, so an input type leaves no entry among the objects. Both
        // kinds then share the field syntax below.
        auto& fields = keyword == "type" ? schema.objects[name] : schema.inputs[name];
        c.expect("{");
        while (!c.take("}")) {
          c.skip_description();
          const std::string field = c.name().text;
          FieldDef def;
          // Only fields that take arguments have parentheses; the others keep an empty argument
          // map.
          if (c.take("(")) {
            while (!c.take(")")) {
              const std::string argument = c.name().text;
              c.expect(":");
              def.arguments[argument] = c.type();
            }
          }
          c.expect(":");
          def.type = c.type();
          fields[field] = std::move(def);
        }
      } else {
        throw SyntaxError{"unsupported definition " + keyword, 0, 0};
      }
    }
  } catch (const SyntaxError& e) {
    // Callers cannot name the internal exception type, so it is replaced by a standard one with
    // the position as "line:column" in its text.
    throw std::runtime_error(e.message + " at " + std::to_string(e.line) + ":" +
                             std::to_string(e.column));
  }
  return schema;
}

std::string_view schema_text(Version version) {
  return version == Version::V2_0_0 ? k_schema_2_0_0 : k_schema_2_1_15;
}

const Schema& schema(Version version) {
  // Both schemas are parsed on the first call, whichever version it asks for, and the returned
  // reference stays valid until the process exits.
  static const Schema k_old = parse_schema(k_schema_2_0_0);
  static const Schema k_new = parse_schema(k_schema_2_1_15);
  return version == Version::V2_0_0 ? k_old : k_new;
}

// An empty result means the document is valid. A syntax error gives exactly one entry, because
// nothing can be checked without a parsed document.
std::vector<ValidationError> validate(const Schema& schema, std::string_view document) {
  Document parsed;
  try {
    parsed = parse_document(document);
  } catch (const SyntaxError& e) {
    return {{e.message, e.line, e.column}};
  }
  return Validator(schema, parsed).run();
}

// Writes nested fields in braces, as in "ImageList{Results{Tag}}"; a field without subfields is
// just its name.
std::string Selection::text() const {
  std::string out;
  for (const auto& [name, sub] : fields) {
    if (!out.empty()) {
      out += " ";
    }
    out += name;
    if (!sub.fields.empty()) {
      out += "{" + sub.text() + "}";
    }
  }
  return out;
}

// Gives nullopt both for a document that does not parse and for an unknown name. An operation
// without a name never matches, as an empty optional equals no string.
std::optional<Selection> operation_selection(std::string_view document, std::string_view name) {
  Document parsed;
  try {
    parsed = parse_document(document);
  } catch (const SyntaxError&) {
    return std::nullopt;
  }
  for (const auto& operation : parsed.operations) {
    if (operation.name == name) {
      Selection selection;
      add_selection(parsed, operation.selection, selection, 0);
      return selection;
    }
  }
  return std::nullopt;
}

// Keeps only the selected keys: {"Tag":"t","Digest":null} under a selection of Tag becomes
// {"Tag":"t"}. A selected key that the data lacks is not added.
nlohmann::json prune(const nlohmann::json& data, const Selection& selection) {
  if (data.is_array()) {
    nlohmann::json out = nlohmann::json::array();
    for (const auto& element : data) {
      // A list has no selection of its own, so each element is pruned by that of the field; null
      // elements pass through unchanged.
      out.push_back(prune(element, selection));
    }
    return out;
  }
  // An empty selection marks a leaf, whose value is returned whole.
  if (!data.is_object() || selection.fields.empty()) {
    return data;
  }
  nlohmann::json out = nlohmann::json::object();
  for (const auto& [key, value] : data.items()) {
    const auto found = selection.fields.find(key);
    if (found != selection.fields.end()) {
      out[key] = prune(value, found->second);
    }
  }
  return out;
}

} // namespace ferry_test::zot
