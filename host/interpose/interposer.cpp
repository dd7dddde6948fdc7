/*
 * Redirects a loaded module's imported GDI, USER, kernel and C heap functions to hooks by
 * rewriting its import table, and puts the old addresses back on uninstall. A hook reaches the
 * real function or answers from the settings of the active Interposer, then as a rule logs the
 * call in that Interposer's trace. Counts, live handles, live blocks and violations are kept even
 * while tracing is off. Theme functions take another road: the hooked LoadLibraryA remembers the
 * theme module, and the hooked GetProcAddress then hands out hooks for its entries. All hooks
 * share one current Interposer, and instances nest through previous_.
 */
#include "host/interpose/interposer.h"

#include <algorithm>
#include <cstring>

namespace interpose {

namespace {

// Null while no Interposer is installed, so the hooks test it before they touch any state. install
// sets it and uninstall steps it back to the instance that was active before.
Interposer* current = nullptr;

// Gates the trace only. The accounts of objects, menus, blocks and theme handles need just a
// non-null current.
bool recording() { return current && current->tracing; }

// Returns a reference so that a hook can add a text or more numbers after the call is logged. The
// reference points into the trace vector and holds only until the next record, which may move the
// elements.
Call& record(const char* name, std::initializer_list<long> args, long result = 0) {
  static Call scratch;
  if (!recording()) {
    // With tracing off the caller still gets a Call to write to. It is cleared here each time, so
    // additions made to it by earlier hooks do not pile up.
    scratch = Call();
    return scratch;
  }
  Call c;
  c.name = name;
  c.args.assign(args.begin(), args.end());
  c.result = result;
  current->trace.push_back(std::move(c));
  return current->trace.back();
}

// Appends left, top, right, bottom after the arguments already there. A null rectangle adds
// nothing, so the arguments that follow it then sit four places earlier.
void addRect(Call& c, const RECT* r) {
  if (r) {
    c.args.push_back(r->left);
    c.args.push_back(r->top);
    c.args.push_back(r->right);
    c.args.push_back(r->bottom);
  }
}

// Does not depend on tracing: misuse is noted whenever an Interposer is active.
void violation(const std::string& what) {
  if (current) current->violations.push_back(what);
}

// Looks the function up by name in the DLL itself. Only the module given to install has its
// imports rewritten, so a lookup made from another module does not come back to a hook.
template <class Fn>
Fn realProc(const char* dll, const char* name) {
  HMODULE m = GetModuleHandleA(dll);
  if (!m) m = LoadLibraryA(dll);
  return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(m, name)));
}

// Defines the function's pointer type and an accessor that looks the address up on its first call
// and keeps it in a static. Hence the double parentheses in calls such as real_LineTo()(dc, x, y):
// the first pair fetches the pointer, the second calls it.
#define REAL(dll, ret, name, params)                     \
  typedef ret(WINAPI* name##_t) params;                  \
  name##_t real_##name() {                               \
    static name##_t fn = realProc<name##_t>(dll, #name); \
    return fn;                                           \
  }

// Compares the handle with each stock index in turn. An index without an object yields null, so
// the extra test on obj keeps a null handle from counting as stock.
bool isStockObject(HGDIOBJ obj) {
  for (int i = 0; i <= STOCK_LAST; ++i)
    if (GetStockObject(i) == obj && obj) return true;
  return false;
}

// A creation that failed with null is neither counted nor tracked. hook_DeleteObject relies on
// this set to tell the module's own objects from foreign ones.
void created(HGDIOBJ obj) {
  if (current && obj) {
    current->liveObjects.insert(obj);
    ++current->objectsCreated;
  }
}

bool isThemeModule(HMODULE m) { return current && m && m == current->themeModule; }

// For the tail "uxtheme.dll" n is 11, so a full path ending in "UXTHEME.DLL" matches, while the 7
// characters of "uxtheme" are rejected before the pointer arithmetic could step in front of the
// string.
bool endsWithNoCase(const std::string& s, const char* tail) {
  size_t n = strlen(tail);
  if (s.size() < n) return false;
  return _stricmp(s.c_str() + s.size() - n, tail) == 0;
}

// --- GDI32 ---------------------------------------------------------------
REAL("gdi32.dll", HPEN, CreatePen, (int, int, COLORREF))
REAL("gdi32.dll", HBRUSH, CreateSolidBrush, (COLORREF))
REAL("gdi32.dll", HRGN, CreateRectRgn, (int, int, int, int))
REAL("gdi32.dll", HFONT, CreateFontA,
     (int, int, int, int, int, DWORD, DWORD, DWORD, DWORD, DWORD, DWORD, DWORD, DWORD, LPCSTR))
REAL("gdi32.dll", HGDIOBJ, SelectObject, (HDC, HGDIOBJ))
REAL("gdi32.dll", BOOL, DeleteObject, (HGDIOBJ))
REAL("gdi32.dll", HGDIOBJ, GetStockObject, (int))
REAL("gdi32.dll", BOOL, MoveToEx, (HDC, int, int, LPPOINT))
REAL("gdi32.dll", BOOL, LineTo, (HDC, int, int))
REAL("gdi32.dll", BOOL, Polygon, (HDC, const POINT*, int))
REAL("gdi32.dll", BOOL, SetPixelV, (HDC, int, int, COLORREF))
REAL("gdi32.dll", COLORREF, SetPixel, (HDC, int, int, COLORREF))
REAL("gdi32.dll", int, GetClipRgn, (HDC, HRGN))
REAL("gdi32.dll", int, SelectClipRgn, (HDC, HRGN))
REAL("gdi32.dll", BOOL, GetTextMetricsA, (HDC, LPTEXTMETRICA))
REAL("gdi32.dll", BOOL, GetTextExtentPoint32W, (HDC, LPCWSTR, int, LPSIZE))
REAL("gdi32.dll", BOOL, GetTextExtentPoint32A, (HDC, LPCSTR, int, LPSIZE))
REAL("gdi32.dll", int, SetBkMode, (HDC, int))
REAL("gdi32.dll", UINT, SetTextAlign, (HDC, UINT))
REAL("gdi32.dll", COLORREF, SetTextColor, (HDC, COLORREF))

HPEN WINAPI hook_CreatePen(int style, int width, COLORREF color) {
  HPEN r = real_CreatePen()(style, width, color);
  created(r);
  record("CreatePen", {style, width, (long)color}, (long)r);
  return r;
}
HBRUSH WINAPI hook_CreateSolidBrush(COLORREF color) {
  HBRUSH r = real_CreateSolidBrush()(color);
  created(r);
  record("CreateSolidBrush", {(long)color}, (long)r);
  return r;
}
HRGN WINAPI hook_CreateRectRgn(int l, int t, int rr, int b) {
  HRGN r = real_CreateRectRgn()(l, t, rr, b);
  created(r);
  record("CreateRectRgn", {l, t, rr, b}, (long)r);
  return r;
}
HFONT WINAPI hook_CreateFontA(int h, int w, int esc, int orient, int weight, DWORD italic, DWORD underline,
                              DWORD strike, DWORD charset, DWORD outPrec, DWORD clipPrec, DWORD quality, DWORD pitch,
                              LPCSTR face) {
  HFONT r = real_CreateFontA()(h, w, esc, orient, weight, italic, underline, strike, charset, outPrec, clipPrec,
                               quality, pitch, face);
  created(r);
  Call& c = record("CreateFontA",
                   {h, w, esc, orient, weight, (long)italic, (long)underline, (long)strike, (long)charset,
                    (long)outPrec, (long)clipPrec, (long)quality, (long)pitch},
                   (long)r);
  // The face name goes to text because args holds numbers only. A null face leaves text empty.
  if (face) c.text = face;
  return r;
}
HGDIOBJ WINAPI hook_SelectObject(HDC dc, HGDIOBJ obj) {
  HGDIOBJ r = real_SelectObject()(dc, obj);
  record("SelectObject", {(long)dc, (long)obj}, (long)r);
  return r;
}
BOOL WINAPI hook_DeleteObject(HGDIOBJ obj) {
  // The checks come before the real call, because the type of the object and its selection into a
  // DC can only be asked while the handle is still valid.
  if (current) {
    if (isStockObject(obj)) {
      violation("DeleteObject on a stock object");
    } else if (!current->liveObjects.count(obj)) {
      // A null handle ends up here too, as created never stores one.
      violation("DeleteObject on an object the plugin did not create (or deleted twice)");
    } else {
      DWORD type = GetObjectType(obj);
      // A DC holds one current object of each kind, so asking for the object's own type is enough
      // to see whether it is still selected. Only the DCs in watchedDCs are checked.
      for (HDC dc : current->watchedDCs)
        if (GetCurrentObject(dc, type) == obj) violation("DeleteObject on an object still selected into a DC");
      // Leaving the set at once makes a second delete of the same handle a violation, unless a new
      // object has been created with that value in between.
      current->liveObjects.erase(obj);
      ++current->objectsDeleted;
    }
  }
  // Runs even after a violation: the hook reports the misuse but does not prevent it.
  BOOL r = real_DeleteObject()(obj);
  record("DeleteObject", {(long)obj}, r);
  return r;
}
HGDIOBJ WINAPI hook_GetStockObject(int i) {
  HGDIOBJ r = real_GetStockObject()(i);
  record("GetStockObject", {i}, (long)r);
  return r;
}
BOOL WINAPI hook_MoveToEx(HDC dc, int x, int y, LPPOINT old) {
  BOOL r = real_MoveToEx()(dc, x, y, old);
  record("MoveToEx", {x, y}, r);
  return r;
}
BOOL WINAPI hook_LineTo(HDC dc, int x, int y) {
  BOOL r = real_LineTo()(dc, x, y);
  record("LineTo", {x, y}, r);
  return r;
}
BOOL WINAPI hook_Polygon(HDC dc, const POINT* pts, int n) {
  BOOL r = real_Polygon()(dc, pts, n);
  Call& c = record("Polygon", {}, r);
  // Flattens the points, so (1,2) and (3,4) become the arguments 1, 2, 3, 4. Testing recording()
  // in the condition means the points are not read when there is no trace to hold them.
  for (int i = 0; recording() && i < n; ++i) {
    c.args.push_back(pts[i].x);
    c.args.push_back(pts[i].y);
  }
  return r;
}
BOOL WINAPI hook_SetPixelV(HDC dc, int x, int y, COLORREF color) {
  BOOL r = real_SetPixelV()(dc, x, y, color);
  record("SetPixelV", {x, y, (long)color}, r);
  return r;
}
COLORREF WINAPI hook_SetPixel(HDC dc, int x, int y, COLORREF color) {
  COLORREF r = real_SetPixel()(dc, x, y, color);
  record("SetPixel", {x, y, (long)color}, (long)r);
  return r;
}
int WINAPI hook_GetClipRgn(HDC dc, HRGN rgn) {
  int r = real_GetClipRgn()(dc, rgn);
  record("GetClipRgn", {(long)dc, (long)rgn}, r);
  return r;
}
int WINAPI hook_SelectClipRgn(HDC dc, HRGN rgn) {
  int r = real_SelectClipRgn()(dc, rgn);
  Call& c = record("SelectClipRgn", {(long)rgn}, r);
  RECT box;
  // A null region removes the clipping and has no box, so the entry then holds just the handle.
  // Otherwise the bounding box follows it, which lets a trace be compared by coordinates and not
  // by handle values.
  if (rgn && recording() && GetRgnBox(rgn, &box) != ERROR) addRect(c, &box);
  return r;
}
BOOL WINAPI hook_GetTextMetricsA(HDC dc, LPTEXTMETRICA tm) {
  BOOL r = real_GetTextMetricsA()(dc, tm);
  record("GetTextMetricsA", {}, r);
  return r;
}
BOOL WINAPI hook_GetTextExtentPoint32W(HDC dc, LPCWSTR s, int n, LPSIZE size) {
  BOOL r = real_GetTextExtentPoint32W()(dc, s, n, size);
  // The size is read after the real call, so the arguments hold the measured width and height. A
  // null size gives 0, 0.
  Call& c = record("GetTextExtentPoint32W", {n, size ? size->cx : 0, size ? size->cy : 0}, r);
  if (recording() && s) {
    // With an explicit length the conversion writes no terminator. The zero fill and the one byte
    // held back by sizeof buf - 1 end the string instead.
    char buf[1024] = {};
    WideCharToMultiByte(CP_UTF8, 0, s, n, buf, sizeof buf - 1, nullptr, nullptr);
    c.text = buf;
  }
  return r;
}
BOOL WINAPI hook_GetTextExtentPoint32A(HDC dc, LPCSTR s, int n, LPSIZE size) {
  BOOL r = real_GetTextExtentPoint32A()(dc, s, n, size);
  Call& c = record("GetTextExtentPoint32A", {n, size ? size->cx : 0, size ? size->cy : 0}, r);
  // The string need not be terminated, so exactly n characters are taken. The max keeps a negative
  // n from placing the end of the range before its start.
  if (recording() && s) c.text.assign(s, s + std::max(n, 0));
  return r;
}
int WINAPI hook_SetBkMode(HDC dc, int mode) {
  int r = real_SetBkMode()(dc, mode);
  record("SetBkMode", {mode}, r);
  return r;
}
UINT WINAPI hook_SetTextAlign(HDC dc, UINT align) {
  UINT r = real_SetTextAlign()(dc, align);
  record("SetTextAlign", {(long)align}, (long)r);
  return r;
}
COLORREF WINAPI hook_SetTextColor(HDC dc, COLORREF color) {
  COLORREF r = real_SetTextColor()(dc, color);
  record("SetTextColor", {(long)color}, (long)r);
  return r;
}

// --- USER32 --------------------------------------------------------------
REAL("user32.dll", int, FrameRect, (HDC, const RECT*, HBRUSH))
REAL("user32.dll", int, FillRect, (HDC, const RECT*, HBRUSH))
REAL("user32.dll", BOOL, DrawFocusRect, (HDC, const RECT*))
REAL("user32.dll", BOOL, SetRect, (LPRECT, int, int, int, int))
REAL("user32.dll", BOOL, InflateRect, (LPRECT, int, int))
REAL("user32.dll", BOOL, OffsetRect, (LPRECT, int, int))
REAL("user32.dll", DWORD, GetSysColor, (int))
REAL("user32.dll", int, DrawTextW, (HDC, LPCWSTR, int, LPRECT, UINT))
REAL("user32.dll", int, DrawTextA, (HDC, LPCSTR, int, LPRECT, UINT))
REAL("user32.dll", HWND, GetParent, (HWND))
REAL("user32.dll", int, GetClassNameA, (HWND, LPSTR, int))
REAL("user32.dll", BOOL, GetWindowRect, (HWND, LPRECT))
REAL("user32.dll", BOOL, ScreenToClient, (HWND, LPPOINT))
REAL("user32.dll", BOOL, ClientToScreen, (HWND, LPPOINT))
REAL("user32.dll", HMENU, CreatePopupMenu, ())
REAL("user32.dll", BOOL, AppendMenuA, (HMENU, UINT, UINT_PTR, LPCSTR))
REAL("user32.dll", BOOL, AppendMenuW, (HMENU, UINT, UINT_PTR, LPCWSTR))
REAL("user32.dll", BOOL, TrackPopupMenu, (HMENU, UINT, int, int, int, HWND, const RECT*))
REAL("user32.dll", BOOL, DestroyMenu, (HMENU))
REAL("user32.dll", SHORT, GetKeyState, (int))

int WINAPI hook_FrameRect(HDC dc, const RECT* r, HBRUSH b) {
  int res = real_FrameRect()(dc, r, b);
  Call& c = record("FrameRect", {}, res);
  addRect(c, r);
  // The brush comes after the four coordinates, so with a rectangle given it is argument 4.
  if (recording()) c.args.push_back((long)b);
  return res;
}
int WINAPI hook_FillRect(HDC dc, const RECT* r, HBRUSH b) {
  int res = real_FillRect()(dc, r, b);
  Call& c = record("FillRect", {}, res);
  addRect(c, r);
  if (recording()) c.args.push_back((long)b);
  return res;
}
BOOL WINAPI hook_DrawFocusRect(HDC dc, const RECT* r) {
  BOOL res = real_DrawFocusRect()(dc, r);
  Call& c = record("DrawFocusRect", {}, res);
  addRect(c, r);
  return res;
}
BOOL WINAPI hook_SetRect(LPRECT r, int l, int t, int rr, int b) {
  BOOL res = real_SetRect()(r, l, t, rr, b);
  record("SetRect", {l, t, rr, b}, res);
  return res;
}
BOOL WINAPI hook_InflateRect(LPRECT r, int dx, int dy) {
  BOOL res = real_InflateRect()(r, dx, dy);
  // The trace holds the deltas; the resulting rectangle is not logged.
  record("InflateRect", {dx, dy}, res);
  return res;
}
BOOL WINAPI hook_OffsetRect(LPRECT r, int dx, int dy) {
  BOOL res = real_OffsetRect()(r, dx, dy);
  record("OffsetRect", {dx, dy}, res);
  return res;
}
DWORD WINAPI hook_GetSysColor(int i) {
  DWORD r = real_GetSysColor()(i);
  record("GetSysColor", {i}, (long)r);
  return r;
}
int WINAPI hook_DrawTextW(HDC dc, LPCWSTR s, int n, LPRECT r, UINT flags) {
  Call call;
  int res = real_DrawTextW()(dc, s, n, r, flags);
  Call& c = record("DrawTextW", {n, (long)flags}, res);
  // Added after the real call, so with DT_CALCRECT the entry shows the rectangle that DrawText
  // computed, not the one passed in.
  addRect(c, r);
  if (recording() && s) {
    char buf[1024] = {};
    WideCharToMultiByte(CP_UTF8, 0, s, n, buf, sizeof buf - 1, nullptr, nullptr);
    c.text = buf;
  }
  return res;
}
int WINAPI hook_DrawTextA(HDC dc, LPCSTR s, int n, LPRECT r, UINT flags) {
  int res = real_DrawTextA()(dc, s, n, r, flags);
  Call& c = record("DrawTextA", {n, (long)flags}, res);
  addRect(c, r);
  // With n = -1 the range is empty, so the entry has the -1 among its arguments and no text.
  if (recording() && s) c.text.assign(s, s + std::max(n, 0));
  return res;
}
HWND WINAPI hook_GetParent(HWND w) {
  HWND r = real_GetParent()(w);
  record("GetParent", {(long)w}, (long)r);
  return r;
}
int WINAPI hook_GetClassNameA(HWND w, LPSTR buf, int n) {
  int r = real_GetClassNameA()(w, buf, n);
  Call& c = record("GetClassNameA", {(long)w, n}, r);
  // The buffer is read only when the real call reports copied characters; on failure its content
  // is unknown.
  if (recording() && r > 0) c.text = buf;
  return r;
}
BOOL WINAPI hook_GetWindowRect(HWND w, LPRECT rc) {
  BOOL r = real_GetWindowRect()(w, rc);
  Call& c = record("GetWindowRect", {(long)w}, r);
  // This is output of the real call: the window's rectangle in screen coordinates.
  addRect(c, rc);
  return r;
}
BOOL WINAPI hook_ScreenToClient(HWND w, LPPOINT p) {
  BOOL r = real_ScreenToClient()(w, p);
  // Logs the point after conversion, thus in client coordinates. hook_ClientToScreen logs the
  // point before conversion, so both entries show client coordinates.
  record("ScreenToClient", {(long)w, p ? p->x : 0, p ? p->y : 0}, r);
  return r;
}
BOOL WINAPI hook_ClientToScreen(HWND w, LPPOINT p) {
  // Saved first because the real call overwrites the point in place.
  long x = p ? p->x : 0, y = p ? p->y : 0;
  BOOL r = real_ClientToScreen()(w, p);
  record("ClientToScreen", {(long)w, x, y}, r);
  return r;
}
HMENU WINAPI hook_CreatePopupMenu() {
  HMENU r = real_CreatePopupMenu()();
  // Tracked from here until hook_DestroyMenu takes it out; what remains in the set has not been
  // destroyed through the hook.
  if (current && r) current->liveMenus.insert(r);
  record("CreatePopupMenu", {}, (long)r);
  return r;
}
BOOL WINAPI hook_AppendMenuA(HMENU m, UINT flags, UINT_PTR id, LPCSTR text) {
  BOOL r = real_AppendMenuA()(m, flags, id, text);
  Call& c = record("AppendMenuA", {(long)flags, (long)id}, r);
  // With any of these flags the last parameter is not a string but a bitmap handle, data of the
  // owner or unused, and reading it as text could fault.
  if (recording() && text && !(flags & (MF_SEPARATOR | MF_BITMAP | MF_OWNERDRAW))) c.text = text;
  return r;
}
BOOL WINAPI hook_AppendMenuW(HMENU m, UINT flags, UINT_PTR id, LPCWSTR text) {
  BOOL r = real_AppendMenuW()(m, flags, id, text);
  Call& c = record("AppendMenuW", {(long)flags, (long)id}, r);
  if (recording() && text && !(flags & (MF_SEPARATOR | MF_BITMAP | MF_OWNERDRAW))) {
    char buf[1024] = {};
    WideCharToMultiByte(CP_UTF8, 0, text, -1, buf, sizeof buf - 1, nullptr, nullptr);
    c.text = buf;
  }
  return r;
}
BOOL WINAPI hook_TrackPopupMenu(HMENU m, UINT flags, int x, int y, int reserved, HWND owner, const RECT* rc) {
  BOOL r;
  // Runs while the module waits inside its menu call. It comes before the choice is read, so the
  // callback can itself set menuChoice and menuChoiceSet.
  if (current && current->duringMenu) current->duringMenu();
  // A preset choice skips the real menu, which would block until someone picks an item. The flag
  // is separate from the value so that 0, the answer for a dismissed menu, can be preset too.
  if (current && current->menuChoiceSet)
    r = current->menuChoice;
  else
    r = real_TrackPopupMenu()(m, flags, x, y, reserved, owner, rc);
  record("TrackPopupMenu", {(long)flags, x, y, reserved, (long)owner}, r);
  return r;
}
BOOL WINAPI hook_DestroyMenu(HMENU m) {
  if (current) {
    // erase returns how many entries it removed, so one call both looks the menu up and takes it
    // off the account; 0 means it was unknown or already destroyed.
    if (!current->liveMenus.erase(m)) violation("DestroyMenu on a menu the plugin did not create");
  }
  BOOL r = real_DestroyMenu()(m);
  record("DestroyMenu", {(long)m}, r);
  return r;
}
REAL("user32.dll", BOOL, SystemParametersInfoA, (UINT, UINT, PVOID, UINT))
BOOL WINAPI hook_SystemParametersInfoA(UINT action, UINT size, PVOID param, UINT winIni) {
  BOOL r = real_SystemParametersInfoA()(action, size, param, winIni);
  // Other actions pass straight through. This hook writes no trace entry; high contrast questions
  // are counted instead.
  if (action != SPI_GETHIGHCONTRAST || !current) return r;
  ++current->highContrastQuestions;
  // Collects the flags of all questions by OR, so a bit set in any one of them stays visible.
  current->highContrastWinIni |= winIni;
  if (current->forceHighContrast && param) {
    // As Windows does, the answer needs the structure's size in cbSize.
    auto* hc = static_cast<HIGHCONTRASTA*>(param);
    if (hc->cbSize != sizeof *hc) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    // Only dwFlags is replaced; the other fields stay as the real call left them.
    hc->dwFlags = HCF_AVAILABLE | (current->highContrast ? HCF_HIGHCONTRASTON : 0);
    // The forced answer counts as success even when the real call failed.
    r = TRUE;
  }
  return r;
}
SHORT WINAPI hook_GetKeyState(int key) {
  SHORT r;
  // The high bit means down and the low bit toggled. A key in both sets gives 0x8001, which is
  // -32767 as a SHORT, so a caller's test for a negative value works as with the real function.
  if (current && current->fakeKeys)
    r = (SHORT)((current->keysDown.count(key) ? 0x8000 : 0) | (current->keysToggled.count(key) ? 1 : 0));
  else
    r = real_GetKeyState()(key);
  record("GetKeyState", {key}, r);
  return r;
}

// --- KERNEL32 ------------------------------------------------------------
REAL("kernel32.dll", DWORD, GetTickCount, ())
REAL("kernel32.dll", void, Sleep, (DWORD))
REAL("kernel32.dll", BOOL, GetVersionExA, (LPOSVERSIONINFOA))
REAL("kernel32.dll", HMODULE, LoadLibraryA, (LPCSTR))
REAL("kernel32.dll", FARPROC, GetProcAddress, (HMODULE, LPCSTR))
REAL("kernel32.dll", BOOL, FreeLibrary, (HMODULE))
REAL("kernel32.dll", UINT, GetACP, ())
REAL("kernel32.dll", BOOL, IsValidCodePage, (UINT))
REAL("kernel32.dll", int, MultiByteToWideChar, (UINT, DWORD, LPCCH, int, LPWSTR, int))
REAL("kernel32.dll", int, WideCharToMultiByte, (UINT, DWORD, LPCWCH, int, LPSTR, int, LPCCH, LPBOOL))
REAL("kernel32.dll", UINT, GetSystemDirectoryA, (LPSTR, UINT))

DWORD WINAPI hook_GetTickCount() {
  // The fake clock stands still between calls and moves only when ticks is changed, as hook_Sleep
  // does.
  DWORD r = (current && current->fakeClock) ? current->ticks : real_GetTickCount()();
  record("GetTickCount", {}, (long)r);
  return r;
}
void WINAPI hook_Sleep(DWORD ms) {
  // Logged before the wait. With the fake clock nothing waits: at ticks 1000, Sleep(50) returns at
  // once and the next GetTickCount answers 1050.
  record("Sleep", {(long)ms});
  if (current && current->fakeClock)
    current->ticks += ms;
  else
    real_Sleep()(ms);
}
BOOL WINAPI hook_GetVersionExA(LPOSVERSIONINFOA info) {
  BOOL r = real_GetVersionExA()(info);
  // A platformId of 0 keeps the real value. The structure is changed only after success, when it
  // is known to be filled.
  if (r && current && current->platformId) info->dwPlatformId = current->platformId;
  record("GetVersionExA", {info ? (long)info->dwPlatformId : 0}, r);
  return r;
}
HMODULE WINAPI hook_LoadLibraryA(LPCSTR path) {
  std::string p = path ? path : "";
  bool theme = endsWithNoCase(p, "uxtheme.dll");
  HMODULE r;
  // Pretends that the library is absent, with the error code Windows sets for a module it cannot
  // find. Other libraries still load.
  if (theme && current && current->themeLibraryMissing) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    r = nullptr;
  } else {
    r = real_LoadLibraryA()(path);
  }
  if (current) {
    // Kept whether or not the trace is on, and for failed loads as well. A null path is stored as
    // an empty string.
    current->loadLibraryPaths.push_back(p);
    if (theme && r) {
      // From now on hook_GetProcAddress and hook_FreeLibrary recognise the theme module by this
      // handle, so it must be set before the module asks for its entries.
      current->themeModule = r;
      ++current->themeLoads;
    }
  }
  Call& c = record("LoadLibraryA", {}, (long)r);
  c.text = p;
  return r;
}
BOOL WINAPI hook_FreeLibrary(HMODULE m) {
  // Counted before the real call and whatever its result. themeModule keeps its value, so each
  // further release of the same handle is counted too.
  if (isThemeModule(m)) ++current->themeReleases;
  BOOL r = real_FreeLibrary()(m);
  record("FreeLibrary", {(long)m}, r);
  return r;
}
UINT WINAPI hook_GetACP() {
  // An acp of 0 means that no code page is forced.
  UINT r = (current && current->acp) ? current->acp : real_GetACP()();
  record("GetACP", {}, (long)r);
  return r;
}
BOOL WINAPI hook_IsValidCodePage(UINT cp) {
  // Can only turn a valid code page into an invalid one; the others get the system's own answer.
  BOOL r = (current && current->invalidCodePages.count(cp)) ? FALSE : real_IsValidCodePage()(cp);
  record("IsValidCodePage", {(long)cp}, r);
  return r;
}
int WINAPI hook_MultiByteToWideChar(UINT cp, DWORD flags, LPCCH s, int n, LPWSTR out, int outN) {
  int r = real_MultiByteToWideChar()(cp, flags, s, n, out, outN);
  record("MultiByteToWideChar", {(long)cp, (long)flags, n, outN}, r);
  return r;
}
int WINAPI hook_WideCharToMultiByte(UINT cp, DWORD flags, LPCWCH s, int n, LPSTR out, int outN, LPCCH def,
                                    LPBOOL used) {
  int r = real_WideCharToMultiByte()(cp, flags, s, n, out, outN, def, used);
  // The last two parameters are logged as addresses; in the trace they tell only whether null was
  // passed.
  record("WideCharToMultiByte", {(long)cp, (long)flags, n, outN, (long)def, (long)used}, r);
  return r;
}
UINT WINAPI hook_GetSystemDirectoryA(LPSTR buf, UINT n) {
  // Returns 0, the function's failure value, and leaves the buffer untouched.
  UINT r = current && current->systemFolderUnknown ? 0 : real_GetSystemDirectoryA()(buf, n);
  record("GetSystemDirectoryA", {(long)n}, (long)r);
  return r;
}

// --- uxtheme, reached through GetProcAddress ------------------------------
typedef HANDLE(WINAPI* OpenThemeData_t)(HWND, LPCWSTR);
typedef HRESULT(WINAPI* CloseThemeData_t)(HANDLE);
typedef BOOL(WINAPI* IsThemeActive_t)();
typedef HRESULT(WINAPI* DrawThemeBackground_t)(HANDLE, HDC, int, int, const RECT*, const RECT*);
typedef HRESULT(WINAPI* DrawThemeParentBackground_t)(HWND, HDC, const RECT*);
// These pointers stay null until hook_GetProcAddress finds the real entry. It fills a pointer
// before it hands out the matching hook, so a hook obtained that way can call through it without a
// test.
OpenThemeData_t real_OpenThemeData;
CloseThemeData_t real_CloseThemeData;
IsThemeActive_t real_IsThemeActive;
DrawThemeBackground_t real_DrawThemeBackground;
DrawThemeParentBackground_t real_DrawThemeParentBackground;

HANDLE WINAPI hook_OpenThemeData(HWND w, LPCWSTR name) {
  char asked[256] = {};
  if (name) WideCharToMultiByte(CP_UTF8, 0, name, -1, asked, sizeof asked - 1, nullptr, nullptr);
  LPCWSTR opened = name;
  wchar_t substitute[256] = {};
  // A class name listed in themeClassSubstitutes is opened under its substitute. The lookup key is
  // the name in UTF-8.
  if (current && name) {
    auto it = current->themeClassSubstitutes.find(asked);
    if (it != current->themeClassSubstitutes.end()) {
      MultiByteToWideChar(CP_UTF8, 0, it->second.c_str(), -1, substitute, 255);
      opened = substitute;
    }
  }
  HANDLE r = real_OpenThemeData(w, opened);
  if (current && r) {
    // A count and not a mere mark, so that a handle value returned by two opens needs two closes.
    ++current->openThemeHandles[r];
    ++current->themeHandlesOpened;
  }
  Call& c = record("OpenThemeData", {(long)w}, (long)r);
  // Logs the name the module asked for, even when a substitute was opened.
  if (recording() && name) c.text = asked;
  return r;
}
HRESULT WINAPI hook_CloseThemeData(HANDLE h) {
  if (current) {
    auto it = current->openThemeHandles.find(h);
    if (it == current->openThemeHandles.end()) {
      violation("CloseThemeData on a handle that is not open");
    } else {
      // A handle opened twice goes from 2 to 1 and stays open; at 0 it leaves the map, and a
      // further close is a violation.
      if (--it->second == 0) current->openThemeHandles.erase(it);
      ++current->themeHandlesClosed;
    }
  }
  HRESULT r = real_CloseThemeData(h);
  record("CloseThemeData", {(long)h}, r);
  return r;
}
BOOL WINAPI hook_IsThemeActive() {
  BOOL r = (current && current->themeOff) ? FALSE : real_IsThemeActive();
  record("IsThemeActive", {}, r);
  return r;
}
HRESULT WINAPI hook_DrawThemeBackground(HANDLE h, HDC dc, int part, int state, const RECT* rc, const RECT* clip) {
  // Reported only; the real function still receives the handle.
  if (current && !current->openThemeHandles.count(h)) violation("DrawThemeBackground with a handle that is not open");
  HRESULT r = real_DrawThemeBackground(h, dc, part, state, rc, clip);
  Call& c = record("DrawThemeBackground", {(long)h, part, state}, r);
  addRect(c, rc);
  if (recording()) c.args.push_back((long)clip);
  return r;
}
HRESULT WINAPI hook_DrawThemeParentBackground(HWND w, HDC dc, const RECT* rc) {
  HRESULT r = real_DrawThemeParentBackground(w, dc, rc);
  // The second argument is 1 when a rectangle was passed and 0 for null. With 1 its four
  // coordinates follow.
  Call& c = record("DrawThemeParentBackground", {(long)w, rc ? 1L : 0L}, r);
  addRect(c, rc);
  return r;
}

// Ties an entry's name to its hook and to the address of the pointer through which that hook
// reaches the real function.
struct ThemeHook {
  const char* name;
  void* hook;
  void** real;
};
const ThemeHook themeHooks[] = {
    {"OpenThemeData", (void*)hook_OpenThemeData, (void**)&real_OpenThemeData},
    {"CloseThemeData", (void*)hook_CloseThemeData, (void**)&real_CloseThemeData},
    {"IsThemeActive", (void*)hook_IsThemeActive, (void**)&real_IsThemeActive},
    {"DrawThemeBackground", (void*)hook_DrawThemeBackground, (void**)&real_DrawThemeBackground},
    {"DrawThemeParentBackground", (void*)hook_DrawThemeParentBackground, (void**)&real_DrawThemeParentBackground},
};

FARPROC WINAPI hook_GetProcAddress(HMODULE m, LPCSTR name) {
  FARPROC r = real_GetProcAddress()(m, name);
  // GetProcAddress also accepts an ordinal, passed as a small number in place of the pointer. Its
  // high word is 0, and such a value must not be read as a string.
  bool byName = HIWORD((DWORD)(uintptr_t)name) != 0;
  if (isThemeModule(m) && byName) {
    // Makes a single entry look absent while the library itself loads. Names are compared exactly,
    // as the real lookup is case-sensitive.
    if (current->missingThemeEntries.count(name)) {
      r = nullptr;
    } else if (r) {
      // An entry the library really lacks stays null, so the module never gets a hook with nothing
      // behind it. Names outside the table keep their real address.
      for (const ThemeHook& h : themeHooks)
        if (strcmp(h.name, name) == 0) {
          *h.real = (void*)r;
          r = (FARPROC)h.hook;
        }
    }
  }
  // The logged result is what the module receives, so for a hooked theme entry it is the address
  // of the hook.
  Call& c = record("GetProcAddress", {(long)m}, (long)r);
  if (recording() && byName) c.text = name;
  return r;
}

// --- msvcrt heap ----------------------------------------------------------
typedef void*(__cdecl* malloc_t)(size_t);
typedef void*(__cdecl* calloc_t)(size_t, size_t);
typedef void*(__cdecl* realloc_t)(void*, size_t);
typedef void(__cdecl* free_t)(void*);
template <class Fn>
Fn msvcrt(const char* name) {
  return realProc<Fn>("msvcrt.dll", name);
}

// Whether a request of n bytes is one to answer with null.
bool failsNow(size_t n) {
  // failAllocations is the number of failures still to come. With it at 1,
  // allocationsBeforeFailure at 2 and no failOnlySize, two requests succeed, the third fails and
  // later ones succeed again.
  if (!current || current->failAllocations <= 0) return false;
  // Tested before the countdown, so requests of other sizes do not use it up.
  if (current->failOnlySize && n != current->failOnlySize) return false;
  if (current->allocationsBeforeFailure > 0) {
    --current->allocationsBeforeFailure;
    return false;
  }
  --current->failAllocations;
  ++current->failedAllocations;
  return true;
}

void* __cdecl hook_malloc(size_t n) {
  static malloc_t real = msvcrt<malloc_t>("malloc");
  if (current) {
    ++current->mallocCalls;
    // Sizes are noted before the failure test, so a refused request is listed as well.
    if (current->tracing) current->allocationSizes.push_back(n);
    if (failsNow(n)) return nullptr;
  }
  void* p = real(n);
  if (current && p) {
    current->liveBlocks[p] = n;
    // Repeats the two-byte pattern over the fresh block. The bound i + 1 < n keeps each copy
    // inside it: for n = 5 bytes 0 to 3 are filled and byte 4 is left alone. A pattern of 0 turns
    // the filling off.
    if (current->fillFreshBlocks)
      for (size_t i = 0; i + 1 < n; i += 2) memcpy(static_cast<char*>(p) + i, &current->fillFreshBlocks, 2);
  }
  return p;
}
// Takes no part in the forced failures or the fill pattern, and its size is not added to
// allocationSizes.
void* __cdecl hook_calloc(size_t count, size_t size) {
  static calloc_t real = msvcrt<calloc_t>("calloc");
  void* p = real(count, size);
  if (current) {
    ++current->callocCalls;
    if (p) current->liveBlocks[p] = count * size;
  }
  return p;
}
// A block realloc moves or frees leaves the account; its new place joins it.
void* __cdecl hook_realloc(void* block, size_t n) {
  static realloc_t real = msvcrt<realloc_t>("realloc");
  // A size of 0 asks to free the block, so it is never made to fail. On a forced failure the old
  // block is still valid and stays on the account.
  if (current && n > 0 && failsNow(n)) {
    ++current->reallocCalls;
    return nullptr;
  }
  void* p = real(block, n);
  if (current) {
    ++current->reallocCalls;
    // When realloc fails with n above 0 the old block lives on and must stay listed. The erase
    // comes before the insert because a block resized in place keeps its address; the other order
    // would drop it.
    if (block && (p || n == 0)) current->liveBlocks.erase(block);
    if (p) current->liveBlocks[p] = n;
  }
  return p;
}
// free(nullptr) is legal and raises the call count without touching the account.
void __cdecl hook_free(void* p) {
  static free_t real = msvcrt<free_t>("free");
  if (current) {
    ++current->freeCalls;
    if (p) current->liveBlocks.erase(p);
  }
  real(p);
}

struct Hook {
  const char* name;
  void* fn;
};
// Builds the import name and the hook's address from one word, so the two cannot disagree.
#define H(name) \
  { #name, (void*)hook_##name }
// install searches this table for each named import. A new hook takes effect only once it is
// listed here, and its signature and calling convention must match the real function.
const Hook hooks[] = {
    H(CreatePen),
    H(CreateSolidBrush),
    H(CreateRectRgn),
    H(CreateFontA),
    H(SelectObject),
    H(DeleteObject),
    H(GetStockObject),
    H(MoveToEx),
    H(LineTo),
    H(Polygon),
    H(SetPixelV),
    H(SetPixel),
    H(GetClipRgn),
    H(SelectClipRgn),
    H(GetTextMetricsA),
    H(GetTextExtentPoint32W),
    H(GetTextExtentPoint32A),
    H(SetBkMode),
    H(SetTextAlign),
    H(SetTextColor),
    H(FrameRect),
    H(FillRect),
    H(DrawFocusRect),
    H(SetRect),
    H(InflateRect),
    H(OffsetRect),
    H(GetSysColor),
    H(DrawTextW),
    H(DrawTextA),
    H(GetParent),
    H(GetClassNameA),
    H(GetWindowRect),
    H(ScreenToClient),
    H(ClientToScreen),
    H(CreatePopupMenu),
    H(AppendMenuA),
    H(AppendMenuW),
    H(TrackPopupMenu),
    H(DestroyMenu),
    H(GetKeyState),
    H(SystemParametersInfoA),
    H(GetTickCount),
    H(Sleep),
    H(GetVersionExA),
    H(LoadLibraryA),
    H(GetProcAddress),
    H(FreeLibrary),
    H(GetACP),
    H(IsValidCodePage),
    H(MultiByteToWideChar),
    H(WideCharToMultiByte),
    H(GetSystemDirectoryA),
    H(malloc),
    H(calloc),
    H(realloc),
    H(free),
};

}  // namespace

Interposer::Interposer() {}

// Puts the import slots back, so the module must still be loaded when an installed Interposer is
// destroyed.
Interposer::~Interposer() { uninstall(); }

Interposer* Interposer::active() { return current; }

void Interposer::install(HMODULE module) {
  // Makes a second install on the same object start afresh, and keeps this object from becoming
  // its own previous_.
  uninstall();
  module_ = module;
  previous_ = current;
  current = this;
  auto base = reinterpret_cast<uint8_t*>(module);
  auto dos = reinterpret_cast<IMAGE_DOS_HEADER*>(base);
  auto nt = reinterpret_cast<IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  // A module without imports gets no patches, but this Interposer is still the current one until
  // uninstall.
  if (!dir.VirtualAddress) return;
  for (auto imp = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + dir.VirtualAddress); imp->Name; ++imp) {
    // The loader overwrites the FirstThunk array with addresses, so names are read from
    // OriginalFirstThunk. An import table without that second array leaves FirstThunk as the only
    // source. Both arrays run in parallel, which is why names and slots advance together.
    auto names = reinterpret_cast<IMAGE_THUNK_DATA*>(
        base + (imp->OriginalFirstThunk ? imp->OriginalFirstThunk : imp->FirstThunk));
    auto slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + imp->FirstThunk);
    for (; names->u1.AddressOfData; ++names, ++slots) {
      // An import by ordinal has no name to compare and keeps its address.
      if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
      auto byName = reinterpret_cast<IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
      const char* fname = reinterpret_cast<const char*>(byName->Name);
      for (const Hook& h : hooks) {
        // Matched by function name alone; the DLL named in the import descriptor is not looked at.
        if (strcmp(h.name, fname) != 0) continue;
        void** slot = reinterpret_cast<void**>(&slots->u1.Function);
        DWORD old;
        // Import slots may lie in read-only pages. The access is opened for one pointer and set
        // back right after the write.
        VirtualProtect(slot, sizeof(void*), PAGE_READWRITE, &old);
        // The old address must be saved before the slot is overwritten, since uninstall has no
        // other source for it.
        patches_.push_back({slot, *slot});
        *slot = h.fn;
        VirtualProtect(slot, sizeof(void*), old, &old);
      }
    }
  }
}

void Interposer::uninstall() {
  // Does nothing when no patch is stored, so it can be called twice or without an install.
  for (const Patch& p : patches_) {
    DWORD old;
    VirtualProtect(p.slot, sizeof(void*), PAGE_READWRITE, &old);
    *p.slot = p.original;
    VirtualProtect(p.slot, sizeof(void*), old, &old);
  }
  patches_.clear();
  // Only the innermost Interposer steps current back. Uninstalling one further out leaves current
  // as it is, so nested ones must be taken down in the reverse order of their installation.
  if (module_ && current == this) current = previous_;
  module_ = nullptr;
}

// Returns copies in call order, which stay valid when the trace grows or is cleared.
std::vector<Call> Interposer::calls(const std::string& name) const {
  std::vector<Call> out;
  for (const Call& c : trace)
    if (c.name == name) out.push_back(c);
  return out;
}

size_t Interposer::count(const std::string& name) const {
  size_t n = 0;
  // The comparison adds 1 for a match and 0 otherwise.
  for (const Call& c : trace) n += c.name == name;
  return n;
}

// Keeps order and repeats: asking for MoveToEx and LineTo in a trace of MoveToEx, SetPixel,
// LineTo, LineTo gives MoveToEx, LineTo, LineTo. An empty set selects every call.
std::vector<std::string> Interposer::sequence(const std::set<std::string>& names) const {
  std::vector<std::string> out;
  for (const Call& c : trace)
    if (names.empty() || names.count(c.name)) out.push_back(c.name);
  return out;
}

}  // namespace interpose
