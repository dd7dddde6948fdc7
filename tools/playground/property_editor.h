// The designer's property inspector and method list for the selected control,
// built from its class's definition record: each property with its group,
// name, type and the value its getter reads, edited as its type asks (a check
// box, a field, a drop-down of the enumeration entries, a choice of built-in
// pictures); each method by its declaration, with a field per argument and
// its result. Above them the host's own two: the bounds and the enabled state.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "tools/playground/designer.h"

namespace designer {

class Inspector {
 public:
  // Moves and resizes a control as the designer does when it is dragged.
  using Move = std::function<void(Item&, const RECT&)>;
  Inspector(Stage& stage, NamedObjects& objects, HFONT font, HFONT bold, Move move);
  ~Inspector();

  // Shows a control's properties and methods; null shows `hint` instead.
  void show(Item* item, const std::string& hint);
  // Reads every value again into the editors (after a move or a set).
  void refresh();
  bool command(WPARAM wp, LPARAM lp);
  HBRUSH colorStatic(HDC dc, HWND control);
  void writeLayout();

  // Called after a value is set or a method called: the designer records the edit.
  std::function<void()> edited;

  // An edit field's keys: Return sets the value, Escape shows it again.
  void fieldKey(HWND field, WPARAM key);
  void fieldLeft(HWND field);

 private:
  struct Row {
    enum Kind { Property, Bounds, Enabled, Method } kind = Property;
    const PropertyRecord* property = nullptr;
    const MethodRecord* method = nullptr;
    bool assign = false;  // the method's assign form
    form::Value::Kind valueKind = form::Value::Integer;
    std::string name;          // for the layout lines
    HWND editor = nullptr;     // Property, Enabled
    std::vector<HWND> fields;  // Bounds: left, top, width, height; Method: the arguments
    HWND button = nullptr;     // Method: Call or Set
    HWND message = nullptr;    // a refusal beside the editor, or a method's result
    std::string shown;         // the text an edit field shows for the current value
    bool refusing = false;     // the field keeps what was typed and refused until mended or escaped
    std::string refused;       // that text
  };

  HWND make(const wchar_t* cls, const std::string& text, DWORD style, RECT r, int id);
  HWND label(const std::string& text, int x, int y, int width, bool bold = false);
  HWND field(const std::string& text, int x, int y, int width, int id);
  HWND messageLabel(int x, int y, int width);
  void setMessage(Row& row, const std::string& text);
  void clear();
  void addProperty(const PropertyRecord& p, int& y);
  void addMethod(const MethodRecord& m, bool assign, int& y);
  void showValue(Row& row);
  void commit(Row& row);
  void setValue(Row& row, const form::Value& v, const std::string& typed);
  void refuse(Row& row, const std::string& typed, const std::string& problem);
  void call(Row& row);
  Row* rowOf(HWND window);
  void setText(HWND window, const std::string& text);

  Stage& stage_;
  NamedObjects& objects_;
  HFONT font_, bold_;
  Move move_;
  standin::Control* item_ = nullptr;  // the control shown
  std::vector<HWND> windows_;         // everything shown, destroyed on the next show
  std::vector<Row> rows_;
  std::vector<HWND> messages_;  // statics drawn in the message colour
  HWND tips_ = nullptr;         // the whole text of a message cut to its place
  bool filling_ = false;        // editors being filled: their notifications are not the user's
};

// Parses a whole number in 32 bits as the inspector takes it (optional
// spaces and sign, digits); false with the problem otherwise.
bool parseInteger(const std::string& text, int32_t& out, std::string& problem);

}  // namespace designer
