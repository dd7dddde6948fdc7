// The playground's designer: the host at design time, as the development
// environment is while a window is designed. A palette of every class the DLL
// registers, a form on which controls are placed, selected, moved and resized
// through the host's bounds, a property inspector and the methods of the
// selected control (property_editor.h), and forms saved to and opened from JSON
// files (form_file.h) through the system's file dialogs. Every edit can be
// undone (undo.h); controls are selected by click, Shift or Ctrl+click and a
// rubber band, aligned, sized alike, spaced, copied and pasted (clipboard.h),
// moved and sized with the keys, and brought to the front or sent to the back,
// from the menu bar, the context menu or the keys. Design mode and run mode are switched by a check box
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
#include "tools/playground/undo.h"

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
// The form; controls' bounds are counted from its corner.
constexpr RECT formArea = {156, 36, 156 + form::formWidth, 36 + form::formHeight};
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

  // Opens a form file (a Windows path, or a path from the repository's root);
  // a refused file changes nothing. The shipped sample opens read-only: its
  // first Save asks for a path.
  bool openFile(const std::string& path, std::string& problem);
  bool saveFile(const std::string& path, std::string& problem);
  // The menu bar, for the playground's window.
  HMENU menu() const { return menu_; }
  // Ctrl and a letter, wherever the focus is: true when taken.
  bool shortcut(const MSG& m);
  // A letter that opens a menu of the menu bar with Alt.
  bool menuLetter(WPARAM letter) const;
  // The window is about to close: false when the user keeps it open (the
  // changes not saved, and the question answered with Cancel).
  bool mayClose();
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
  Item& placeControl(const form::Control& fc);
  // The selection: the primary one (the last clicked) is shown in the inspector.
  void select(Item* item);
  void selectAll(const std::vector<standin::Control*>& controls);
  void toggle(Item* item);
  bool isSelected(const standin::Control* c) const;
  std::vector<Item*> selectedItems();
  std::vector<std::string> selectedNames();
  void selectionChanged(const std::vector<standin::Control*>& before);
  Item* selected();
  Item* itemAt(POINT client);
  int handleAt(POINT client);  // 0..7, or -1
  RECT handleRect(const RECT& bounds, int handle) const;
  RECT selectionArea(const RECT& bounds) const;  // the bounds with their handles
  void place(const ControlDefinition& record, POINT client);
  void moveTo(Item& item, RECT bounds);
  void noteMove(Item& item, const RECT& from);
  // New bounds for several controls, each kept on the form, as one edit.
  void moveAll(const std::vector<std::pair<Item*, RECT>>& moves);
  void endDrag();
  void deleteSelected();
  std::string newName(const std::string& className) const;
  void status(const std::string& text, bool problem);
  void controlLine(const Item& item);
  int snap(int v) const;
  RECT area() const;  // the form at its size, in client coordinates
  bool onForm(POINT client) const;
  RECT gripRect() const;
  void sizeForm(POINT client);

  // Edits and the history.
  void edited();
  void restore(const State* s);
  void undo();
  void redo();
  void updateTitle();
  bool save(bool askPath);
  bool confirmDiscard();
  void openWithDialog();
  bool askPath(bool saving, std::string& path);
  void copy();
  void paste(const form::Form& f);
  form::Form selectedForm();
  void align(int how);
  void arrange(int command);
  void nudge(WPARAM key, bool resize, int step);
  void contextMenu(POINT client);
  void restack();
  void setTabbing(bool on);
  void tabClick(POINT client);
  // A control's name or a label's text is edited in a field in its place:
  // Return sets it, Escape lets it go; a refused name keeps the field open.
  void startEdit(Item* item, int label);
  void finishEdit(bool keep);
  int labelAt(POINT client) const;  // -1 when none
  RECT labelRect(const form::Label& l) const;
  bool menuCommand(int id);

  Stage& stage_;
  HFONT font_, bold_;
  NamedObjects objects_;
  form::Catalogue catalogue_;
  std::unique_ptr<Inspector> inspector_;
  bool design_ = false;
  HWND designBox_ = nullptr, palette_ = nullptr, openButton_ = nullptr, saveButton_ = nullptr,
       saveAsButton_ = nullptr, status_ = nullptr, paletteTitle_ = nullptr;
  HMENU menu_ = nullptr, context_ = nullptr;
  bool statusProblem_ = false;
  const ControlDefinition* tool_ = nullptr;   // the palette's class to place with the next click
  std::vector<standin::Control*> selection_;  // the primary one last
  enum class Drag { None, Move, Resize, Band, Form } drag_ = Drag::None;
  int dragHandle_ = -1;
  POINT dragStart_{};
  RECT dragFrom_{};
  std::vector<std::pair<standin::Control*, RECT>> dragFroms_;  // Move: every selected control
  RECT band_{};
  bool bandAdds_ = false;
  bool dragged_ = false;
  History history_;
  std::string path_;  // the form's file, "" when it has none
  bool readOnly_ = false;
  bool snap_ = false;
  int pastes_ = 0;                                           // pastes of the same copy, each one grid step further
  int width_ = form::formWidth, height_ = form::formHeight;  // the form's size
  bool tabbing_ = false;                                     // the tab order is being clicked
  size_t tabNext_ = 0;                                       // the place the next click gives
  HWND editor_ = nullptr;
  standin::Control* renaming_ = nullptr;
  int editingLabel_ = -1;
  bool finishing_ = false;
  POINT contextAt_{};
  DWORD lastClick_ = 0;
  POINT lastClickAt_{};

 public:
  void editorKey(WPARAM key);  // the in-place field's Return and Escape
  void editorLeft();
};

}  // namespace designer
