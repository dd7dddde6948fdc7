// Forms on disk: the playground's designer saves a form (its controls with
// their class, bounds, property values and the method calls made on them, and
// the form's text labels) as a small JSON file, and opens one again.
//
// The file is one JSON object:
//
//   {
//     "size": [400, 300],                          optional: the form's width and height, at
//                                                  most 560 x 460 (and so when left out)
//     "labels": [                                  optional: text drawn on the form
//       {"text": "Steppers", "left": 12, "top": 6, "bold": true}   "bold" optional
//     ],
//     "controls": [                                in placement order (the tab order)
//       {
//         "name": "Push",                          letters, digits and _; unique
//         "class": "BevelButton",                  a class the DLL registers
//         "bounds": [12, 26, 84, 26],              left, top, width, height: wholly on the form
//         "enabled": false,                        optional, true when left out
//         "properties": {                          optional; applied in this order
//           "Caption": "&Push",                    String: a JSON string
//           "Bevel": 1,                            Integer: a whole number in 32 bits
//           "AcceptFocus": true,                   Boolean: true or false
//           "Icon": "page"                         Picture: a built-in picture's name, or null
//         },
//         "calls": [                               optional: replayed in order after the
//           {"method": "AddRow", "args": ["Small"]},            control opens, as code in
//           {"method": "List", "args": [0], "assign": "Big"}    its window's Open event would
//         ],
//         "shows": "Placard",                      optional user code: the named control is
//                                                  shown while this one's Value is true
//         "steps": true                            optional user code: Up and Down step a
//       }                                          number shown at the control's right
//     ]
//   }
//
// Property names and types come from the class's definition record; a call
// names a method by its declaration's name, with one argument per declared
// parameter (Integer: a whole number, String: a string, a receiver: its name as
// a string) and, for a method with an assign form, the assigned value.
//
// The reader refuses a file that is not JSON (among others: a number with a
// leading zero, a lone surrogate escape, a name given twice in one object,
// string bytes that are not UTF-8), that nests lists and objects deeper than
// 64 levels, or that does not say what it can apply, naming the line and the
// problem; a refused file yields no form.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "plugin/records.h"

namespace form {

// A property value or a call's argument, by the type the record gives it.
struct Value {
  enum Kind { Boolean, Integer, String, Picture } kind = Integer;
  bool boolean = false;
  int32_t integer = 0;
  std::string text;  // String: the text; Picture: the built-in picture's name, "" for none

  static Value ofBoolean(bool b);
  static Value ofInteger(int32_t i);
  static Value ofString(const std::string& s);
  static Value ofPicture(const std::string& name);
  bool operator==(const Value& o) const;
  bool operator!=(const Value& o) const { return !(*this == o); }
};

struct Call {
  std::string method;  // the declaration's name: "AddRow"
  std::vector<Value> args;
  bool assign = false;  // the assign form: `List(row) = text`
  Value assigned;
  bool operator==(const Call& o) const;
};

struct Control {
  std::string name, className;
  int left = 0, top = 0, width = 0, height = 0;
  bool enabled = true;
  std::vector<std::pair<std::string, Value>> properties;
  std::vector<Call> calls;
  std::string shows;
  bool steps = false;
  bool operator==(const Control& o) const;
};

struct Label {
  std::string text;
  int left = 0, top = 0;
  bool bold = false;
  bool operator==(const Label& o) const;
};

// The largest form, and the size of a form that does not give its own.
constexpr int formWidth = 560, formHeight = 460;

struct Form {
  int width = formWidth, height = formHeight;
  std::vector<Label> labels;
  std::vector<Control> controls;
  bool operator==(const Form& o) const {
    return width == o.width && height == o.height && labels == o.labels && controls == o.controls;
  }
};

// Every control lies wholly on its form (boundsProblem), so it is drawn
// inside the form and can be reached with the mouse; the reader, the inspector
// and the designer's mouse keep to this one rule.
// Why these bounds (on a form of that size) cannot be a control's, or "" when they can.
std::string boundsProblem(int left, int top, int width, int height, int onWidth = formWidth,
                          int onHeight = formHeight);
// The nearest bounds that keep the rule: the size cut to the form's, then the
// control moved onto it.
void fitBounds(int& left, int& top, int& width, int& height, int onWidth = formWidth, int onHeight = formHeight);

// A method's declaration taken apart: "InsertRow(row As Integer, text As String)"
// has the name "InsertRow", two parameters and no result.
struct Declaration {
  struct Parameter {
    std::string name, type;
  };
  std::string name;
  std::vector<Parameter> parameters;
  std::string result;  // "" for none
};
Declaration parseDeclaration(const char* declaration);

// A record's type text ("Integer", "boolean", ...) as a value kind; false for
// a type the designer cannot edit.
bool kindOfType(const char* type, Value::Kind& kind);
// A parameter's or result's type as the kind of value it takes: Integer,
// Boolean and String as themselves, any other (an interface) as a String
// naming the object.
Value::Kind kindOfParameter(const std::string& type);

// What a form may name: the classes the DLL registered and the built-in
// pictures.
struct Catalogue {
  std::vector<const ControlDefinition*> classes;
  std::vector<std::string> pictures;
  const ControlDefinition* find(const std::string& className) const;
};

struct Refusal {
  int line = 0;
  std::string problem;
  std::string text() const;  // "line 7: unknown class ..."
};

// Reads a form; on refusal returns false, fills `why` and leaves `out` alone.
bool read(const std::string& text, const Catalogue& catalogue, Form& out, Refusal& why);
// The form as a file, in the layout above (two-space indents, one property or
// call a line); reading it back gives the same form.
std::string write(const Form& form);

}  // namespace form
