// The examples on the pages use the classes as the DLL registers them. Each
// fenced code block is read as the environment's BASIC:
// - It declares what it uses in comment lines, "' ViewButton As BevelButton"
//   (several names may share one class: "' A, B As BevelButton"), a user
//   class as "' Class ChangeCounter ...", and in code with "X As Type" (Dim,
//   parameters, For, Catch).
// - Its first declared object is a control of a class its page covers.
// - "' ViewButton's Action event:" announces the handler that follows; the
//   handler's line must be that event's declaration in the class's record.
//   Inside it, Me is that control.
// - Every "Name.Member" on a Bevelkit control names a property or a method of
//   its class's record, or one of the few members that every control has from
//   the environment; every Name is declared.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <regex>
#include <set>

#include "host/host.h"
#include "tests/docs/docs_files.h"

namespace {

using standin::Host;

// What the records give one class: its property and method names, and its
// events' declarations.
struct ClassNames {
  std::set<std::string> members;
  std::set<std::string> events;
};
using Records = std::map<std::string, ClassNames>;

// Members every control has from the environment, not from its record:
// Refresh draws the control again, which a property that the host writes
// straight into the instance data needs to show at once.
const std::set<std::string> environmentMembers = {"Enabled", "Visible", "Left", "Top", "Width", "Height", "Refresh"};

// The language's types and the environment's classes the examples use; their
// members are not in any record and are not checked.
const std::set<std::string> environmentClasses = {"Integer",
                                                  "String",
                                                  "Boolean",
                                                  "Double",
                                                  "Picture",
                                                  "TextField",
                                                  "StaticText",
                                                  "Timer",
                                                  "Window",
                                                  "actionNotificationReceiver",
                                                  "OutOfBoundsException"};

// Names that stand for an object without a declaration: the window whose code
// it is.
const std::set<std::string> builtInObjects = {"Self"};

Records recordsOf(Host& host) {
  Records out;
  for (const ControlDefinition* r : host.registered) {
    ClassNames& c = out[r->className];
    for (uint32_t i = 0; i < r->propertyCount; ++i) c.members.insert(r->properties[i].name);
    for (uint32_t i = 0; i < r->methodCount; ++i) {
      const std::string declaration = r->methods[i].declaration;
      c.members.insert(declaration.substr(0, declaration.find_first_of("( ")));
    }
    for (uint32_t i = 0; i < r->eventCount; ++i) c.events.insert(r->events[i].declaration);
  }
  return out;
}

struct Block {
  int line;  // of the opening fence, counted from 1
  std::vector<std::string> lines;
};

std::vector<Block> codeBlocks(const std::string& text) {
  std::vector<Block> blocks;
  const std::vector<std::string> all = lines(text);
  bool inside = false;
  for (size_t i = 0; i < all.size(); ++i) {
    if (all[i].rfind("```", 0) == 0) {
      if (!inside) blocks.push_back({(int)i + 1, {}});
      inside = !inside;
    } else if (inside) {
      blocks.back().lines.push_back(all[i]);
    }
  }
  return blocks;
}

// A line of code without its strings and its comment.
std::string codeOf(const std::string& line) {
  const std::string s = std::regex_replace(line, std::regex(R"("[^"]*")"), "\"\"");
  const size_t comment = s.find('\'');
  return trim(comment == std::string::npos ? s : s.substr(0, comment));
}

std::vector<std::string> split(const std::string& names) {
  std::vector<std::string> out;
  const std::regex name(R"(\w+)");
  for (std::sregex_iterator m(names.begin(), names.end(), name), end; m != end; ++m) out.push_back(m->str());
  return out;
}

// The problems of one page's examples; `classes` are the classes it covers.
std::vector<std::string> checkExamples(const std::string& file, const std::string& text,
                                       const std::vector<std::string>& classes, const Records& records) {
  std::vector<std::string> problems;
  const std::regex commentDeclaration(R"(^'\s*((?:\w+,\s*)*\w+)\s+As\s+(\w+))");
  const std::regex userClass(R"(^'\s*Class\s+(\w+))");
  const std::regex codeDeclaration(R"(\b(\w+)\s+As\s+(?:New\s+)?(\w+))");
  const std::regex dimList(R"(^Dim\s+((?:\w+,\s*)+\w+)\s+As\s+(?:New\s+)?(\w+))");
  const std::regex announcement(R"(^'\s*(\w+)'s?\s+(\w+)\s+event\b)");
  const std::regex handler(R"(^(?:Sub|Function)\s+((\w+)\s*\((.*)\)(?:\s+As\s+\w+)?)$)");
  const std::regex member(R"(\b(\w+)\.(\w+))");

  for (const Block& b : codeBlocks(text)) {
    const std::string where = file + ", the example at line " + std::to_string(b.line) + ": ";
    std::map<std::string, std::string> objects;  // name -> class
    std::set<std::string> userClasses;
    std::string subject;
    auto declare = [&](const std::string& name, const std::string& cls) {
      objects[name] = cls;
      if (subject.empty() && records.count(cls)) subject = name;
    };
    for (const std::string& l : b.lines) {
      std::smatch m;
      if (l.rfind('\'', 0) == 0) {
        if (std::regex_search(l, m, userClass))
          userClasses.insert(m[1]);
        else if (std::regex_search(l, m, commentDeclaration))
          for (const std::string& name : split(m[1])) declare(name, m[2]);
        continue;
      }
      const std::string code = codeOf(l);
      if (std::regex_search(code, m, dimList))
        for (const std::string& name : split(m[1])) declare(name, m[2]);
      for (std::sregex_iterator d(code.begin(), code.end(), codeDeclaration), end; d != end; ++d)
        declare((*d)[1], (*d)[2]);
    }
    for (const auto& [name, cls] : objects)
      if (!records.count(cls) && !environmentClasses.count(cls) && !userClasses.count(cls))
        problems.push_back(where + name + " is of class " + cls +
                           ", which is neither a Bevelkit class nor one the examples know");
    if (subject.empty()) {
      problems.push_back(where + "declares no Bevelkit control");
    } else if (std::find(classes.begin(), classes.end(), objects[subject]) == classes.end()) {
      problems.push_back(where + "is about a " + objects[subject] + ", which this page does not cover");
    }

    std::string announced, announcedEvent, me;  // the handler to come, and the one we are in
    for (const std::string& l : b.lines) {
      std::smatch m;
      if (l.rfind('\'', 0) == 0) {
        if (std::regex_search(l, m, announcement)) {
          announced = m[1];
          announcedEvent = m[2];
          if (!objects.count(announced))
            problems.push_back(where + "announces an event of " + announced + ", which it does not declare");
        }
        continue;
      }
      const std::string code = codeOf(l);
      if (std::regex_match(code, m, handler)) {
        me = "";
        if (!announced.empty()) {
          const std::string& cls = objects[announced];
          std::string declaration = m[1];
          if (m[3].str().empty()) declaration = m[2].str() + declaration.substr(declaration.find(')') + 1);
          if (m[2] != announcedEvent)
            problems.push_back(where + "announces " + announced + "'s " + announcedEvent + " event, then defines " +
                               m[2].str());
          else if (records.count(cls) && !records.at(cls).events.count(declaration))
            problems.push_back(where + declaration + " is not an event of " + cls + " as its record declares it");
          me = announced;
        }
        announced = "";
        continue;
      }
      if (code.rfind("End Sub", 0) == 0 || code.rfind("End Function", 0) == 0) me = "";
      for (std::sregex_iterator u(code.begin(), code.end(), member), end; u != end; ++u) {
        std::string object = (*u)[1], name = (*u)[2];
        if (isdigit((unsigned char)object[0]) || builtInObjects.count(object)) continue;
        if (object == "Me") {
          if (me.empty()) {
            problems.push_back(where + "uses Me outside an event handler");
            continue;
          }
          object = me;
        }
        auto it = objects.find(object);
        if (it == objects.end()) {
          problems.push_back(where + "uses " + object + ", which it does not declare");
          continue;
        }
        auto cls = records.find(it->second);
        if (cls != records.end() && !cls->second.members.count(name) && !environmentMembers.count(name))
          problems.push_back(where + object + "." + name + ": " + it->second + " has no " + name);
      }
    }
  }
  return problems;
}

class DocsExamples : public ::testing::Test {
 protected:
  void SetUp() override {
    host.start();
    records = recordsOf(host);
  }
  void TearDown() override { EXPECT_THAT(host.shutdown(), ::testing::IsEmpty()); }
  std::vector<std::string> classNames() const {
    std::vector<std::string> names;
    for (const auto& [cls, unused] : records) names.push_back(cls);
    return names;
  }
  Host host;
  Records records;
};

TEST_F(DocsExamples, EveryControlPageHasCommonTasksWithExamples) {
  for (const auto& [file, classes] : pages(classNames())) {
    const std::string text = readText(docsPath(file));
    const size_t tasks = text.find("\n## Common tasks\n");
    EXPECT_NE(tasks, std::string::npos) << file << " has no \"Common tasks\" section";
    if (tasks != std::string::npos)
      EXPECT_FALSE(codeBlocks(text.substr(tasks)).empty()) << file << ": \"Common tasks\" has no example";
  }
}

// A control's page covers its classes; the other pages cover them all.
TEST_F(DocsExamples, EveryNameAnExampleUsesIsInItsClassRecord) {
  const std::vector<std::string> everyClass = classNames();
  const auto controlPages = pages(everyClass);
  std::vector<std::string> problems;
  for (const std::string& file : filesIn(docsPath(), "*.md")) {
    auto page = controlPages.find(file);
    const std::vector<std::string>& classes = page == controlPages.end() ? everyClass : page->second;
    for (const std::string& p : checkExamples(file, readText(docsPath(file)), classes, records))
      problems.push_back(p);
  }
  EXPECT_THAT(problems, ::testing::IsEmpty());
}

// The check finds what goes wrong in an example: each faulty one is reported
// with the fault named, and the sound one beside it is not.
TEST_F(DocsExamples, TheCheckFindsEachKindOfFault) {
  const std::string sound =
      "' ViewButton As BevelButton\n"
      "' Notes As TextField\n"
      "' ViewButton's MouseDown event:\n"
      "Function MouseDown(X As Integer, Y As Integer) As Boolean\n"
      "  Me.Caption = \"Busy.Caption\"   ' ViewButton.Nothing in a comment\n"
      "  Notes.Text = Me.List(0)\n"
      "  Return X > Me.Width / 2\n"
      "End Function\n";
  const struct {
    const char* code;
    const char* fault;
  } cases[] = {
      {"' ViewButton As BevelButton\nViewButton.Captoin = \"OK\"\n", "BevelButton has no Captoin"},
      {"' ViewButton As BevelButton\nViewButton.Facing = 2\n", "BevelButton has no Facing"},
      {"' ViewButton As BevelButton\nViewButton.AddRow(label.Text)\n", "uses label, which it does not declare"},
      {"' ViewButton As BevelButon\nViewButton.Value = True\n", "BevelButon, which is neither"},
      {"' Triangle As DisclosureTriangle\nTriangle.Value = True\n",
       "DisclosureTriangle, which this page does not cover"},
      {"' Notes As TextField\nNotes.Text = \"\"\n", "declares no Bevelkit control"},
      {"' ViewButton As BevelButton\n' ViewButton's MouseDown event:\nFunction MouseDown(X As Integer) As Boolean\n"
       "End Function\n",
       "MouseDown(X As Integer) As Boolean is not an event of BevelButton"},
      {"' ViewButton As BevelButton\n' ViewButton's Action event:\nSub Up()\nEnd Sub\n", "then defines Up"},
      {"' ViewButton As BevelButton\n' OkButton's Action event:\nSub Action()\nEnd Sub\n",
       "announces an event of OkButton, which it does not declare"},
      {"' ViewButton As BevelButton\nMe.Value = True\n", "uses Me outside an event handler"},
  };
  EXPECT_THAT(checkExamples("page", "```\n" + sound + "```\n", {"BevelButton"}, records), ::testing::IsEmpty());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_THAT(checkExamples("page", std::string("```\n") + c.code + "```\n", {"BevelButton"}, records),
                ::testing::Contains(::testing::HasSubstr(c.fault)));
  }
}

}  // namespace
