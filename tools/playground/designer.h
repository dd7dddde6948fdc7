// The playground's designer: the host at design time, as the development
// environment is while a window is designed. A palette of every class the DLL
// registers, a form on which controls are placed, selected, moved and resized
// through the host's bounds, a property inspector and the methods of the
// selected control (property_editor.h), and forms saved to and opened from JSON
// files (form_file.h). Design mode and run mode are switched by a check box
// and by F5; in design mode the mouse and the keys go to the designer, and in
// run mode to the controls, as in the rest of the playground.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/host.h"
#include "tools/playground/form_file.h"
#include "tools/playground/host_values.h"

namespace designer {

// One control on the form, as the playground keeps it.
struct Item {
  standin::Control* control = nullptr;
  std::string name;
  std::vector<form::Call> calls;  // calls that change the control, in order, since it was placed
  std::string shows;              // user code of the form: shown while this one's Value is true
  bool steps = false;             // user code of the form: Up and Down step `number`
  int number = 0;
};

// The window's layout, in client coordinates.
constexpr int windowWidth = 1200, windowHeight = 740;
constexpr RECT formArea = {156, 36, 716, 496};  // the form; controls' bounds are counted from its corner
constexpr RECT logArea = {8, 504, 716, 732};
constexpr RECT inspectorArea = {724, 36, 1192, 732};
constexpr RECT paletteArea = {8, 36, 148, 496};

// What the designer asks of the playground, which owns the controls' windows
// and the host's side of every slot call.
class Stage {
 public:
  virtual ~Stage() = default;
  virtual standin::Host& host() = 0;
  virtual std::vector<Item>& items() = 0;
  virtual std::vector<form::Label>& labels() = 0;
  // Runs plugin code as a slot call, then does what the host does after one.
  virtual void slot(const std::function<void()>& f) = 0;
  // Places a control as the host loads a window: `create`, the stored
  // property values through `stored`, `opened`; appended to the items.
  virtual Item& place(const form::Control& c, const std::function<void(standin::Control&)>& stored) = 0;
  // Removes every control, each with `closing` and `destroy`.
  virtual void clear() = 0;
  // Removes one control with `closing` and `destroy`.
  virtual void remove(size_t index) = 0;
  // Draws the form again in that area (client coordinates): its background,
  // labels and controls, then the designer's selection.
  virtual void redraw(const RECT& area) = 0;
  virtual void note(const std::string& line, bool onScreen) = 0;
  virtual void fileLine(const std::string& line) = 0;
  // The mode changed: the playground ends a press, moves the focus and shows
  // or hides the controls that the form's user code shows and hides.
  virtual void modeChanged(bool design) = 0;
  // Writes the whole layout to the log file again.
  virtual void writeLayout() = 0;
  virtual HWND frame() = 0;
};

class Inspector;

class Designer {
 public:
  Designer(Stage& stage, HFONT font, HFONT bold);
  ~Designer();

  bool designing() const { return design_; }
  void setDesign(bool design);  // the check box follows

  // Opens a form file (a Windows path); a refused file changes nothing.
  bool openFile(const std::string& path, std::string& problem);
  bool saveFile(const std::string& path, std::string& problem);
  // The form as it is now, and the same form placed anew (after the visual
  // style is switched): the selection is kept by name.
  form::Form snapshot();
  void reopen(const form::Form& f);
  void selectNamed(const std::string& name);
  const form::Catalogue& catalogue() const { return catalogue_; }

  // The designer's messages; each answers true when it took the message.
  bool mouse(UINT msg, POINT client);
  bool key(WPARAM key);
  bool command(WPARAM wp, LPARAM lp);
  HBRUSH colorStatic(HDC dc, HWND control);
  // The selection's frame and handles, drawn over the form's controls.
  void drawSelection(HDC dc);
  // Layout lines for the log file: the designer's own windows.
  void writeLayout();
  // The selected control is gone (removed by the playground).
  void forget(standin::Control* c);

 private:
  void open(const form::Form& f);
  void select(Item* item);
  Item* selected();
  Item* itemAt(POINT client);
  int handleAt(POINT client);  // 0..7, or -1
  RECT handleRect(const RECT& bounds, int handle) const;
  RECT selectionArea(const RECT& bounds) const;  // the bounds with their handles
  void place(const ControlDefinition& record, POINT client);
  void moveTo(Item& item, RECT bounds);
  void noteMove(Item& item, const RECT& from);
  void endDrag();
  void deleteSelected();
  std::string newName(const std::string& className) const;
  void status(const std::string& text, bool problem);
  void controlLine(const Item& item);

  Stage& stage_;
  HFONT font_, bold_;
  NamedObjects objects_;
  form::Catalogue catalogue_;
  std::unique_ptr<Inspector> inspector_;
  bool design_ = false;
  HWND designBox_ = nullptr, palette_ = nullptr, path_ = nullptr, openButton_ = nullptr, saveButton_ = nullptr,
       status_ = nullptr, paletteTitle_ = nullptr, pathLabel_ = nullptr;
  bool statusProblem_ = false;
  const ControlDefinition* tool_ = nullptr;  // the palette's class to place with the next click
  standin::Control* selection_ = nullptr;
  enum class Drag { None, Move, Resize } drag_ = Drag::None;
  int dragHandle_ = -1;
  POINT dragStart_{};
  RECT dragFrom_{};
  bool dragged_ = false;
};

}  // namespace designer
