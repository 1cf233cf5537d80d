/*
 * Runs the shell inside the fixture and checks the main window and its panel as one unit: the size
 * taken from the background picture, the layered styles, the pixels presented, how a drag or a
 * window manager's move of either window carries the other, hit testing, and hiding or minimising.
 * Each test hands a callable to RunShell and inspects the windows through MainRect, PanelRect,
 * MainDialog and Panel. Input is driven through backend or by sending messages directly. Pixel
 * checks read cairo image surfaces as 32-bit words with alpha in the top byte.
 */
#include <cairo.h>

#include <vector>

#include "framework/windows/input.h"
#include "framework/core/resources.h"
#include "framework/windows/window_query.h"
#include "shell_fixture.h"

namespace {

// Size in pixels of the background picture; the main window is expected to take exactly this size.
constexpr int kWidth = 1334, kHeight = 725;

// Takes the row start from the stride rather than width × 4, because cairo may pad rows. The flush
// makes pending drawing visible in the data. There is no bounds check, so x and y must lie inside
// the surface.
uint32_t PixelAt(cairo_surface_t* s, int x, int y) {
  cairo_surface_flush(s);
  return reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(s) + y * cairo_image_surface_get_stride(s))[x];
}

// The background picture decoded by cairo's own PNG reader (premultiplied).
cairo_surface_t* ReferencePicture() {
  // Finds PNG resource 155 in the module and feeds its bytes to
  // cairo_image_surface_create_from_png_stream through the read callback below.
  HMODULE module = AfxGetInstanceHandle();
  HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(155), L"PNG");
  // A cursor over the locked resource bytes; offset advances each time cairo asks for a chunk.
  struct Reader {
    const unsigned char* data;
    size_t size, offset;
  } reader{static_cast<const unsigned char*>(LockResource(LoadResource(module, found))), SizeofResource(module, found), 0};
  return cairo_image_surface_create_from_png_stream(
      [](void* closure, unsigned char* out, unsigned int length) {
        auto* r = static_cast<Reader*>(closure);
        // A request running past the end fails the whole decode instead of reading beyond the
        // resource. For example, size 1000, offset 990 and length 16 give CAIRO_STATUS_READ_ERROR,
        // which the caller then sees as the surface's status.
        if (r->offset + length > r->size) return CAIRO_STATUS_READ_ERROR;
        std::copy(r->data + r->offset, r->data + r->offset + length, out);
        r->offset += length;
        return CAIRO_STATUS_SUCCESS;
      },
      &reader);
}

// A point of the main window where the picture is opaque and the panel is
// see-through.
POINT OpaqueBackgroundPoint() { return POINT{300, 400}; }

// The main window has no caption and both windows are layered, so what shows on screen is the
// per-pixel alpha of their pictures. The panel must share the main window's rectangle exactly.
TEST_F(ShellTest, MainWindowTakesThePictureSizeCentredWithThePanelExactlyOverIt) {
  RunShell([&] {
    EXPECT_EQ(MainRect(), CRect(293, 177, 293 + kWidth, 177 + kHeight));
    EXPECT_EQ(MainDialog()->GetWindowText(), CString(L"Quorin"));
    EXPECT_EQ(PanelRect(), MainRect());
    EXPECT_TRUE(Panel()->IsWindowVisible());
    EXPECT_FALSE(MainDialog()->GetStyle() & WS_CAPTION);
    EXPECT_TRUE(MainDialog()->GetExStyle() & WS_EX_LAYERED);
    EXPECT_TRUE(Panel()->GetExStyle() & WS_EX_LAYERED);
  });
}

// Samples every third pixel in each direction and compares whole words, so the presented surface
// must hold the same premultiplied values that cairo's reader produces. translucent counts sampled
// pixels whose alpha lies strictly between 0 and 255.
TEST_F(ShellTest, WindowShowsThePicturePremultiplied) {
  RunShell([&] {
    cairo_surface_t* reference = ReferencePicture();
    ASSERT_EQ(cairo_surface_status(reference), CAIRO_STATUS_SUCCESS);
    cairo_surface_t* shown = PresentedSurface(MainDialog()->m_hWnd);
    ASSERT_NE(shown, nullptr);
    ASSERT_EQ(cairo_image_surface_get_width(shown), kWidth);
    ASSERT_EQ(cairo_image_surface_get_height(shown), kHeight);
    int differing = 0, translucent = 0;
    for (int y = 0; y < kHeight; y += 3)
      for (int x = 0; x < kWidth; x += 3) {
        uint32_t a = PixelAt(shown, x, y), b = PixelAt(reference, x, y);
        if (a != b) ++differing;
        if ((a >> 24) != 0 && (a >> 24) != 0xFF) ++translucent;
      }
    EXPECT_EQ(differing, 0);
    EXPECT_GT(translucent, 0) << "the picture has soft translucent edges";
    EXPECT_EQ(PixelAt(shown, 0, 0), 0u) << "the corner is fully transparent";
    cairo_surface_destroy(reference);
  });
}

// Drags 100 left and 50 down in 6 steps from a point of opaque picture under the see-through
// panel. Both windows must end at the same corner, and m_bMainLeads must show that the main window
// led.
TEST_F(ShellTest, DraggingEitherWindowMovesBothToTheSameCorner) {
  RunShell([&] {
    POINT p = OpaqueBackgroundPoint();
    CRect start = MainRect();
    // On the see-through panel over the picture: the main window leads.
    backend->Drag(start.left + p.x, start.top + p.y, start.left + p.x - 100, start.top + p.y + 50, 6);
    EXPECT_EQ(MainRect().TopLeft(), CPoint(start.left - 100, start.top + 50));
    EXPECT_EQ(PanelRect(), MainRect());
    EXPECT_EQ(MainDialog()->m_bMainLeads, 1);

    // The panel leads: a hit test on it, then its move.
    CRect before = MainRect();
    // A WM_NCHITTEST sent to the panel is what turns the leader flag to 0. The panel's following
    // MoveWindow must then carry the main window by the same (+30, −20).
    Panel()->SendMessage(WM_NCHITTEST, 0, MAKELPARAM(before.left + 5, before.top + 5));
    EXPECT_EQ(MainDialog()->m_bMainLeads, 0);
    Panel()->MoveWindow(before.left + 30, before.top - 20, before.Width(), before.Height(), TRUE);
    EXPECT_EQ(MainRect(), CRect(before.left + 30, before.top - 20, before.right + 30, before.bottom - 20));
    EXPECT_EQ(PanelRect(), MainRect());
  });
}

// Runs twice. First the panel was last hit-tested but the main window is moved; then the reverse.
// This shows the leader follows the moved window, not the last hit test.
TEST_F(ShellTest, AWindowManagersMoveOfEitherWindowBringsTheOtherAlong) {
  RunShell([&] {
    // Whichever window the pointer was over last, the one the window
    // manager moved leads.
    for (bool mainMoved : {true, false}) {
      CRect before = MainRect();
      CWnd* lastUnderPointer = mainMoved ? static_cast<CWnd*>(Panel()) : MainDialog();
      lastUnderPointer->SendMessage(WM_NCHITTEST, 0, MAKELPARAM(before.left + 5, before.top + 5));
      HWND moved = mainMoved ? MainDialog()->m_hWnd : Panel()->m_hWnd;
      InputWindowMoved(moved, before.left + 40, before.top - 30);
      EXPECT_EQ(MainRect().TopLeft(), CPoint(before.left + 40, before.top - 30)) << mainMoved;
      EXPECT_EQ(PanelRect(), MainRect()) << mainMoved;
    }
  });
}

// A point 10 pixels inside the main window's top left counts as caption, which lets a press there
// drag the window. A point to the right of the window answers HTNOWHERE.
TEST_F(ShellTest, HitTestsOutsideTheClientPassUnchanged) {
  RunShell([&] {
    CRect r = MainRect();
    EXPECT_EQ(MainDialog()->SendMessage(WM_NCHITTEST, 0, MAKELPARAM(r.left + 10, r.top + 10)), HTCAPTION);
    EXPECT_EQ(MainDialog()->SendMessage(WM_NCHITTEST, 0, MAKELPARAM(r.right + 10, r.top + 10)), HTNOWHERE);
    // The panel answers HTNOWHERE for everything but its client area.
    EXPECT_EQ(Panel()->SendMessage(WM_NCHITTEST, 0, MAKELPARAM(r.right + 10, r.top + 10)), HTNOWHERE);
  });
}

// After UpdateLayered the extended style is unchanged. The window keeps its top-left (40, 60) but
// goes back from the 300 × 200 it was given to 1334 × 725.
TEST_F(ShellTest, UpdateLayeredKeepsStyleAndCornerAndTakesThePictureSize) {
  RunShell([&] {
    CLoginDlg* main = MainDialog();
    main->m_bMainLeads = 0;  // the panel stays where it is
    main->MoveWindow(40, 60, 300, 200, TRUE);
    DWORD exStyle = main->GetExStyle();
    main->m_background.UpdateLayered();
    EXPECT_EQ(main->GetExStyle(), exStyle);
    EXPECT_EQ(MainRect(), CRect(40, 60, 40 + kWidth, 60 + kHeight));
  });
}

// Enter and Escape after a click on the picture must not close the dialog. Hiding and showing the
// main window must hide and show the panel with it.
TEST_F(ShellTest, EnterAndEscapeLeaveTheShellOpenAndHidingCarriesThePanel) {
  RunShell([&] {
    CRect r = MainRect();
    backend->Click(r.left + 300, r.top + 400);
    backend->Key(VK_RETURN);
    backend->Key(VK_ESCAPE);
    backend->Pump();
    EXPECT_TRUE(IsWindow(MainDialog()->m_hWnd));
    MainDialog()->ShowWindow(SW_HIDE);
    EXPECT_FALSE(Panel()->IsWindowVisible());
    MainDialog()->ShowWindow(SW_SHOWNORMAL);
    EXPECT_TRUE(Panel()->IsWindowVisible());
  });
}

// Minimising the main window must hide the panel, and restoring must show it again.
TEST_F(ShellTest, MinimisedWindowPaintsItsIconCentred) {
  RunShell([&] {
    CLoginDlg* main = MainDialog();
    main->ShowWindow(SW_MINIMIZE);
    EXPECT_FALSE(Panel()->IsWindowVisible());
    backend->Pump();
    cairo_surface_t* painted = PaintedSurface(main->m_hWnd);
    ASSERT_NE(painted, nullptr);
    // Places a 32 × 32 icon centred, with the odd pixel rounded up: (1334 − 32 + 1) / 2 = 651 and
    // (725 − 32 + 1) / 2 = 347. The pixel just left of that corner must match one 40 further left,
    // while the icon's centre must differ from it.
    int cx = (kWidth - 32 + 1) / 2, cy = (kHeight - 32 + 1) / 2;
    uint32_t beside = PixelAt(painted, cx - 40, cy + 16);
    EXPECT_EQ(PixelAt(painted, cx - 1, cy + 16), beside) << "the icon starts at the computed corner";
    EXPECT_NE(PixelAt(painted, cx + 16, cy + 16), beside) << "icon pixels at the centre";
    main->ShowWindow(SW_RESTORE);
    EXPECT_TRUE(Panel()->IsWindowVisible());
  });
}

}  // namespace
