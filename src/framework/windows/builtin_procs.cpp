// Default message processing of every window and of the built-in classes:
// dialogs ("#32770"), push buttons ("Button") and static texts ("Static").
#include "framework/windows/backend.h"
#include "framework/windows/window.h"
#include "framework/windows/window_internal.h"

namespace {

// One light-grey brush is created on first use and handed out again on every call; it is kept for
// the life of the process.
HBRUSH FaceBrush() {
  static HBRUSH brush = CreateSolidBrush(RGB(240, 240, 240));
  return brush;
}

// The parent hears of a click as WM_COMMAND with the control id in the low word and BN_CLICKED in
// the high word; a button without a parent notifies nobody.
void ClickButton(HWND hWnd, WindowState* s) {
  if (HWND parent = s->parent)
    SendMessageW(parent, WM_COMMAND, MAKEWPARAM(static_cast<int>(s->id), BN_CLICKED), reinterpret_cast<LPARAM>(hWnd));
}

// An owner-drawn button is painted by its parent through WM_DRAWITEM. Any other button gets a
// one-pixel frame, a flat face and its text centred on a single line.
LRESULT PaintButton(HWND hWnd, WindowState* s) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hWnd, &ps);
  RECT client;
  GetClientRect(hWnd, &client);
  if ((s->style & BS_TYPEMASK) == BS_OWNERDRAW) {
    DRAWITEMSTRUCT dis{};
    dis.CtlType = ODT_BUTTON;
    dis.CtlID = s->id;
    dis.itemAction = ODA_DRAWENTIRE;
    // The pushed, focus and disabled states are folded into one mask; for example, a pushed,
    // focused, enabled button gets ODS_SELECTED | ODS_FOCUS.
    dis.itemState = (s->pushed ? ODS_SELECTED : 0) | (GetFocus() == hWnd ? ODS_FOCUS : 0) |
                    ((s->style & WS_DISABLED) ? ODS_DISABLED : 0);
    dis.hwndItem = hWnd;
    dis.hDC = dc;
    dis.rcItem = client;
    if (s->parent) SendMessageW(s->parent, WM_DRAWITEM, s->id, reinterpret_cast<LPARAM>(&dis));
  } else {
    // The parent is still sent WM_CTLCOLORBTN so its handler runs, but the brush it answers is not
    // used for drawing.
    HBRUSH brush = s->parent ? reinterpret_cast<HBRUSH>(SendMessageW(s->parent, WM_CTLCOLORBTN,
                                                                     reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(hWnd)))
                             : nullptr;
    (void)brush;  // a plain button draws its own face and frame
    // The frame and face brushes are made once and kept. The face is inset by one pixel on each
    // side, so the frame colour shows as a border.
    static HBRUSH frame = CreateSolidBrush(RGB(173, 173, 173));
    static HBRUSH face = CreateSolidBrush(RGB(225, 225, 225));
    FillRect(dc, &client, frame);
    RECT inner{client.left + 1, client.top + 1, client.right - 1, client.bottom - 1};
    FillRect(dc, &inner, face);
    SelectObject(dc, s->font);
    SetBkMode(dc, TRANSPARENT);
    DrawTextW(dc, s->text.c_str(), static_cast<int>(s->text.size()), &client, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  }
  EndPaint(hWnd, &ps);
  return 0;
}

// A static text asks its parent for a background brush and fills with it unless the answer is null
// or the stock NULL_BRUSH. It then draws word-wrapped text.
LRESULT PaintStatic(HWND hWnd, WindowState* s) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hWnd, &ps);
  RECT client;
  GetClientRect(hWnd, &client);
  SetTextColor(dc, RGB(0, 0, 0));
  SetBkMode(dc, OPAQUE);
  SelectObject(dc, s->font);
  HBRUSH brush = s->parent ? reinterpret_cast<HBRUSH>(SendMessageW(s->parent, WM_CTLCOLORSTATIC,
                                                                   reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(hWnd)))
                           : nullptr;
  if (brush && brush != GetStockObject(NULL_BRUSH)) FillRect(dc, &client, brush);
  // The low two style bits choose the alignment: SS_CENTER and SS_RIGHT add the matching DrawText
  // flag, and any other value stays left-aligned.
  UINT format = DT_WORDBREAK;
  if ((s->style & 0x3) == SS_CENTER) format |= DT_CENTER;
  if ((s->style & 0x3) == SS_RIGHT) format |= DT_RIGHT;
  DrawTextW(dc, s->text.c_str(), static_cast<int>(s->text.size()), &client, format);
  EndPaint(hWnd, &ps);
  return 0;
}

}  // namespace

// A handle with no state answers 0 at once. Messages not handled below also answer 0.
LRESULT BuiltInWindowProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  WindowState* s = StateOf(hWnd);
  if (!s) return 0;
  const bool button = IsButtonClass(s), stat = IsStaticClass(s), dialog = IsDialogClass(s);

  switch (message) {
    case WM_CREATE: return 0;
    case WM_NCHITTEST: {
      // A static without SS_NOTIFY is transparent to hit-testing, so the pointer reaches what lies
      // beneath it. Any other window reports HTCLIENT for a point inside its window rect.
      if (stat && !(s->style & SS_NOTIFY)) return HTTRANSPARENT;
      RECT r;
      GetWindowRect(hWnd, &r);
      POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      return PtInRect(&r, p) ? HTCLIENT : HTNOWHERE;
    }
    case WM_ERASEBKGND: {
      // Only dialogs erase their background. They send WM_CTLCOLORDLG to themselves, so a handler
      // in the dialog's own message map can choose the brush, and they return 1 to mark the erase
      // as done.
      if (!dialog) return 0;
      HDC dc = reinterpret_cast<HDC>(wParam);
      HBRUSH brush = reinterpret_cast<HBRUSH>(SendMessageW(hWnd, WM_CTLCOLORDLG, wParam, reinterpret_cast<LPARAM>(hWnd)));
      RECT client;
      GetClientRect(hWnd, &client);
      if (brush) FillRect(dc, &client, brush);
      return 1;
    }
    case WM_PAINT: {
      if (button) return PaintButton(hWnd, s);
      if (stat) return PaintStatic(hWnd, s);
      PAINTSTRUCT ps;
      BeginPaint(hWnd, &ps);
      EndPaint(hWnd, &ps);
      return 0;
    }
    // Every control-colour query that reaches here sets black text and answers the shared face
    // brush.
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORSCROLLBAR:
      SetTextColor(reinterpret_cast<HDC>(wParam), RGB(0, 0, 0));
      return reinterpret_cast<LRESULT>(FaceBrush());
    case WM_SETTEXT:
      // A null text pointer clears the text. A top-level also tells the backend so its title
      // updates, and every window reports the change to assistive technologies.
      s->text = lParam ? reinterpret_cast<const wchar_t*>(lParam) : L"";
      InvalidateRect(hWnd, nullptr, TRUE);
      if (Backend* backend = CurrentBackend()) {
        if (IsTopLevel(s)) backend->TopLevelStateChanged(hWnd);
        backend->AccessibleChanged(hWnd);
      }
      return TRUE;
    case WM_SETFONT:
      s->font = reinterpret_cast<HFONT>(wParam);
      // lParam is the redraw flag; with 0 the font is stored without a repaint.
      if (lParam) InvalidateRect(hWnd, nullptr, TRUE);
      return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(s->font);
    case WM_SETICON: {
      // Only ICON_BIG selects the big slot; any other wParam sets the small icon. The handle that
      // was replaced is returned.
      HICON previous = wParam == ICON_BIG ? s->bigIcon : s->smallIcon;
      (wParam == ICON_BIG ? s->bigIcon : s->smallIcon) = reinterpret_cast<HICON>(lParam);
      if (Backend* backend = CurrentBackend()) backend->TopLevelStateChanged(hWnd);
      return reinterpret_cast<LRESULT>(previous);
    }
    case WM_SETCURSOR: {
      // The parent decides first; otherwise the arrow.
      if (!IsTopLevel(s) && s->parent && SendMessageW(s->parent, WM_SETCURSOR, wParam, lParam)) return TRUE;
      // The arrow is set only over the client area, and FALSE is returned even then.
      if (LOWORD(static_cast<uintptr_t>(lParam)) == HTCLIENT) SetCursor(LoadCursorW(nullptr, IDC_ARROW));
      return FALSE;
    }
    case WM_CLOSE:
      // A dialog is closed as if Cancel had been chosen, so its IDCANCEL handling decides whether
      // it ends. Any other window is destroyed.
      if (dialog) {
        SendMessageW(hWnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, 0), 0);
        return 0;
      }
      DestroyWindow(hWnd);
      return 0;
    case WM_SYSCOMMAND:
      // The low four bits of a system command are masked off before comparing, as Win32 system
      // command values require.
      if ((wParam & 0xFFF0) == SC_CLOSE) SendMessageW(hWnd, WM_CLOSE, 0, 0);
      if ((wParam & 0xFFF0) == SC_MINIMIZE) ShowWindow(hWnd, SW_MINIMIZE);
      if ((wParam & 0xFFF0) == SC_RESTORE) ShowWindow(hWnd, SW_RESTORE);
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      if (button) {
        // On an owner-drawn button a double click becomes BN_DOUBLECLICKED. On other buttons it
        // acts as another press.
        if (message == WM_LBUTTONDBLCLK && (s->style & BS_TYPEMASK) == BS_OWNERDRAW) {
          if (s->parent)
            SendMessageW(s->parent, WM_COMMAND, MAKEWPARAM(static_cast<int>(s->id), BN_DOUBLECLICKED),
                         reinterpret_cast<LPARAM>(hWnd));
          return 0;
        }
        // Capture keeps moves and the release coming to the button after the pointer leaves it.
        SetCapture(hWnd);
        SetFocus(hWnd);
        // The state is looked up again because SetCapture and SetFocus send messages whose
        // handlers may destroy the window.
        if ((s = StateOf(hWnd))) {
          s->pushed = true;
          InvalidateRect(hWnd, nullptr, TRUE);
        }
      }
      return 0;
    case WM_MOUSEMOVE:
      // While the button has capture, its pushed look follows whether the pointer is inside the
      // client area. It repaints only when that changes.
      if (button && GetCapture() == hWnd) {
        RECT client;
        GetClientRect(hWnd, &client);
        bool inside = PtInRect(&client, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        if (inside != s->pushed) {
          s->pushed = inside;
          InvalidateRect(hWnd, nullptr, TRUE);
        }
      }
      return 0;
    case WM_LBUTTONUP:
      if (button && GetCapture() == hWnd) {
        // A click is reported only if the button still looked pushed at release, that is, with the
        // pointer inside. Capture is released and the state is fetched again before notifying, in
        // case the window has gone.
        bool wasPushed = s->pushed;
        s->pushed = false;
        ReleaseCapture();
        InvalidateRect(hWnd, nullptr, TRUE);
        if (wasPushed && StateOf(hWnd)) ClickButton(hWnd, StateOf(hWnd));
      }
      return 0;
    case WM_CAPTURECHANGED:
      // Losing capture any other way drops the pushed look without a click.
      if (button && s->pushed) {
        s->pushed = false;
        InvalidateRect(hWnd, nullptr, TRUE);
      }
      return 0;
    case WM_KEYDOWN:
      // Space clicks at key-down, without showing a pushed look.
      if (button && wParam == VK_SPACE) ClickButton(hWnd, s);
      return 0;
    case BM_CLICK:
      // A press and a release on the button, through its own handlers, as
      // the mouse makes them.
      if (button) {
        // The press leaves the button captured and pushed, so the release, whose point (0,0) is
        // not checked, reports a click. The release is skipped if the press destroyed the window.
        SendMessageW(hWnd, WM_LBUTTONDOWN, MK_LBUTTON, 0);
        if (StateOf(hWnd)) SendMessageW(hWnd, WM_LBUTTONUP, 0, 0);
      }
      return 0;
    case WM_QUERYDRAGICON: return 0;
    default: return 0;
  }
}
