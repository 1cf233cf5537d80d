// Message-map rows for the classes derived from CWnd.
#pragma once

#include "framework/windows/cwnd.h"

// Message-map rows. Each row unpacks the parameters the way the handler
// of that message expects them.
#define ON_MESSAGE(message, memberFxn)                                                              \
  {message, 0, 0, [](CWnd* w, WPARAM wp, LPARAM lp) -> LRESULT {                                    \
     return static_cast<ThisClass*>(w)->memberFxn(wp, lp);                                          \
   }},
// Each row's lambda casts the CWnd to ThisClass, which the enclosing map must define as its own
// class. The row's fields are the message, a notification code and a control id, which picks out
// one control's command.
#define ON_COMMAND(id, memberFxn)                                                                   \
  {WM_COMMAND, 0, static_cast<UINT>(id), [](CWnd* w, WPARAM, LPARAM) -> LRESULT {                    \
     static_cast<ThisClass*>(w)->memberFxn();                                                       \
     return 0;                                                                                      \
   }},
// BN_CLICKED is 0, so this row has the same message, code and id as an ON_COMMAND row.
#define ON_BN_CLICKED(id, memberFxn)                                                                \
  {WM_COMMAND, BN_CLICKED, static_cast<UINT>(id), [](CWnd* w, WPARAM, LPARAM) -> LRESULT {            \
     static_cast<ThisClass*>(w)->memberFxn();                                                       \
     return 0;                                                                                      \
   }},
#define ON_WM_PAINT()                                                                               \
  {WM_PAINT, 0, 0, [](CWnd* w, WPARAM, LPARAM) -> LRESULT {                                         \
     static_cast<ThisClass*>(w)->OnPaint();                                                         \
     return 0;                                                                                      \
   }},
// The handle the handler returns is passed back as the LRESULT.
#define ON_WM_QUERYDRAGICON()                                                                       \
  {WM_QUERYDRAGICON, 0, 0, [](CWnd* w, WPARAM, LPARAM) -> LRESULT {                                 \
     return reinterpret_cast<LRESULT>(static_cast<ThisClass*>(w)->OnQueryDragIcon());               \
   }},
// lParam points to the creation parameters; OnCreate's result is passed back to the sender.
#define ON_WM_CREATE()                                                                              \
  {WM_CREATE, 0, 0, [](CWnd* w, WPARAM, LPARAM lp) -> LRESULT {                                     \
     return static_cast<ThisClass*>(w)->OnCreate(reinterpret_cast<LPCREATESTRUCT>(lp));             \
   }},
// lParam holds screen coordinates, as HitTarget in input.cpp sends them; the handler's hit code,
// such as HTCLIENT, HTCAPTION or HTTRANSPARENT, is returned.
#define ON_WM_NCHITTEST()                                                                           \
  {WM_NCHITTEST, 0, 0, [](CWnd* w, WPARAM, LPARAM lp) -> LRESULT {                                  \
     return static_cast<ThisClass*>(w)->OnNcHitTest(CPoint(lp));                                    \
   }},
// GET_X_LPARAM and GET_Y_LPARAM sign-extend, so positions left of or above the origin stay
// negative.
#define ON_WM_MOVE()                                                                                \
  {WM_MOVE, 0, 0, [](CWnd* w, WPARAM, LPARAM lp) -> LRESULT {                                       \
     static_cast<ThisClass*>(w)->OnMove(GET_X_LPARAM(lp), GET_Y_LPARAM(lp));                        \
     return 0;                                                                                      \
   }},
// wParam is the shown flag, lParam the status such as SW_PARENTCLOSING.
#define ON_WM_SHOWWINDOW()                                                                          \
  {WM_SHOWWINDOW, 0, 0, [](CWnd* w, WPARAM wp, LPARAM lp) -> LRESULT {                              \
     static_cast<ThisClass*>(w)->OnShowWindow(static_cast<BOOL>(wp), static_cast<UINT>(lp));        \
     return 0;                                                                                      \
   }},
#define ON_WM_CLOSE()                                                                               \
  {WM_CLOSE, 0, 0, [](CWnd* w, WPARAM, LPARAM) -> LRESULT {                                         \
     static_cast<ThisClass*>(w)->OnClose();                                                         \
     return 0;                                                                                      \
   }},
// lParam points to a CtlColorRequest; wParam is not read. The DC and control are wrapped by
// FromHandle, and OnCtlColor's result goes back as the LRESULT.
#define ON_WM_CTLCOLOR()                                                                            \
  {WM_CTLCOLOR, 0, 0, [](CWnd* w, WPARAM wp, LPARAM lp) -> LRESULT {                                \
     auto* req = reinterpret_cast<CtlColorRequest*>(lp);                                            \
     (void)wp;                                                                                      \
     return reinterpret_cast<LRESULT>(static_cast<ThisClass*>(w)->OnCtlColor(                       \
         CDC::FromHandle(req->hdc), CWnd::FromHandle(req->hwnd), req->kind));                       \
   }},
// wParam carries key flags such as MK_LBUTTON, lParam the point in client coordinates.
#define ON_WM_MOUSEMOVE()                                                                           \
  {WM_MOUSEMOVE, 0, 0, [](CWnd* w, WPARAM wp, LPARAM lp) -> LRESULT {                               \
     static_cast<ThisClass*>(w)->OnMouseMove(static_cast<UINT>(wp), CPoint(lp));                    \
     return 0;                                                                                      \
   }},
// Input routing sends this only to a window that asked for TME_LEAVE.
#define ON_WM_MOUSELEAVE()                                                                          \
  {WM_MOUSELEAVE, 0, 0, [](CWnd* w, WPARAM, LPARAM) -> LRESULT {                                    \
     static_cast<ThisClass*>(w)->OnMouseLeave();                                                    \
     return 0;                                                                                      \
   }},
// In input.cpp's routing a captured window's presses, and every plain press, come with MK_LBUTTON.
#define ON_WM_LBUTTONDOWN()                                                                         \
  {WM_LBUTTONDOWN, 0, 0, [](CWnd* w, WPARAM wp, LPARAM lp) -> LRESULT {                             \
     static_cast<ThisClass*>(w)->OnLButtonDown(static_cast<UINT>(wp), CPoint(lp));                  \
     return 0;                                                                                      \
   }},
// wParam carries key flags, lParam the client point.
#define ON_WM_LBUTTONUP()                                                                           \
  {WM_LBUTTONUP, 0, 0, [](CWnd* w, WPARAM wp, LPARAM lp) -> LRESULT {                               \
     static_cast<ThisClass*>(w)->OnLButtonUp(static_cast<UINT>(wp), CPoint(lp));                    \
     return 0;                                                                                      \
   }},
// wParam is the window that was hit-tested; the low word of lParam is its hit code and the high
// word the mouse message that led to it. The handler's result is returned.
#define ON_WM_SETCURSOR()                                                                           \
  {WM_SETCURSOR, 0, 0, [](CWnd* w, WPARAM wp, LPARAM lp) -> LRESULT {                               \
     return static_cast<ThisClass*>(w)->OnSetCursor(CWnd::FromHandle(reinterpret_cast<HWND>(wp)),    \
                                                    LOWORD(static_cast<uintptr_t>(lp)),             \
                                                    HIWORD(static_cast<uintptr_t>(lp)));            \
   }},
// wParam is the device context to erase with; OnEraseBkgnd's result is returned to the sender.
#define ON_WM_ERASEBKGND()                                                                          \
  {WM_ERASEBKGND, 0, 0, [](CWnd* w, WPARAM wp, LPARAM) -> LRESULT {                                 \
     return static_cast<ThisClass*>(w)->OnEraseBkgnd(CDC::FromHandle(reinterpret_cast<HDC>(wp)));    \
   }},

// WM_CTLCOLORxxx carry the device context and the control; the message map
// sees them as one WM_CTLCOLOR row with the kind (CTLCOLOR_xxx).
struct CtlColorRequest {
  // Handed to OnCtlColor wrapped as a CDC.
  HDC hdc;
  // The control being coloured, handed over as a CWnd.
  HWND hwnd;
  UINT kind;
};
