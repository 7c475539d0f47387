/*
 * Checks the parser on a table of texts and the loader on real files and the real process
 * environment. Each loader test gets its own temporary directory and takes the names it sets from
 * var(), which also records them for removal afterwards; a variable set under any other name would
 * outlive its test. The loader reports nothing, so its effect is read back from the environment.
 */
#include "platform/env/dotenv.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace platform::env {
namespace {

namespace fs = std::filesystem;

struct ParseCase {
  std::string_view name;
  // A view carries its own length, which the case with a NUL byte needs: 4 + 6 + 3 = 13 bytes.
  // Built from the bare literal it would stop at the NUL.
  std::string_view text;
  std::vector<Variable> expected;
};

TEST(DotenvParse, EntriesQuotesAndComments) {
  const std::vector<ParseCase> cases = {
      {"plain", "A=1\nB=two words\n", {{"A", "1"}, {"B", "two words"}}},
      {"blank lines, comments, CR LF",
       "\n# c\r\n  # indented\r\nA=1\r\n\r\nB=2",
       {{"A", "1"}, {"B", "2"}}},
      {"export prefix and blanks around =",
       "export A = 1\n  export\tB=2\n",
       {{"A", "1"}, {"B", "2"}}},
      {"a variable named export", "export=1\nexportX=2\n", {{"export", "1"}, {"exportX", "2"}}},
      {"unquoted: trimmed, cut at blank #",
       "A=  x y  # note\nB=a#b\nC= #only\nD=\n",
       {{"A", "x y"}, {"B", "a#b"}, {"C", ""}, {"D", ""}}},
      {"single quotes literal",
       "A='x # \\n \"$Y\"'  # c\nB=''\n",
       {{"A", "x # \\n \"$Y\""}, {"B", ""}}},
      {"double quotes escapes", R"(A="l1\nl2 \"q\" \\ \t $X")", {{"A", "l1\nl2 \"q\" \\ \\t $X"}}},
      {"quoted values may span lines",
       "A=\"x\ny\"\nB='p\nq'\nC=3",
       {{"A", "x\ny"}, {"B", "p\nq"}, {"C", "3"}}},
      {"lower-case and underscore names",
       "_a1=x\nredmine_url=u",
       {{"_a1", "x"}, {"redmine_url", "u"}}},
      {"value with = and quotes inside", "A=b=c\"d'", {{"A", "b=c\"d'"}}},
      // Malformed lines stop the parse; earlier entries stay.
      {"no =", "A=1\nJUSTANAME\nB=2", {{"A", "1"}}},
      {"bad name", "A=1\n1X=2\nB=3", {{"A", "1"}}},
      {"name with dash", "A=1\nX-Y=2", {{"A", "1"}}},
      {"unterminated double", "A=1\nB=\"open\nC=3", {{"A", "1"}}},
      {"unterminated single", "A=1\nB='open", {{"A", "1"}}},
      {"text after closing quote", "A=1\nB=\"x\" y\nC=3", {{"A", "1"}}},
      {"NUL in value", std::string_view("A=1\nB=x\0y\nC=3", 13), {{"A", "1"}}},
      {"escaped quote at end is not a close", "A=1\nB=\"x\\\"", {{"A", "1"}}},
      {"byte order mark skipped",
       "\xEF\xBB\xBF"
       "A=1",
       {{"A", "1"}}},
      {"empty", "", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name));
    EXPECT_EQ(parse_dotenv(c.text), c.expected);
  }
}

// A temporary directory tree, removed on destruction.
class TempDir {
public:
  TempDir() {
    std::string pattern = (fs::temp_directory_path() / "ferry-dotenv-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
      throw std::runtime_error("mkdtemp failed");
    }
    m_path = pattern;
  }
  ~TempDir() {
    // Error codes instead of exceptions, because a throw from a destructor would end the program.
    // The owner's rights are put back first, as removing entries needs write and search access to
    // the directory.
    std::error_code ignored;
    fs::permissions(m_path, fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(m_path, ignored);
  }
  const fs::path& path() const { return m_path; }

private:
  fs::path m_path;
};

void write_file(const fs::path& file, std::string_view text) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << text;
}

// Unique variable names per test, unset again afterwards so nothing leaks.
class DotenvLoad : public ::testing::Test {
protected:
  // The process id separates test processes running at once, the counter the names within one
  // process. The counter is static because googletest builds a new fixture object for each test.
  std::string var(std::string_view suffix) {
    std::string name = "FERRY_DOTENV_TEST_" + std::to_string(::getpid()) + "_" +
                       std::to_string(m_counter++) + "_" + std::string(suffix);
    m_names.push_back(name);
    return name;
  }
  void TearDown() override {
    for (const auto& name : m_names) {
      ::unsetenv(name.c_str());
    }
  }
  static std::optional<std::string> get(const std::string& name) {
    const char* value = std::getenv(name.c_str());
    // Keeps an unset variable apart from an empty one, and copies the text because a later setenv
    // may invalidate the pointer.
    return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
  }

  TempDir m_dir;

private:
  std::vector<std::string> m_names;
  static inline std::atomic<int> m_counter{0};
};

TEST_F(DotenvLoad, SetVariablesWinAndMalformedLineStops) {
  const std::string set = var("SET");
  const std::string fresh = var("FRESH");
  const std::string twice = var("TWICE");
  const std::string after = var("AFTER");
  ASSERT_EQ(::setenv(set.c_str(), "from-env", 1), 0);
  // In "broken line" the name ends at the blank and "l" follows where "=" must stand, so parsing
  // stops before `after`.
  write_file(m_dir.path() / ".env",
             set + "=from-file\n" + fresh + "='new value'\n" + twice + "=first\n" + twice +
                 "=second\n" + "broken line\n" + after + "=never\n");
  load_dotenv(m_dir.path());
  EXPECT_EQ(get(set), "from-env");
  EXPECT_EQ(get(fresh), "new value");
  EXPECT_EQ(get(twice), "first");
  EXPECT_EQ(get(after), std::nullopt);
}

TEST_F(DotenvLoad, ALongFileIsLoadedWholeAndLeavesSetVariablesAlone) {
  const std::string set = var("LONG_SET");
  ASSERT_EQ(::setenv(set.c_str(), "from-env", 1), 0);
  std::vector<std::string> names;
  std::string file = set + "=from-file\n";
  for (int i = 0; i < 5000; ++i) {
    names.push_back(var("LONG"));
    file += names.back() + "=v" + std::to_string(i) + "\n";
  }
  // This repeat must lose against the entry 5000 lines earlier, so the merge has to remember names
  // it took from the file as well as those already set.
  file += names.front() + "=repeated\n";
  write_file(m_dir.path() / ".env", file);
  load_dotenv(m_dir.path());
  EXPECT_EQ(get(set), "from-env");
  EXPECT_EQ(get(names.front()), "v0");
  EXPECT_EQ(get(names.back()), "v4999");
  // The process environment stays usable as before.
  ASSERT_EQ(::setenv(set.c_str(), "changed", 1), 0);
  // setenv and unsetenv now work on the array the loader put into `environ`, not on the one in use
  // before.
  EXPECT_EQ(get(set), "changed");
  ::unsetenv(names.back().c_str());
  EXPECT_EQ(get(names.back()), std::nullopt);
}

TEST_F(DotenvLoad, NearestAncestorFileWins) {
  const std::string name = var("NEAR");
  const std::string outer_only = var("OUTER");
  const fs::path deep = m_dir.path() / "a" / "b" / "c";
  fs::create_directories(deep);
  write_file(m_dir.path() / ".env", name + "=root\n" + outer_only + "=root\n");
  write_file(m_dir.path() / "a" / ".env", name + "=a\n");
  // A directory called .env is not the file; the search goes on upward.
  fs::create_directories(m_dir.path() / "a" / "b" / ".env");
  // The search passes c, which has no such entry, then b, where it is a directory, and stops at a.
  EXPECT_EQ(find_dotenv(deep), m_dir.path() / "a" / ".env");
  load_dotenv(deep);
  EXPECT_EQ(get(name), "a");
  // Only the first file found is read.
  EXPECT_EQ(get(outer_only), std::nullopt);
}

TEST_F(DotenvLoad, UnreadableOrOversizedFileIsIgnored) {
  const std::string name = var("UNREADABLE");
  const std::string big = var("BIG");
  write_file(m_dir.path() / "x" / ".env", name + "=1\n");
  ::chmod((m_dir.path() / "x" / ".env").c_str(), 0);
  load_dotenv(m_dir.path() / "x"); // root reads anyway; then the value is simply applied
  if (::geteuid() != 0) {
    EXPECT_EQ(get(name), std::nullopt);
  }
  // The "#" characters alone fill the limit, so the first line pushes the file past it. That line
  // is valid by itself and would be set if a cut-off text were parsed.
  write_file(m_dir.path() / "y" / ".env",
             big + "=1\n" + std::string(std::size_t{1024} * 1024, '#'));
  load_dotenv(m_dir.path() / "y");
  EXPECT_EQ(get(big), std::nullopt);
}

TEST_F(DotenvLoad, RelativeWorkingDirectoryIsResolved) {
  const fs::path previous = fs::current_path();
  fs::create_directories(m_dir.path() / "sub");
  write_file(m_dir.path() / ".env", "X=1\n");
  fs::current_path(m_dir.path() / "sub");
  // "." resolves to sub, which has no file, and climbs one level; ".." becomes the temporary
  // directory itself. Nothing is loaded, so X does not reach the environment.
  const auto found = find_dotenv(".");
  const auto found_up = find_dotenv("..");
  // The current directory belongs to the whole process, so it is put back before the checks and
  // before the fixture deletes the tree.
  fs::current_path(previous);
  EXPECT_EQ(found, m_dir.path() / ".env");
  EXPECT_EQ(found_up, m_dir.path() / ".env");
}

} // namespace
} // namespace platform::env
