// Every page's property, method and event tables say what the DLL registers:
// the definition records are read through the stand-in host and compared,
// name by name, with the tables of the page that documents the class.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "host/host.h"
#include "tests/docs/docs_files.h"

namespace {

using standin::Control;
using standin::Host;

// The body rows of the first table under the heading `heading` (up to the next
// heading of the same or a higher level), each split into its cells.
std::vector<std::vector<std::string>> tableUnder(const std::vector<std::string>& page, const std::string& heading) {
  std::vector<std::vector<std::string>> rows;
  const size_t level = heading.find(' ');
  size_t i = 0;
  while (i < page.size() && page[i] != heading) ++i;
  bool inTable = false;
  for (++i; i < page.size(); ++i) {
    const std::string& l = page[i];
    const size_t hashes = l.find_first_not_of('#');
    if (hashes > 0 && hashes != std::string::npos && hashes <= level && l[hashes] == ' ') break;
    if (l.empty() || l[0] != '|') {
      if (inTable) break;
      continue;
    }
    if (!inTable) {  // the header row and the rule under it
      inTable = true;
      ++i;
      continue;
    }
    std::vector<std::string> cells;
    std::stringstream in(l.substr(1));
    for (std::string cell; std::getline(in, cell, '|');) cells.push_back(trim(cell));
    rows.push_back(cells);
  }
  return rows;
}

// The text between the first pair of backticks, or "".
std::string quoted(const std::string& cell) {
  const size_t a = cell.find('`');
  const size_t b = a == std::string::npos ? a : cell.find('`', a + 1);
  return b == std::string::npos ? "" : cell.substr(a + 1, b - a - 1);
}

// "UpDownArrows" for a cell that says "(UpDownArrows only)", else "".
std::string onlyFor(const std::string& cell) {
  std::smatch m;
  return std::regex_search(cell, m, std::regex(R"(\((\w+) only\))")) ? m[1].str() : "";
}

std::string lower(std::string s) {
  for (char& c : s) c = (char)tolower((unsigned char)c);
  return s;
}

// A documented entry: what the page says, and which of the page's classes
// have it according to the page.
struct Documented {
  std::vector<std::string> row;
  std::set<std::string> classes;
};

// Entries of one table, keyed by their first cell's quoted text; the classes
// are all of the page's unless the row names one as "(X only)".
std::map<std::string, Documented> documented(const std::vector<std::vector<std::string>>& rows,
                                             const std::vector<std::string>& classes,
                                             std::vector<std::string>& problems) {
  std::map<std::string, Documented> out;
  for (const auto& row : rows) {
    const std::string key = quoted(row[0]);
    if (key.empty()) {
      problems.push_back("a row without a quoted name: " + row[0]);
      continue;
    }
    if (out.count(key)) problems.push_back(key + " is documented twice");
    const std::string only = onlyFor(row[0]);
    Documented d{row,
                 only.empty() ? std::set<std::string>(classes.begin(), classes.end()) : std::set<std::string>{only}};
    out[key] = d;
  }
  return out;
}

// Compares a documented table with what the records hold: the same names, and
// each on the same classes.
void compareNames(const std::string& what, const std::map<std::string, Documented>& page,
                  const std::map<std::string, std::set<std::string>>& dll, std::vector<std::string>& problems) {
  for (const auto& [name, classes] : dll) {
    auto it = page.find(name);
    if (it == page.end())
      problems.push_back(what + " " + name + " is registered but not documented");
    else if (it->second.classes != classes)
      problems.push_back(what + " " + name + ": the page gives it to other classes than the DLL does");
  }
  for (const auto& [name, d] : page)
    if (!dll.count(name)) problems.push_back(what + " " + name + " is documented but not registered");
}

// A default written as a literal (`3`, `-1`, `True`, `False`) is what a newly
// placed control reads back; a default in words is not checked.
void checkDefault(Host& host, const std::string& cls, const PropertyRecord& p, const std::string& cell,
                  std::vector<std::string>& problems) {
  const std::string literal = cell.rfind('`', 0) == 0 ? quoted(cell) : "";
  if (literal.empty()) return;
  Control& c = host.place(cls, 0, 0, 40, 40);
  const uint32_t value = host.get(c, p.name);
  host.destroy(c);
  const std::string type = lower(p.type);
  std::string actual;
  if (type == "boolean")
    actual = (value & 0xFF) ? "True" : "False";
  else if (type == "integer")
    actual = std::to_string((int32_t)value);
  else
    return;
  if (actual != literal)
    problems.push_back(std::string(p.name) + " defaults to " + actual + ", the page says " + literal);
}

class DocsTables : public ::testing::Test {
 protected:
  void SetUp() override { host.start(); }
  void TearDown() override { EXPECT_THAT(host.shutdown(), ::testing::IsEmpty()); }
  std::vector<std::string> classNames() const {
    std::vector<std::string> names;
    for (const ControlDefinition* r : host.registered) names.push_back(r->className);
    return names;
  }
  Host host;
};

TEST_F(DocsTables, EveryRegisteredClassHasAPage) {
  std::set<std::string> onPages;
  for (const auto& [file, classes] : pages(classNames())) {
    onPages.insert(classes.begin(), classes.end());
    EXPECT_FALSE(readText(docsPath(file)).empty()) << file << " is missing";
  }
  std::set<std::string> registered;
  for (const ControlDefinition* r : host.registered) registered.insert(r->className);
  EXPECT_EQ(registered, onPages);
}

// The index's table of controls (which the release's README.txt also reads)
// lists every registered class once, in the order of registration, linked to
// the page that covers it.
TEST_F(DocsTables, TheIndexListsEveryClassInTheOrderOfRegistration) {
  const auto controlPages = pages(classNames());
  std::vector<std::string> listed;
  for (const std::string& line : lines(readText(docsPath("README.md")))) {
    if (line.rfind("| [", 0) != 0) continue;
    const size_t close = line.find("](");
    if (close == std::string::npos) continue;
    const std::string name = line.substr(3, close - 3);
    const std::string file = line.substr(close + 2, line.find(')', close) - close - 2);
    listed.push_back(name);
    auto page = controlPages.find(file);
    EXPECT_TRUE(page != controlPages.end() &&
                std::find(page->second.begin(), page->second.end(), name) != page->second.end())
        << name << " links to " << file << ", which does not cover it";
  }
  EXPECT_EQ(listed, classNames());
}

TEST_F(DocsTables, PropertyMethodAndEventTablesMatchTheRecords) {
  for (const auto& [file, classes] : pages(classNames())) {
    SCOPED_TRACE(file);
    const std::vector<std::string> page = lines(readText(docsPath(file)));
    std::vector<std::string> problems;

    // What the DLL registers for the page's classes: names, and which classes have them.
    std::map<std::string, std::set<std::string>> properties, methods, assignForms, events;
    std::map<std::string, const PropertyRecord*> propertyRecords;
    std::map<std::string, std::string> propertyClass;
    for (const std::string& cls : classes) {
      const ControlDefinition* r = host.record(cls);
      ASSERT_NE(r, nullptr) << cls;
      for (uint32_t i = 0; i < r->propertyCount; ++i) {
        properties[r->properties[i].name].insert(cls);
        propertyRecords[r->properties[i].name] = &r->properties[i];
        propertyClass[r->properties[i].name] = cls;
      }
      for (uint32_t i = 0; i < r->methodCount; ++i) {
        const std::string declaration = r->methods[i].declaration;
        methods[declaration].insert(cls);
        if (r->methods[i].assignFunction) assignForms[declaration.substr(0, declaration.find('('))].insert(cls);
      }
      for (uint32_t i = 0; i < r->eventCount; ++i) events[r->events[i].declaration].insert(cls);
    }

    // Properties: name, type (the host's language does not tell "Integer" from
    // "integer"), group, the literal defaults, and every enumeration value.
    const auto props = documented(tableUnder(page, "## Properties"), classes, problems);
    compareNames("property", props, properties, problems);
    for (const auto& [name, d] : props) {
      auto it = propertyRecords.find(name);
      if (it == propertyRecords.end()) continue;
      const PropertyRecord& p = *it->second;
      if (d.row.size() < 5) {
        problems.push_back(name + ": the row needs property, type, group, default and meaning");
        continue;
      }
      if (lower(d.row[1]) != lower(p.type))
        problems.push_back(name + " is documented as " + d.row[1] + ", registered as " + p.type);
      if (d.row[2] != p.group)
        problems.push_back(name + " is listed under " + p.group + ", the page says " + d.row[2]);
      checkDefault(host, propertyClass[name], p, d.row[3], problems);
      if (p.enumCount == 0) continue;
      const auto values = tableUnder(page, "### " + name + " values");
      std::vector<std::string> numbers, expected;
      for (const auto& row : values) numbers.push_back(quoted(row[0]));
      for (uint32_t v = 0; v < p.enumCount; ++v) expected.push_back(std::to_string(v));
      if (numbers != expected)
        problems.push_back(name + " has " + std::to_string(p.enumCount) +
                           " values; its values table must list 0 to the last, in order");
    }

    // Methods: each declaration exactly, and an assignment row for each method
    // that user code may assign to ("List(row) = text").
    std::map<std::string, Documented> declared, assigned;
    for (const auto& [key, d] : documented(tableUnder(page, "## Methods"), classes, problems)) {
      if (key.find(") = ") != std::string::npos)
        assigned[key.substr(0, key.find('('))] = d;
      else
        declared[key] = d;
    }
    compareNames("method", declared, methods, problems);
    compareNames("assignment to", assigned, assignForms, problems);

    // Events: each declaration exactly.
    compareNames("event", documented(tableUnder(page, "## Events"), classes, problems), events, problems);

    EXPECT_THAT(problems, ::testing::IsEmpty());
  }
}

// The pictures the pages show are the committed ones: every picture a page
// shows is committed, and every committed picture is shown on some page.
TEST(DocsPages, ThePicturesShownAreTheCommittedOnes) {
  std::vector<std::string> files = filesIn(docsPath(), "*.md");
  ASSERT_FALSE(files.empty()) << "no pages in " << docsPath();
  std::vector<std::string> problems;
  std::set<std::string> shown;
  const std::regex picture(R"(\]\(images/([^)]+\.png)\))");
  for (const std::string& file : files) {
    const std::string text = readText(docsPath(file));
    for (std::sregex_iterator m(text.begin(), text.end(), picture), end; m != end; ++m) {
      const std::string name = (*m)[1].str();
      shown.insert(name);
      if (readText(docsPath("images/" + name)).empty())
        problems.push_back(file + " shows images/" + name + ", which is not committed");
    }
  }
  for (const std::string& name : filesIn(docsPath("images"), "*.png"))
    if (!shown.count(name)) problems.push_back("images/" + name + " is committed but no page shows it");
  EXPECT_THAT(problems, ::testing::IsEmpty());
}

// Text that the HTML of the download would take for a tag: a "<" outside code
// drops the words after it from the page.
TEST(DocsPages, NoTextIsTakenForATag) {
  std::vector<std::string> problems;
  const std::regex code(R"(```[\s\S]*?```|`[^`\n]*`)"), tag(R"(<[A-Za-z/!][^>\n]*>?)");
  for (const std::string& file : filesIn(docsPath(), "*.md")) {
    const std::string prose = std::regex_replace(readText(docsPath(file)), code, "");
    for (std::sregex_iterator m(prose.begin(), prose.end(), tag), end; m != end; ++m)
      problems.push_back(file + ": " + m->str() + " outside code");
  }
  EXPECT_THAT(problems, ::testing::IsEmpty());
}

}  // namespace
