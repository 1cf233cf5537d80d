/*
 * Emulates device contexts and GDI objects on cairo surfaces, with text laid out by pango. DC and
 * object handles are raw pointers to DcState and GdiObject records, and functions look them up in
 * live sets, so an unknown or deleted handle makes the call fail. A memory DC draws into its
 * selected bitmap's surface. A window DC draws into its top-level window's backing surface,
 * clipped to the window's visible rectangle and shifted to its origin. Drawing goes through paired
 * DcBeginDraw and DcEndDraw calls, and ending a window draw marks the top level for presenting.
 * Icons are decoded once per module and id and then kept.
 */
#include "framework/drawing/gdi.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>

#include "framework/windows/backend.h"
#include "framework/drawing/image_decode.h"
#include "framework/drawing/device_scale.h"
#include "framework/core/resources.h"
#include "framework/drawing/scaled_picture.h"
#include "framework/windows/window.h"
#include "framework/windows/window_internal.h"

namespace {

// One record serves all three kinds, and only the fields of its type mean anything. Brushes use
// color and nullBrush, fonts use face, pixelHeight and weight, and bitmaps use surface and blank.
// DeleteObject refuses stock records.
struct GdiObject {
  enum Type { Brush, Font, Bitmap } type;
  COLORREF color = 0;
  bool nullBrush = false;
  std::wstring face;
  int pixelHeight = 0;
  LONG weight = FW_NORMAL;
  cairo_surface_t* surface = nullptr;
  bool blank = false;  // a bitmap nothing has drawn into yet (all pixels clear)
  bool stock = false;
  // The record holds one reference to its surface and drops it here.
  ~GdiObject() {
    if (surface) cairo_surface_destroy(surface);
  }
};

// Window DCs use hwnd and memory DCs use bitmap. The font, brush, text colour and background mode
// are the DC's own selections, and deleting the DC frees none of them.
struct DcState {
  enum Kind { Window, Memory } kind;
  HWND hwnd = nullptr;
  HBITMAP bitmap = nullptr;
  HFONT font = nullptr;
  HBRUSH brush = nullptr;
  COLORREF textColor = 0;
  int bkMode = OPAQUE;
};

struct IconObject {
  cairo_surface_t* surface;
};

std::set<GdiObject*>& Objects() {
  static std::set<GdiObject*> objects;
  return objects;
}
std::set<DcState*>& Dcs() {
  static std::set<DcState*> dcs;
  return dcs;
}

// The set lookup is what checks a handle: a pointer that NewObject never made, or one already
// deleted, gives null.
GdiObject* ObjectOf(HGDIOBJ h) {
  auto* o = reinterpret_cast<GdiObject*>(h);
  return Objects().count(o) ? o : nullptr;
}
DcState* DcOf(HDC h) {
  auto* d = reinterpret_cast<DcState*>(h);
  return Dcs().count(d) ? d : nullptr;
}

// Ownership passes from the unique_ptr to the Objects set; DeleteObject is what frees the record.
HGDIOBJ NewObject(std::unique_ptr<GdiObject> o) {
  GdiObject* raw = o.release();
  Objects().insert(raw);
  return reinterpret_cast<HGDIOBJ>(raw);
}

// A DcState is freed only by DeleteDC, which ReleaseDC calls.
HDC NewDc(DcState::Kind kind, HWND hwnd) {
  auto* d = new DcState{kind};
  d->hwnd = hwnd;
  Dcs().insert(d);
  return reinterpret_cast<HDC>(d);
}

void SetSourceColor(cairo_t* cr, COLORREF c) {
  cairo_set_source_rgb(cr, GetRValue(c) / 255.0, GetGValue(c) / 255.0, GetBValue(c) / 255.0);
}

// The surface a device context reads from, with the origin of the DC in it.
cairo_surface_t* SourceOf(HDC hDC, POINT* origin) {
  // For a window DC the source is the whole top-level backing surface, and origin is the window's
  // offset within it. Reading is not clipped to the window.
  DcState* d = DcOf(hDC);
  *origin = POINT{0, 0};
  if (!d) return nullptr;
  if (d->kind == DcState::Memory) {
    GdiObject* b = ObjectOf(d->bitmap);
    return b ? b->surface : nullptr;
  }
  HWND top = TopLevelOf(d->hwnd);
  *origin = OriginInTopLevel(d->hwnd);
  return BackingSurface(top);
}

std::string FamilyFor(const std::wstring& face) {
  // Faces are matched exactly. The three listed faces map to a fallback list with CJK glyphs;
  // every other face maps to a general sans list.
  if (face == L"宋体" || face == L"SimSun" || face == L"NSimSun") return "WenQuanYi Zen Hei,Noto Sans CJK SC,Sans";
  return "DejaVu Sans,Sans";
}

// Any thread may lay text out this way: pango's default font map is the
// calling thread's own.
PangoLayout* MakeLayoutInFont(cairo_t* cr, const std::wstring& face, int pixelHeight, LONG weight,
                              const wchar_t* text, int length) {
  PangoLayout* layout = pango_cairo_create_layout(cr);
  PangoFontDescription* desc = pango_font_description_new();
  pango_font_description_set_family(desc, FamilyFor(face).c_str());
  // A height of 0 or less falls back to 12 pixels. Weight is reduced to two steps, with bold from
  // FW_BOLD upward.
  pango_font_description_set_absolute_size(desc, (pixelHeight > 0 ? pixelHeight : 12) * PANGO_SCALE);
  pango_font_description_set_weight(desc, weight >= FW_BOLD ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
  pango_layout_set_font_description(layout, desc);
  pango_font_description_free(desc);
  // A negative length means the text is null-terminated.
  std::string utf8 = NarrowText(text, static_cast<size_t>(length < 0 ? wcslen(text) : length));
  pango_layout_set_text(layout, utf8.c_str(), static_cast<int>(utf8.size()));
  return layout;
}

PangoLayout* MakeLayout(cairo_t* cr, HFONT font, const wchar_t* text, int length) {
  GdiObject* f = ObjectOf(font);
  // A null or unknown font handle lays the text out in a default 12-pixel face of normal weight.
  return f ? MakeLayoutInFont(cr, f->face, f->pixelHeight, f->weight, text, length)
           : MakeLayoutInFont(cr, L"MS Shell Dlg", 12, FW_NORMAL, text, length);
}

// Loaded icons are shared and live as long as the process; the cache is
// never destroyed, so they stay reachable to the end (also for the leak
// checker, which runs after static destructors).
std::map<std::pair<HINSTANCE, uintptr_t>, IconObject*>& IconCache() {
  static auto* cache = new std::map<std::pair<HINSTANCE, uintptr_t>, IconObject*>;
  return *cache;
}

// Device-context objects made by CDC::FromHandle, deleted when the loop is
// idle; the list owns them, so those still waiting at exit go with it.
std::vector<std::unique_ptr<CDC>>& TemporaryDcs() {
  static std::vector<std::unique_ptr<CDC>> dcs;
  return dcs;
}

HCURSOR g_cursor = nullptr;

// A bitmap's pixels may also be a picture's or what a layered window
// shows: they share one surface rather than copies of it. Before anything
// may draw into the bitmap again, the bitmap takes a copy of its own.
// False when there is no memory for the copy.
bool SurfaceOwnedAlone(GdiObject* bitmap) {
  // A reference count of 1 means only this bitmap holds the surface, so it can be drawn into as it
  // is.
  if (cairo_surface_get_reference_count(bitmap->surface) <= 1) return true;
  // The copy keeps the original's device size and scale. Other holders keep the old surface and
  // its pixels, and the original only loses this bitmap's reference.
  cairo_surface_t* copy = CreateSurfaceLike(bitmap->surface);
  if (cairo_surface_status(copy) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(copy);
    return false;
  }
  cairo_t* cr = cairo_create(copy);
  cairo_set_source_surface(cr, bitmap->surface, 0, 0);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_paint(cr);
  cairo_destroy(cr);
  cairo_surface_destroy(bitmap->surface);
  bitmap->surface = copy;
  return true;
}

}  // namespace

// ---------------------------------------------------------------------------

HDC GetDC(HWND hWnd) { return IsWindow(hWnd) ? NewDc(DcState::Window, hWnd) : nullptr; }
// A window DC here always covers what GetDC covers, so GetWindowDC behaves exactly like GetDC.
HDC GetWindowDC(HWND hWnd) { return GetDC(hWnd); }

// Returns DeleteDC's result, so releasing the same handle a second time returns 0.
int ReleaseDC(HWND, HDC hDC) { return DeleteDC(hDC); }

// A memory DC starts with a 1 × 1 stock bitmap selected, so selecting a
// bitmap in and the previous one back out always works.
HGDIOBJ DefaultDcBitmap() {
  // The bitmap is made on first use and marked stock, so DeleteObject refuses it.
  static HGDIOBJ bitmap = [] {
    auto o = std::make_unique<GdiObject>();
    o->type = GdiObject::Bitmap;
    o->stock = true;
    o->surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
    return NewObject(std::move(o));
  }();
  return bitmap;
}

HDC CreateCompatibleDC(HDC) {
  HDC dc = NewDc(DcState::Memory, nullptr);
  // Example: SelectObject(dc, bmp) returns this stock bitmap. Selecting it back detaches bmp, and
  // only then can DeleteObject free bmp.
  DcOf(dc)->bitmap = DefaultDcBitmap();
  return dc;
}

// Objects selected into the DC are left alone; only the DC record is freed.
BOOL DeleteDC(HDC hDC) {
  DcState* d = DcOf(hDC);
  if (!d) return FALSE;
  Dcs().erase(d);
  delete d;
  return TRUE;
}

HBITMAP CreateCompatibleBitmap(HDC, int width, int height) {
  // Sizes of 0 or less give null. The surface takes the display scale current at creation, and a
  // later change of scale does not touch it.
  if (width <= 0 || height <= 0) return nullptr;
  auto o = std::make_unique<GdiObject>();
  o->type = GdiObject::Bitmap;
  o->surface = CreateLogicalSurface(width, height, DisplayScale());
  if (cairo_surface_status(o->surface) != CAIRO_STATUS_SUCCESS) return nullptr;
  // blank marks the bitmap as untouched, which lets DcTakePicture share a picture's surface
  // instead of having pixels painted in.
  o->blank = true;
  return NewObject(std::move(o));
}

HGDIOBJ SelectObject(HDC hDC, HGDIOBJ object) {
  DcState* d = DcOf(hDC);
  GdiObject* o = ObjectOf(object);
  if (!d || !o) return nullptr;
  // A selection replaces only the previous selection of the same kind. The first font or brush
  // selected into a DC returns null.
  HGDIOBJ previous = nullptr;
  switch (o->type) {
    case GdiObject::Bitmap:
      previous = d->bitmap;
      d->bitmap = object;
      break;
    case GdiObject::Font:
      previous = d->font;
      d->font = object;
      break;
    case GdiObject::Brush:
      previous = d->brush;
      d->brush = object;
      break;
  }
  return previous;
}

BOOL DeleteObject(HGDIOBJ object) {
  GdiObject* o = ObjectOf(object);
  // Only bitmap selections are checked here.
  if (!o || o->stock) return FALSE;
  // A bitmap still selected into a device context stays alive there.
  for (DcState* d : Dcs())
    if (d->bitmap == object) return FALSE;
  Objects().erase(o);
  delete o;
  return TRUE;
}

HBRUSH CreateSolidBrush(COLORREF color) {
  auto o = std::make_unique<GdiObject>();
  o->type = GdiObject::Brush;
  o->color = color;
  return NewObject(std::move(o));
}

HGDIOBJ GetStockObject(int which) {
  // Stock objects are never deleted: like the icon cache, the table
  // outlives the static destructors.
  static auto& stock = *new std::map<int, HGDIOBJ>;
  auto it = stock.find(which);
  if (it != stock.end()) return it->second;
  auto o = std::make_unique<GdiObject>();
  o->stock = true;
  // NULL_BRUSH is the only stock object made. Any other index returns null, and its unused record
  // is freed with the unique_ptr.
  if (which == NULL_BRUSH) {
    o->type = GdiObject::Brush;
    o->nullBrush = true;
  } else {
    return nullptr;
  }
  HGDIOBJ h = NewObject(std::move(o));
  stock[which] = h;
  return h;
}

int GetObjectW(HGDIOBJ object, int size, void* out) {
  GdiObject* o = ObjectOf(object);
  if (!o || !out) return 0;
  // Only bitmaps are described, and only when out has room for a whole BITMAP. Width and height
  // are logical, but bmWidthBytes is the device-pixel row stride, at least 8 × bmWidth at scale 2.
  if (o->type == GdiObject::Bitmap && size >= static_cast<int>(sizeof(BITMAP))) {
    auto* bm = static_cast<BITMAP*>(out);
    *bm = BITMAP{};
    bm->bmWidth = LogicalWidth(o->surface);
    bm->bmHeight = LogicalHeight(o->surface);
    bm->bmWidthBytes = cairo_image_surface_get_stride(o->surface);
    bm->bmPlanes = 1;
    bm->bmBitsPixel = 32;
    return sizeof(BITMAP);
  }
  return 0;
}

HFONT CreateFontForFace(const wchar_t* face, int pixelHeight, LONG weight) {
  auto o = std::make_unique<GdiObject>();
  o->type = GdiObject::Font;
  o->face = face ? face : L"";
  o->pixelHeight = pixelHeight;
  o->weight = weight;
  return NewObject(std::move(o));
}

bool FontInfo(HFONT font, std::wstring* face, int* pixelHeight, LONG* weight) {
  GdiObject* o = ObjectOf(font);
  // Any output pointer may be null to skip that field. Returns false for anything that is not a
  // live font.
  if (!o || o->type != GdiObject::Font) return false;
  if (face) *face = o->face;
  if (pixelHeight) *pixelHeight = o->pixelHeight;
  if (weight) *weight = o->weight;
  return true;
}

// Each non-null result must be passed to DcEndDraw, which destroys the context and, for a window
// DC, schedules presenting.
cairo_t* DcBeginDraw(HDC hDC) {
  DcState* d = DcOf(hDC);
  if (!d) return nullptr;
  if (d->kind == DcState::Memory) {
    GdiObject* b = ObjectOf(d->bitmap);
    // Drawing into a memory DC first unshares its bitmap's surface. It also clears blank, so the
    // bitmap can no longer take over a picture's surface.
    if (!b || !SurfaceOwnedAlone(b)) return nullptr;
    b->blank = false;
    return cairo_create(b->surface);
  }
  HWND top = TopLevelOf(d->hwnd);
  cairo_surface_t* surface = BackingSurface(top);
  if (!surface) return nullptr;
  cairo_t* cr = cairo_create(surface);
  // The clip is set before the translation, so it is in top-level coordinates while later drawing
  // uses the window's own.
  RECT clip = VisibleRectInTopLevel(d->hwnd);
  cairo_rectangle(cr, clip.left, clip.top, clip.right - clip.left, clip.bottom - clip.top);
  cairo_clip(cr);
  POINT o = OriginInTopLevel(d->hwnd);
  cairo_translate(cr, o.x, o.y);
  return cr;
}

void DcEndDraw(HDC hDC, cairo_t* cr) {
  if (!cr) return;
  cairo_destroy(cr);
  DcState* d = DcOf(hDC);
  if (d && d->kind == DcState::Window) {
    MarkPresentDirty(TopLevelOf(d->hwnd));
    if (Backend* backend = CurrentBackend()) backend->Wake();
  }
}

// Unshares the surface the same way DcBeginDraw does, because the caller may draw into it.
// BitmapSurfaceToRead gives the surface for reading without a copy.
cairo_surface_t* BitmapSurface(HBITMAP bitmap) {
  GdiObject* o = ObjectOf(bitmap);
  if (!o || o->type != GdiObject::Bitmap || !SurfaceOwnedAlone(o)) return nullptr;
  o->blank = false;  // the caller may draw into it
  return o->surface;
}

cairo_surface_t* BitmapSurfaceToRead(HBITMAP bitmap) {
  GdiObject* o = ObjectOf(bitmap);
  return o && o->type == GdiObject::Bitmap ? o->surface : nullptr;
}

// A blank bitmap takes a share of the picture's surface instead of having the picture painted in.
// This is allowed only when both have the same device size, format and scale, so the pixels shown
// are the same either way. Any later drawing copies the surface first through SurfaceOwnedAlone.
bool DcTakePicture(HDC hDC, cairo_surface_t* picture) {
  DcState* d = DcOf(hDC);
  GdiObject* b = d && d->kind == DcState::Memory ? ObjectOf(d->bitmap) : nullptr;
  if (!b || b->type != GdiObject::Bitmap || !b->blank || !picture ||
      cairo_surface_get_type(picture) != CAIRO_SURFACE_TYPE_IMAGE ||
      cairo_image_surface_get_format(picture) != CAIRO_FORMAT_ARGB32 ||
      cairo_image_surface_get_width(picture) != cairo_image_surface_get_width(b->surface) ||
      cairo_image_surface_get_height(picture) != cairo_image_surface_get_height(b->surface) ||
      SurfaceScale(picture) != SurfaceScale(b->surface))
    return false;
  cairo_surface_destroy(b->surface);
  // The bitmap takes its own reference to the picture, and the caller keeps its reference.
  b->surface = cairo_surface_reference(picture);
  b->blank = false;
  return true;
}

HBITMAP DcSelectedBitmap(HDC hDC) {
  DcState* d = DcOf(hDC);
  return d ? d->bitmap : nullptr;
}

BOOL StretchBlt(HDC dst, int x, int y, int cx, int cy, HDC src, int xs, int ys, int cxs, int cys, DWORD) {
  POINT origin;
  cairo_surface_t* source = SourceOf(src, &origin);
  if (!source || cxs <= 0 || cys <= 0 || cx <= 0 || cy <= 0) return FALSE;
  // Copy the source part first: source and destination may be one surface.
  cairo_surface_t* part = CreateLogicalSurface(cxs, cys, SurfaceScale(source));
  cairo_t* pc = cairo_create(part);
  // The offset puts source pixel (origin.x + xs, origin.y + ys) at the copy's 0,0. The copy keeps
  // the source's scale, so logical coordinates carry over.
  cairo_set_source_surface(pc, source, -(origin.x + xs), -(origin.y + ys));
  cairo_set_operator(pc, CAIRO_OPERATOR_SOURCE);
  cairo_paint(pc);
  cairo_destroy(pc);
  cairo_t* cr = DcBeginDraw(dst);
  if (!cr) {
    cairo_surface_destroy(part);
    return FALSE;
  }
  cairo_rectangle(cr, x, y, cx, cy);
  cairo_clip(cr);
  cairo_translate(cr, x, y);
  // The scale maps the cxs × cys part onto cx × cy. Example: a 16 × 16 part drawn into 32 × 32 is
  // scaled by 2 each way. The raster operation is ignored, and the SOURCE operator replaces
  // destination pixels, alpha included.
  cairo_scale(cr, static_cast<double>(cx) / cxs, static_cast<double>(cy) / cys);
  cairo_set_source_surface(cr, part, 0, 0);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_paint(cr);
  DcEndDraw(dst, cr);
  cairo_surface_destroy(part);
  return TRUE;
}

BOOL BitBlt(HDC dst, int x, int y, int cx, int cy, HDC src, int x1, int y1, DWORD rop) {
  // BitBlt is a StretchBlt whose source and destination sizes are equal.
  return StretchBlt(dst, x, y, cx, cy, src, x1, y1, cx, cy, rop);
}

int FillRect(HDC hDC, const RECT* rect, HBRUSH brush) {
  GdiObject* b = ObjectOf(brush);
  // A null brush, or a handle that is not a brush, draws nothing and returns 0.
  if (!rect || !b || b->type != GdiObject::Brush || b->nullBrush) return 0;
  cairo_t* cr = DcBeginDraw(hDC);
  if (!cr) return 0;
  // SOURCE replaces pixels outright, and an RGB source has full alpha, so the filled area becomes
  // fully opaque.
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  SetSourceColor(cr, b->color);
  cairo_rectangle(cr, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top);
  cairo_fill(cr);
  DcEndDraw(hDC, cr);
  return 1;
}

int SetBkMode(HDC hDC, int mode) {
  DcState* d = DcOf(hDC);
  if (!d) return 0;
  int previous = d->bkMode;
  d->bkMode = mode;
  return previous;
}

COLORREF SetTextColor(HDC hDC, COLORREF color) {
  DcState* d = DcOf(hDC);
  if (!d) return 0;
  COLORREF previous = d->textColor;
  d->textColor = color;
  return previous;
}

SIZE TextLineSize(const std::wstring& face, int pixelHeight, LONG weight, const wchar_t* text, int length) {
  // Only the layout's pixel size is wanted, so the text is laid out against a throwaway 1 × 1
  // surface.
  cairo_surface_t* scratch = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
  cairo_t* cr = cairo_create(scratch);
  PangoLayout* layout = MakeLayoutInFont(cr, face, pixelHeight, weight, text, length);
  int width = 0, height = 0;
  pango_layout_get_pixel_size(layout, &width, &height);
  g_object_unref(layout);
  cairo_destroy(cr);
  cairo_surface_destroy(scratch);
  return SIZE{width, height};
}

int DrawTextW(HDC hDC, const wchar_t* text, int length, RECT* rect, UINT format) {
  // With this flag the text is only measured, and its size is written into rect.
  constexpr UINT kCalcRect = 0x400;
  DcState* d = DcOf(hDC);
  if (!d || !text || !rect) return 0;
  // Measuring needs no surface of the DC's own.
  cairo_surface_t* scratch = nullptr;
  // When measuring, or when the DC has no surface to draw on, the layout is made on a scratch
  // surface.
  cairo_t* cr = (format & kCalcRect) ? nullptr : DcBeginDraw(hDC);
  if (!cr) {
    scratch = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
    cr = cairo_create(scratch);
  }
  PangoLayout* layout = MakeLayout(cr, d->font, text, length);
  int width = rect->right - rect->left, height = rect->bottom - rect->top;
  // Wrapping needs a width. Without DT_WORDBREAK the layout's width stays unset, which pango
  // reports as negative.
  if ((format & DT_WORDBREAK) && !(format & DT_SINGLELINE)) {
    pango_layout_set_width(layout, width * PANGO_SCALE);
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
  }
  if (format & DT_CENTER) pango_layout_set_alignment(layout, PANGO_ALIGN_CENTER);
  if (format & DT_RIGHT) pango_layout_set_alignment(layout, PANGO_ALIGN_RIGHT);
  int tw, th;
  pango_layout_get_pixel_size(layout, &tw, &th);
  if (format & kCalcRect) {
    rect->right = rect->left + tw;
    rect->bottom = rect->top + th;
  } else {
    double x = rect->left, y = rect->top;
    // With wrapping on, pango aligns the lines within the width. Without it, alignment is done by
    // moving x. Example: a box 100 wide, text 40 wide and DT_CENTER move x by 30.
    if (pango_layout_get_width(layout) < 0) {
      if (format & DT_CENTER) x += (width - tw) / 2.0;
      if (format & DT_RIGHT) x += width - tw;
    }
    // Vertical centring applies only to single-line text.
    if ((format & DT_VCENTER) && (format & DT_SINGLELINE)) y += (height - th) / 2.0;
    cairo_rectangle(cr, rect->left, rect->top, width, height);
    cairo_clip(cr);
    SetSourceColor(cr, d->textColor);
    cairo_move_to(cr, x, y);
    pango_cairo_show_layout(cr, layout);
  }
  g_object_unref(layout);
  // A scratch context is destroyed directly. A DC context goes through DcEndDraw, so a window is
  // presented.
  if (scratch) {
    cairo_destroy(cr);
    cairo_surface_destroy(scratch);
  } else {
    DcEndDraw(hDC, cr);
  }
  // Returns the text's height in pixels as measured, whether or not it was drawn.
  return th;
}

BOOL DrawIcon(HDC hDC, int x, int y, HICON icon) {
  auto* i = reinterpret_cast<IconObject*>(icon);
  if (!i || !i->surface) return FALSE;
  cairo_t* cr = DcBeginDraw(hDC);
  if (!cr) return FALSE;
  // Icons are drawn at the fixed system icon size of 32 × 32 logical pixels, whatever their
  // surface's size. Example: a 64 × 64 logical surface is drawn at a scale of 0.5.
  int size = GetSystemMetrics(SM_CXICON);
  int w = LogicalWidth(i->surface), h = LogicalHeight(i->surface);
  cairo_translate(cr, x, y);
  cairo_scale(cr, static_cast<double>(size) / w, static_cast<double>(GetSystemMetrics(SM_CYICON)) / h);
  cairo_set_source_surface(cr, i->surface, 0, 0);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
  cairo_paint(cr);
  DcEndDraw(hDC, cr);
  return TRUE;
}

HICON CreateIconFromSurface(cairo_surface_t* surface) {
  if (!surface) return nullptr;
  return reinterpret_cast<HICON>(new IconObject{surface});
}

cairo_surface_t* IconSurface(HICON icon) {
  auto* i = reinterpret_cast<IconObject*>(icon);
  return i ? i->surface : nullptr;
}

HICON LoadIconW(HINSTANCE module, LPCWSTR name) {
  // Only integer ids are loaded, and the cache key is the module plus the id. A failed decode is
  // not cached, so it is tried again on the next call.
  if (!IS_INTRESOURCE(name)) return nullptr;
  auto key = std::make_pair(module, reinterpret_cast<uintptr_t>(name));
  auto it = IconCache().find(key);
  if (it != IconCache().end()) return reinterpret_cast<HICON>(it->second);
  cairo_surface_t* surface = DecodeResourceAtDisplayScale(module, name, RT_GROUP_ICON, DecodePngToSurface);
  if (!surface) return nullptr;
  HICON icon = CreateIconFromSurface(surface);
  IconCache()[key] = reinterpret_cast<IconObject*>(icon);
  return icon;
}

HCURSOR LoadCursorW(HINSTANCE, LPCWSTR name) {
  // System cursors only: the handle carries the cursor id.
  return IS_INTRESOURCE(name) ? reinterpret_cast<HCURSOR>(const_cast<wchar_t*>(name)) : nullptr;
}

HCURSOR SetCursor(HCURSOR cursor) {
  HCURSOR previous = g_cursor;
  g_cursor = cursor;
  if (Backend* backend = CurrentBackend()) backend->SetCursorShape(nullptr, reinterpret_cast<uintptr_t>(cursor));
  return previous;
}

HBITMAP LoadBitmapW(HINSTANCE module, LPCWSTR name) {
  // Unlike icons, each call decodes afresh and returns a new bitmap object.
  cairo_surface_t* surface = DecodeResourceAtDisplayScale(module, name, RT_BITMAP, DecodeBmpToSurface);
  if (!surface) return nullptr;
  auto o = std::make_unique<GdiObject>();
  o->type = GdiObject::Bitmap;
  o->surface = surface;
  return NewObject(std::move(o));
}

int GetSystemMetrics(int index) {
  // The icon size and the double-click area are fixed. The screen size comes from the backend and
  // is 0 without one.
  switch (index) {
    case SM_CXSCREEN: return CurrentBackend() ? CurrentBackend()->ScreenSize().cx : 0;
    case SM_CYSCREEN: return CurrentBackend() ? CurrentBackend()->ScreenSize().cy : 0;
    case SM_CXICON:
    case SM_CYICON: return 32;
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK: return 4;
    default: return 0;
  }
}

// ---------------------------------------------------------------------------

BOOL CFont::CreatePointFont(int pointSizeTenths, const wchar_t* face, CDC*) {
  // Converts tenths of a point to pixels at 96 per inch, rounded to nearest. Example: 90 (9 pt)
  // gives (8640 + 360) / 720 = 12.
  int pixels = (pointSizeTenths * 96 + 360) / 720;
  return Attach(CreateFontForFace(face, pixels, FW_NORMAL));
}

CDC::~CDC() {}

CDC* CDC::FromHandle(HDC hDC) {
  if (!hDC) return nullptr;
  // The wrapper lives in TemporaryDcs until ReleaseTemporaryDCs runs. The message loop calls that
  // at its idle point, and PumpPendingWork calls it at its end, so the returned pointer must not
  // be kept past either.
  auto dc = std::make_unique<CDC>();
  dc->m_hDC = hDC;
  dc->m_temporary = true;
  TemporaryDcs().push_back(std::move(dc));
  return TemporaryDcs().back().get();
}

void ReleaseTemporaryDCs() { TemporaryDcs().clear(); }

CGdiObject* CDC::SelectObject(CGdiObject* object) {
  if (!object) return nullptr;
  ::SelectObject(m_hDC, object->m_hObject);
  return nullptr;
}

// A brush is created and deleted around each fill.
void CDC::FillSolidRect(LPCRECT rect, COLORREF color) {
  HBRUSH brush = CreateSolidBrush(color);
  ::FillRect(m_hDC, rect, brush);
  ::DeleteObject(brush);
}

HDC BeginPaint(HWND hWnd, PAINTSTRUCT* ps) {
  WindowState* s = StateOf(hWnd);
  if (!s || !ps) return nullptr;
  HDC dc = GetDC(hWnd);
  ps->hdc = dc;
  ps->fErase = s->needsErase ? TRUE : FALSE;
  // rcPaint is always the whole client rectangle.
  GetClientRect(hWnd, &ps->rcPaint);
  bool erase = s->needsErase;
  // The flags are cleared before WM_ERASEBKGND is sent, so an erase request raised during that
  // message waits for the next paint. fErase ends TRUE only when the handler returns 0.
  s->needsPaint = false;
  s->needsErase = false;
  if (erase) ps->fErase = SendMessageW(hWnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0) ? FALSE : TRUE;
  return dc;
}

BOOL EndPaint(HWND hWnd, const PAINTSTRUCT* ps) {
  if (!ps) return FALSE;
  // Frees the DC that BeginPaint made.
  ReleaseDC(hWnd, ps->hdc);
  return TRUE;
}

// A null wnd gives a null HWND, and BeginPaint then returns null, which is what gets attached.
CPaintDC::CPaintDC(CWnd* wnd) : m_hWnd(wnd ? wnd->m_hWnd : nullptr) { Attach(BeginPaint(m_hWnd, &m_ps)); }

// EndPaint releases the DC first, and Detach then drops the handle from the wrapper.
CPaintDC::~CPaintDC() {
  EndPaint(m_hWnd, &m_ps);
  Detach();
}
