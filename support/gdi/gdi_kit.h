// Small GDI helpers the controls' drawing shares: rectangles, lines, and guards
// that undo a select and delete what the drawing created, each call in the
// order the drawing makes it by hand.
#pragma once

#include <windows.h>

#include <initializer_list>

#include "plugin/records.h"

// `r` as a Windows rectangle, made with SetRect as every drawing rectangle is.
inline RECT toRECT(const Rect& r) {
  RECT out;
  SetRect(&out, r.left, r.top, r.right, r.bottom);
  return out;
}

// Lines from the first point through the others: one MoveToEx, then a LineTo
// to each further point. LineTo leaves its end point out, so the path stops one
// pixel short of its last point, and the corners between are drawn once.
inline void openPath(HDC dc, std::initializer_list<POINT> points) {
  const POINT* p = points.begin();
  MoveToEx(dc, p->x, p->y, nullptr);
  for (++p; p != points.end(); ++p) LineTo(dc, p->x, p->y);
}

// A solid pen one pixel wide; the caller owns it.
inline HPEN solidPen(COLORREF colour) { return CreatePen(PS_SOLID, 1, colour); }

// A pen, brush or font selected into a device context for a scope. `select`
// puts another object in the same place; the end, or `restore`, selects back
// the object the context held before the first.
class SelectedObject {
 public:
  SelectedObject(HDC dc, HGDIOBJ object) : dc_(dc), kept_(SelectObject(dc, object)) {}
  ~SelectedObject() { restore(); }
  SelectedObject(const SelectedObject&) = delete;
  SelectedObject& operator=(const SelectedObject&) = delete;
  void select(HGDIOBJ object) { SelectObject(dc_, object); }
  void restore() {
    if (!dc_) return;
    SelectObject(dc_, kept_);
    dc_ = nullptr;
  }

 private:
  HDC dc_;
  HGDIOBJ kept_;
};

// A pen or brush created for a scope: selected at once, selected back and
// then deleted at the end. `select` puts another object in its place; the
// created one is still deleted once the first is back.
class OwnedSelection {
 public:
  OwnedSelection(HDC dc, HGDIOBJ created) : owned_(created), selection_(dc, created) {}
  ~OwnedSelection() {
    selection_.restore();
    DeleteObject(owned_);
  }
  OwnedSelection(const OwnedSelection&) = delete;
  OwnedSelection& operator=(const OwnedSelection&) = delete;
  void select(HGDIOBJ object) { selection_.select(object); }

 private:
  HGDIOBJ owned_;
  SelectedObject selection_;
};

// Objects a drawing creates, deleted at the end in the order they were made.
// Declared before the selects that use them, so every select is undone first.
// N is the most the drawing adds; it never adds more.
template <int N>
class CreatedObjects {
 public:
  CreatedObjects() = default;
  ~CreatedObjects() {
    for (int i = 0; i < count_; ++i) DeleteObject(objects_[i]);
  }
  CreatedObjects(const CreatedObjects&) = delete;
  CreatedObjects& operator=(const CreatedObjects&) = delete;
  template <class Handle>
  Handle add(Handle object) {
    if (count_ < N) objects_[count_++] = object;
    return object;
  }

 private:
  HGDIOBJ objects_[N] = {};
  int count_ = 0;
};

// A clip to one rectangle in device coordinates, narrowed by any clip region
// the host has set, and the host's clip given back by restore() or the end.
class RectClip {
 public:
  RectClip(HDC dc, const RECT& r) : dc_(dc), kept_(CreateRectRgn(0, 0, 0, 0)) {
    hadClip_ = GetClipRgn(dc, kept_) == 1;
    clip_ = CreateRectRgn(r.left, r.top, r.right, r.bottom);
    if (hadClip_) CombineRgn(clip_, clip_, kept_, RGN_AND);
    SelectClipRgn(dc, clip_);
  }
  ~RectClip() { restore(); }
  RectClip(const RectClip&) = delete;
  RectClip& operator=(const RectClip&) = delete;
  void restore() {
    if (!clip_) return;
    SelectClipRgn(dc_, hadClip_ ? kept_ : nullptr);
    DeleteObject(kept_);
    DeleteObject(clip_);
    clip_ = nullptr;
  }

 private:
  HDC dc_;
  HRGN kept_;
  HRGN clip_ = nullptr;
  bool hadClip_ = false;
};
