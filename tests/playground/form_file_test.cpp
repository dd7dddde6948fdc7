// The playground's form files: every refusal names the line and the problem
// and leaves the form it was to fill alone; a written form reads back as the
// same form; the shipped sample reads and writes back as it is.
#include "tools/playground/form_file.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "tests/support/fixture.h"
#include "tools/pictures/pictures.h"

using ::testing::HasSubstr;

namespace {

// The classes come from the DLL's own records, as the playground's do.
class FormFile : public ::testing::Test {
 protected:
  // The host has to start first: registration fills host.registered, and a loop over it before
  // that would leave the catalogue without classes, so that even BevelButton would be refused as
  // unknown.
  void SetUp() override {
    host.start();
    for (const ControlDefinition* r : host.registered) catalogue.classes.push_back(r);
    for (const pictures::BuiltIn& b : pictures::builtIns()) catalogue.pictures.push_back(b.name);
  }
  // Declared ahead of the catalogue and therefore destroyed after it, so the records the catalogue
  // was filled from last as long as the catalogue does.
  Host host;
  form::Catalogue catalogue;
};

// A form around one control's members, the control's "class" on line 4.
std::string oneControl(const std::string& members) {
  return "{\n"
         "  \"controls\": [\n"
         "    {\"name\": \"B\",\n"
         "     \"class\": \"BevelButton\", \"bounds\": [1, 2, 60, 22]" +
         members +
         "}\n"
         "  ]\n"
         "}\n";
}

// A text that must not be read, with the place and the words of its refusal. The description also
// becomes the test's name, so two rows may not differ in punctuation alone.
struct Refused {
  const char* what;
  std::string text;
  int line;
  // Only a part of the message, matched as a substring, so a row can stop before a list that grows
  // with the DLL, such as the registered classes or the built-in pictures.
  const char* problem;
};

// Several range rows sit one past their limit: 500 + 61 is 561 against 560, and 90 + 11 is 101 on
// a form 100 wide. With top 1 and height 2147483647 the sum is 2147483648, which wrapped to 32
// bits would be negative and pass as less than 460, so the reader has to add in a wider type. The
// 100000 open lists have to be stopped by the depth limit, since a reader recursing without one
// could exhaust its stack.
const Refused refusals[] = {
    {"not JSON: a list closed by a brace", "{\n  \"controls\": [\n  }\n}\n", 3, "expected a value, found '}'"},
    {"not JSON: a missing comma", "{\"labels\": []\n \"controls\": []}", 2, "expected ',' or '}'"},
    {"not JSON: a string not closed", "{\n\"controls\": [\"abc\n]}", 2, "not closed on its line"},
    {"not JSON: text after the form", "{\"controls\": []}\nx", 2, "more text after"},
    {"not JSON: an empty file", "", 1, "the file ends where a value should be"},
    {"not JSON: a key given twice", "{\"controls\": [],\n \"controls\": []}", 2, "\"controls\" is given twice"},
    {"not JSON: a key given twice in a nested object",
     oneControl(",\n \"properties\": {\"Bevel\": 1,\n \"Bevel\": 2}"), 6, "\"Bevel\" is given twice"},
    {"not JSON: a leading zero", oneControl(",\n \"properties\": {\"Bevel\": 01}"), 5, "may not start with 0"},
    {"not JSON: a negative leading zero", oneControl(",\n \"properties\": {\"Bevel\": -007}"), 5,
     "may not start with 0"},
    {"not JSON: a lone high surrogate", oneControl(",\n \"properties\": {\"Caption\": \"\\ud800x\"}"), 5,
     "a high surrogate without its low one"},
    {"not JSON: a high surrogate before a non-surrogate escape",
     oneControl(",\n \"properties\": {\"Caption\": \"\\uD83D\\u0041\"}"), 5, "a high surrogate without its low one"},
    {"not JSON: two high surrogates", oneControl(",\n \"properties\": {\"Caption\": \"\\ud800\\udbff\"}"), 5,
     "a high surrogate without its low one"},
    {"not JSON: a lone low surrogate", oneControl(",\n \"properties\": {\"Caption\": \"\\udc00\"}"), 5,
     "a low surrogate without its high one"},
    {"not JSON: the last low surrogate alone", oneControl(",\n \"properties\": {\"Caption\": \"a\\uDFFF\"}"), 5,
     "a low surrogate without its high one"},
    {"not JSON: a short u escape", oneControl(",\n \"properties\": {\"Caption\": \"\\u12G4\"}"), 5,
     "four hex digits"},
    {"not JSON: a truncated UTF-8 character", oneControl(",\n \"properties\": {\"Caption\": \"\xC3(\"}"), 5,
     "not UTF-8"},
    {"not JSON: an overlong UTF-8 slash", oneControl(",\n \"properties\": {\"Caption\": \"\xC0\xAF\"}"), 5,
     "not UTF-8"},
    {"not JSON: a surrogate in UTF-8", oneControl(",\n \"properties\": {\"Caption\": \"\xED\xA0\x80\"}"), 5,
     "not UTF-8"},
    {"not JSON: UTF-8 beyond U+10FFFF", oneControl(",\n \"properties\": {\"Caption\": \"\xF4\x90\x80\x80\"}"), 5,
     "not UTF-8"},
    {"not JSON: a Latin-1 byte", oneControl(",\n \"properties\": {\"Caption\": \"caf\xE9\"}"), 5, "not UTF-8"},
    {"too deep: lists nested past the limit", "{\n\"controls\":\n" + std::string(100000, '['), 3,
     "nest deeper than 64 levels"},
    {"too deep: objects nested past the limit",
     [] {
       std::string s = "{\"controls\": [],\n\"labels\":";
       // None of these objects is closed, so the depth has to be refused at the brace itself; a
       // reader that went on would report the end of the file instead.
       for (int k = 0; k < 64; ++k) s += "{\"a\":";
       return s;
     }(),
     2, "nest deeper than 64 levels"},
    {"a value on a later line than its key", oneControl(",\n \"properties\": {\"Bevel\":\n\n \"two\"}"), 7,
     "Bevel is an Integer"},
    {"enabled given a number", oneControl(",\n \"enabled\": 1"), 5,
     "\"enabled\" must be true or false, not a number"},
    {"not a form: no controls", "{\"labels\": []}", 1, "a form needs \"controls\""},
    {"an unknown key of the form", "{\"controls\": [],\n\"colour\": 3}", 2, "a form has no \"colour\""},
    {"an unknown key of a control", oneControl(",\n \"colour\": 3"), 5, "a control has no \"colour\""},
    {"an unknown class",
     "{\"controls\": [\n{\"name\": \"X\",\n \"class\": \"BevelKnob\", \"bounds\": [0, 0, 1, 1]}]}", 3,
     "unknown class \"BevelKnob\" (the DLL registers BevelButton, ChasingArrows"},
    {"an unknown property", oneControl(",\n \"properties\": {\"Bevell\": 1}"), 5,
     "BevelButton has no property \"Bevell\""},
    {"an Integer given a string", oneControl(",\n \"properties\": {\"Bevel\": \"two\"}"), 5,
     "Bevel is an Integer: a whole number in 32 bits, not a string"},
    {"an Integer beyond 32 bits", oneControl(",\n \"properties\": {\"Bevel\": 2147483648}"), 5, "not 2147483648"},
    {"an Integer with a fraction", oneControl(",\n \"properties\": {\"Bevel\": 1.5}"), 5, "not 1.5"},
    {"a Boolean given a number", oneControl(",\n \"properties\": {\"Value\": 1}"), 5,
     "Value is a Boolean: true or false, not a number"},
    {"a lower-case boolean given a string", oneControl(",\n \"properties\": {\"Bold\": \"yes\"}"), 5,
     "Bold is a Boolean"},
    {"a String given a number", oneControl(",\n \"properties\": {\"Caption\": 5}"), 5,
     "Caption is a String: a string, not a number"},
    {"an unknown picture", oneControl(",\n \"properties\": {\"Icon\": \"cat\"}"), 5,
     "Icon: no built-in picture \"cat\" (there are folder, page"},
    {"a Picture given true", oneControl(",\n \"properties\": {\"Icon\": true}"), 5, "a picture's name or null"},
    {"bounds of three numbers",
     "{\"controls\": [{\"name\": \"B\", \"class\": \"Separator\",\n\"bounds\": [1, 2, 3]}]}", 2,
     "[left, top, width, height]"},
    {"bounds of no width", "{\"controls\": [{\"name\": \"B\", \"class\": \"Separator\",\n\"bounds\": [1, 2, 0, 4]}]}",
     2, "at least 1"},
    {"bounds off the form's left",
     "{\"controls\": [{\"name\": \"B\", \"class\": \"Separator\",\n\"bounds\": [-1, 2, 9, 4]}]}", 2,
     "must lie on the form"},
    {"bounds past the form's right",
     "{\"controls\": [{\"name\": \"B\", \"class\": \"Separator\",\n\"bounds\": [500, 2, 61, 4]}]}", 2,
     "left + width up to 560"},
    {"bounds past the form's bottom, in 64 bits",
     "{\"controls\": [{\"name\": \"B\", \"class\": \"Separator\",\n\"bounds\": [0, 1, 4, 2147483647]}]}", 2,
     "top + height up to 460"},
    {"a form larger than its room", "{\n\"size\": [561, 100], \"controls\": []}", 2,
     "the form's size must lie within 1 x 1 to 560 x 460"},
    {"a control past a smaller form's edge",
     "{\"size\": [100, 50], \"controls\": [{\"name\": \"B\", \"class\": \"Separator\",\n\"bounds\": [90, 0, "
     "11, 4]}]}",
     2, "left + width up to 100"},
    {"bounds of no height",
     "{\"controls\": [{\"name\": \"B\", \"class\": \"Separator\",\n\"bounds\": [1, 2, 4, 0]}]}", 2, "at least 1"},
    {"bounds of a negative height",
     "{\"controls\": [{\"name\": \"B\", \"class\": \"Separator\",\n\"bounds\": [1, 2, 4, -3]}]}", 2, "at least 1"},
    {"a control without bounds", "{\"controls\": [\n{\"name\": \"B\", \"class\": \"Separator\"}]}", 2,
     "B needs \"bounds\""},
    {"a name with a space",
     "{\"controls\": [{\n\"name\": \"B 1\", \"class\": \"Separator\", \"bounds\": [0, 0, 1, 1]}]}", 2,
     "not letters, digits and _"},
    {"two controls of one name",
     "{\"controls\": [\n{\"name\": \"S\", \"class\": \"Separator\", \"bounds\": [0, 0, 1, 1]},\n"
     "{\"name\": \"S\", \"class\": \"Separator\", \"bounds\": [0, 0, 1, 1]}]}",
     3, "a second control named S (the first is on line 2)"},
    {"an unknown method", oneControl(",\n \"calls\": [{\"method\": \"AddRows\"}]"), 5,
     "B (BevelButton) has no method \"AddRows\""},
    {"a call short of an argument", oneControl(",\n \"calls\": [{\"method\": \"InsertRow\", \"args\": [0]}]"), 5,
     "InsertRow(row As Integer, text As String) takes 2 argument(s), not 1"},
    {"a call with an argument too many", oneControl(",\n \"calls\": [{\"method\": \"RemoveRow\", \"args\": [0, 1]}]"),
     5, "RemoveRow(row As Integer) takes 1 argument(s), not 2"},
    {"a call with an unknown key",
     oneControl(",\n \"calls\": [{\"method\": \"AddRow\", \"args\": [\"a\"], \"colour\": 1}]"), 5,
     "a call has no \"colour\""},
    {"a call's argument of the wrong type",
     oneControl(",\n \"calls\": [{\"method\": \"RemoveRow\", \"args\": [\"x\"]}]"), 5,
     "RemoveRow's row is an Integer"},
    {"an assignment to a method without one",
     oneControl(",\n \"calls\": [{\"method\": \"AddRow\", \"args\": [\"a\"], \"assign\": \"b\"}]"), 5,
     "AddRow cannot be assigned to"},
    {"shows naming no control", oneControl(",\n \"shows\": \"Nobody\""), 5, "names no control of the form: Nobody"},
    {"shows on a class without a Value",
     "{\"controls\": [{\"name\": \"S\", \"class\": \"Separator\", \"bounds\": [0, 0, 1, 1],\n\"shows\": \"S\"}]}", 2,
     "Separator has none"},
    {"a label without its top", "{\"labels\": [\n{\"text\": \"t\", \"left\": 1}], \"controls\": []}", 2,
     "a label needs \"top\""},
};

// FormFile is a Test already, so only the parameter interface is added; TestWithParam would bring
// in a second Test base.
class FormFileRefusal : public FormFile, public ::testing::WithParamInterface<Refused> {};

// Each row runs as a test of its own with a newly started host and catalogue, so one failing row
// neither hides nor affects the others.
TEST_P(FormFileRefusal, NamesTheLineAndTheProblemAndFillsNothing) {
  const Refused& r = GetParam();
  form::Form out;
  // The form starts out with a label in it, because an empty one could not show a reader that
  // clears its output before it fails. The copy is taken before the read and is what the form must
  // still equal afterwards.
  out.labels.push_back({"kept", 1, 2, false});
  const form::Form before = out;
  form::Refusal why;
  // Fatal, because after an accepted text there is no refusal whose line and problem could be
  // compared.
  ASSERT_FALSE(form::read(r.text, catalogue, out, why)) << r.what;
  EXPECT_EQ(why.line, r.line) << r.what << ": " << why.text();
  EXPECT_THAT(why.problem, HasSubstr(r.problem)) << r.what;
  // This catches a reader that fills the form as it goes: many rows fail only after a name, a
  // class and bounds have been read, so the result has to be built elsewhere and handed over on
  // success.
  EXPECT_TRUE(out == before) << r.what;
}

INSTANTIATE_TEST_SUITE_P(EveryRefusal, FormFileRefusal, ::testing::ValuesIn(refusals),
                         [](const ::testing::TestParamInfo<Refused>& info) {
                           // Test names may hold only letters, digits and underscores. Spaces and
                           // colons become underscores and other characters are dropped, so "not
                           // JSON: a missing comma" gives not_JSON__a_missing_comma, and "UTF-8"
                           // gives UTF8.
                           std::string name;
                           // The cast keeps isalnum within its domain: a plain char may be
                           // negative, which the function does not allow.
                           for (const char* c = info.param.what; *c; ++c)
                             if (isalnum((unsigned char)*c))
                               name += *c;
                             else if (*c == ' ' || *c == ':')
                               name += '_';
                           return name;
                         });

// A form with a value of every kind, text that needs escapes, calls with and
// without an assigned value, and the form's user code.
form::Form everyKind() {
  // Every name, class, property and method used here has to exist in the DLL's catalogue, since
  // the form is not only written but read back against it.
  form::Form f;
  // The second label's left of -3 has to survive the round trip: a label may start left of the
  // form, where a control with a left of -1 is refused.
  f.labels = {{"Heading \"one\"", 4, 5, true},
              {"tab\there, back\\slash, line\nbreak, \xC3\xA9t\xC3\xA9", -3, 0, false}};
  form::Control b;
  b.name = "Button_1";
  b.className = "BevelButton";
  b.left = 10, b.top = 20, b.width = 60, b.height = 22;
  b.enabled = false;
  // The two Integers are the ends of the 32-bit range, one below the 2147483648 that is refused.
  // The lowest is spelled as a subtraction because 2147483648 does not fit an int, so its negation
  // would not be an int constant either.
  b.properties = {{"Caption", form::Value::ofString("&Save \"all\"")},
                  {"Bevel", form::Value::ofInteger(-2147483647 - 1)},
                  {"MenuValue", form::Value::ofInteger(2147483647)},
                  {"Value", form::Value::ofBoolean(true)},
                  {"Bold", form::Value::ofBoolean(false)},
                  {"Icon", form::Value::ofPicture("folder")}};
  // The members left out take their defaults, which stand for a call without an assigned value.
  // The writer must not give such a call an "assign" key, since AddRow is refused with one.
  form::Call add{"AddRow", {form::Value::ofString("Small")}};
  // The flag says that a value is assigned and the last member is that value, so the call amounts
  // to List(0) = "Big".
  form::Call list{"List", {form::Value::ofInteger(0)}, true, form::Value::ofString("Big")};
  form::Call receiver{"addActionNotificationReceiver", {form::Value::ofString("Button_1.receiver1")}};
  // AddSeparator has no arguments at all, so an empty argument list has to come back as an empty
  // one.
  b.calls = {add, {"AddSeparator", {}}, list, receiver};
  form::Control well;
  well.name = "Well";
  well.className = "ImageWell";
  well.left = 0, well.top = 0, well.width = 32, well.height = 32;
  well.properties = {{"Image", form::Value::ofPicture("")}};
  form::Control triangle;
  triangle.name = "Triangle";
  triangle.className = "DisclosureTriangle";
  triangle.left = 1, triangle.top = 2, triangle.width = 18, triangle.height = 18;
  // The name has to be that of a control on the same form, and the class of the control that shows
  // it needs a Value, which is why a Separator could not stand here.
  triangle.shows = "Well";
  form::Control arrows;
  arrows.name = "Arrows";
  arrows.className = "UpDownArrows";
  arrows.left = 3, arrows.top = 4, arrows.width = 13, arrows.height = 23;
  arrows.steps = true;
  f.controls = {b, well, triangle, arrows};
  // Smaller than the 560 x 460 that a form without a "size" may fill, so the round trip holds only
  // if the size is written. The controls have to fit into it; the furthest right ends at 10 + 60 =
  // 70.
  f.width = 400, f.height = 300;
  return f;
}

// What the reader takes: escapes of every kind as the UTF-8 bytes they stand
// for, raw UTF-8 as it is, and bounds at the edges of their range.
struct Accepted {
  const char* what;
  std::string members;  // of the control of oneControl
  // A std::string and not a character pointer, because the escaped NUL row expects three bytes
  // with a zero in the middle.
  std::string caption;
};

// A pair is joined before it is encoded: d83d and de00 give 0x10000 + 0x3d * 0x400 + 0x200 =
// 0x1f600, which takes four bytes. The last pair gives 0x10ffff, the highest code point; the
// refusal table holds the bytes of the one after it.
const Accepted acceptances[] = {
    {"a two-byte escape", ",\n \"properties\": {\"Caption\": \"caf\\u00e9\"}", "caf\xC3\xA9"},
    {"a three-byte escape in capitals", ",\n \"properties\": {\"Caption\": \"\\u20AC\"}", "\xE2\x82\xAC"},
    {"a surrogate pair", ",\n \"properties\": {\"Caption\": \"<\\ud83d\\ude00>\"}", "<\xF0\x9F\x98\x80>"},
    {"the last pair", ",\n \"properties\": {\"Caption\": \"\\uDBFF\\uDFFF\"}", "\xF4\x8F\xBF\xBF"},
    {"an escaped NUL", ",\n \"properties\": {\"Caption\": \"a\\u0000b\"}", std::string("a\0b", 3)},
    {"the simple escapes", ",\n \"properties\": {\"Caption\": \"\\\"\\\\\\/\\b\\f\\n\\r\\t\"}", "\"\\/\b\f\n\r\t"},
    {"raw UTF-8 of four lengths", ",\n \"properties\": {\"Caption\": \"a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\"}",
     "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},
};

// The rows share one host and catalogue, but each gets a new form, so no property of an earlier
// row can be taken for its result.
TEST_F(FormFile, ReadsEscapesAndRawUTF8AsTheirBytes) {
  for (const Accepted& a : acceptances) {
    form::Form f;
    form::Refusal why;
    ASSERT_TRUE(form::read(oneControl(a.members), catalogue, f, why)) << a.what << ": " << why.text();
    ASSERT_EQ(f.controls.size(), 1u) << a.what;
    // Fatal, because the next line indexes the first property.
    ASSERT_EQ(f.controls[0].properties.size(), 1u) << a.what;
    EXPECT_EQ(f.controls[0].properties[0].second.text, a.caption) << a.what;
  }
}

TEST_F(FormFile, TakesBoundsAtTheEdgesOfTheirRange) {
  // The limits themselves are allowed: 0 + 560 and 559 + 1 both end exactly at the right edge, and
  // 459 + 1 at the bottom one. A negative zero is valid JSON and counts as 0, not as a position
  // off the form.
  const struct {
    const char* bounds;
    int left, top, width, height;
  } cases[] = {{"[0, 0, 1, 1]", 0, 0, 1, 1},
               {"[0, 0, 560, 460]", 0, 0, 560, 460},
               {"[559, 459, 1, 1]", 559, 459, 1, 1},
               {"[0, -0, 1, 1]", 0, 0, 1, 1}};
  for (const auto& c : cases) {
    const std::string text =
        "{\"controls\": [{\"name\": \"S\", \"class\": \"Separator\", \"bounds\": " + std::string(c.bounds) + "}]}";
    form::Form f;
    form::Refusal why;
    ASSERT_TRUE(form::read(text, catalogue, f, why)) << c.bounds << ": " << why.text();
    EXPECT_EQ(f.controls[0].left, c.left);
    EXPECT_EQ(f.controls[0].top, c.top);
    EXPECT_EQ(f.controls[0].width, c.width);
    EXPECT_EQ(f.controls[0].height, c.height);
  }
}

// The form is compared as well as the text, since a member that the writer leaves out would be
// missing from both texts and they would still agree.
TEST_F(FormFile, WrittenFormReadsBackAsTheSameForm) {
  const form::Form f = everyKind();
  const std::string text = form::write(f);
  form::Form back;
  form::Refusal why;
  ASSERT_TRUE(form::read(text, catalogue, back, why)) << why.text() << "\n" << text;
  EXPECT_TRUE(back == f) << text;
  // Writing what was read must give the same bytes, so opening and saving an unedited form leaves
  // its file unchanged.
  EXPECT_EQ(form::write(back), text);
}

TEST_F(FormFile, ShippedSampleReadsAndWritesBackAsItIs) {
  // Binary mode keeps line ends as they are in the file; with translation the comparison below
  // would not be byte for byte.
  std::ifstream in(BEVELKIT_SAMPLE_FORM, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  ASSERT_FALSE(text.str().empty()) << "cannot read " << BEVELKIT_SAMPLE_FORM;
  form::Form sample;
  form::Refusal why;
  ASSERT_TRUE(form::read(text.str(), catalogue, sample, why)) << why.text();
  // The sample has to keep the writer's own layout: an edit by hand that changes only spacing or
  // the order of keys can fail here although the form still reads.
  EXPECT_EQ(form::write(sample), text.str());
  // Every class the DLL registers is on it.
  for (const ControlDefinition* r : host.registered) {
    bool found = false;
    for (const form::Control& c : sample.controls) found = found || c.className == r->className;
    // Not fatal, so one run names every class that is absent from the sample.
    EXPECT_TRUE(found) << r->className;
  }
}

// The form reader's fuzz target (tests/fuzz, built natively) reads the
// classes a form may name from a file: it must say what the DLL registers.
// With BEVELKIT_UPDATE_FORM_CATALOGUE=1 the test writes it instead.
TEST_F(FormFile, FuzzCatalogueIsWhatTheDLLRegisters) {
  // The comparison covers the whole text, so these two heading lines and the order of the entries
  // count as much as the entries: each class in registration order with its properties and then
  // its methods, and the pictures last.
  std::string expected =
      "# What a form may name, for tests/fuzz/form_reader.cpp: the DLL's classes with their\n"
      "# properties and methods, and the built-in pictures. tests/playground keeps it true.\n";
  for (const ControlDefinition* r : host.registered) {
    expected += std::string("class\t") + r->className + "\n";
    for (uint32_t i = 0; i < r->propertyCount; ++i)
      expected += std::string("property\t") + r->properties[i].name + "\t" + r->properties[i].type + "\n";
    // Columns are separated by tabs because a declaration such as InsertRow(row As Integer, text
    // As String) contains spaces and commas itself.
    for (uint32_t i = 0; i < r->methodCount; ++i)
      expected += std::string("method\t") + r->methods[i].declaration + "\t" +
                  (r->methods[i].assignFunction ? "assign" : "-") + "\n";
  }
  for (const std::string& p : catalogue.pictures) expected += "picture\t" + p + "\n";
  // Only the first character is looked at. An unset variable, or one that starts with anything but
  // 1, leads to the comparison.
  if (const char* update = getenv("BEVELKIT_UPDATE_FORM_CATALOGUE"); update && *update == '1') {
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file. Binary mode keeps the bare newlines that the comparison expects.
    std::ofstream(BEVELKIT_FORM_CATALOGUE, std::ios::binary) << expected;
    return;
  }
  // A file that is not there reads as empty and so fails the comparison, whose message tells how
  // to write it.
  std::ifstream in(BEVELKIT_FORM_CATALOGUE, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), expected) << "run test_playground with BEVELKIT_UPDATE_FORM_CATALOGUE=1 to write it";
}

}  // namespace
