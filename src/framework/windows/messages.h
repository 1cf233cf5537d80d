// Window messages, styles and codes with their Windows values.
#pragma once

#include "framework/core/wintypes.h"

constexpr UINT WM_CREATE = 0x0001;
constexpr UINT WM_DESTROY = 0x0002;
constexpr UINT WM_MOVE = 0x0003;
constexpr UINT WM_SIZE = 0x0005;
constexpr UINT WM_SETFOCUS = 0x0007;
constexpr UINT WM_KILLFOCUS = 0x0008;
constexpr UINT WM_ENABLE = 0x000A;
constexpr UINT WM_SETTEXT = 0x000C;
constexpr UINT WM_PAINT = 0x000F;
constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_ERASEBKGND = 0x0014;
constexpr UINT WM_SHOWWINDOW = 0x0018;
constexpr UINT WM_CTLCOLOR = 0x0019;  // stands for the WM_CTLCOLORxxx family in message maps
constexpr UINT WM_SETCURSOR = 0x0020;
constexpr UINT WM_ICONERASEBKGND = 0x0027;
constexpr UINT WM_DRAWITEM = 0x002B;
constexpr UINT WM_SETFONT = 0x0030;
constexpr UINT WM_GETFONT = 0x0031;
constexpr UINT WM_QUERYDRAGICON = 0x0037;
constexpr UINT WM_SETICON = 0x0080;
constexpr UINT WM_NCHITTEST = 0x0084;
constexpr UINT WM_KEYDOWN = 0x0100;
constexpr UINT WM_INITDIALOG = 0x0110;
constexpr UINT WM_COMMAND = 0x0111;
constexpr UINT WM_SYSCOMMAND = 0x0112;
// Message maps see each of these as WM_CTLCOLOR with a CtlColorRequest.
constexpr UINT WM_CTLCOLORMSGBOX = 0x0132;
constexpr UINT WM_CTLCOLOREDIT = 0x0133;
constexpr UINT WM_CTLCOLORLISTBOX = 0x0134;
constexpr UINT WM_CTLCOLORBTN = 0x0135;
constexpr UINT WM_CTLCOLORDLG = 0x0136;
constexpr UINT WM_CTLCOLORSCROLLBAR = 0x0137;
constexpr UINT WM_CTLCOLORSTATIC = 0x0138;
constexpr UINT WM_MOUSEMOVE = 0x0200;
constexpr UINT WM_LBUTTONDOWN = 0x0201;
constexpr UINT WM_LBUTTONUP = 0x0202;
constexpr UINT WM_LBUTTONDBLCLK = 0x0203;
constexpr UINT WM_CAPTURECHANGED = 0x0215;
// Input routing sends these only for a window tracked through _TrackMouseEvent.
constexpr UINT WM_MOUSEHOVER = 0x02A1;
constexpr UINT WM_MOUSELEAVE = 0x02A3;
// Private message numbers start here.
constexpr UINT WM_USER = 0x0400;

// Hit-test answers.
constexpr LRESULT HTTRANSPARENT = -1;
// HTNOWHERE is the answer when no window takes the point; HTCLIENT gets mouse messages, and a
// press on HTCAPTION starts a move.
constexpr LRESULT HTNOWHERE = 0;
constexpr LRESULT HTCLIENT = 1;
constexpr LRESULT HTCAPTION = 2;

// ShowWindow commands.
constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_SHOWMINIMIZED = 2;
constexpr int SW_SHOWNOACTIVATE = 4;
constexpr int SW_SHOW = 5;
// InputIconicChanged uses SW_MINIMIZE and SW_RESTORE to follow the window system.
constexpr int SW_MINIMIZE = 6;
constexpr int SW_SHOWNA = 8;
constexpr int SW_RESTORE = 9;
// WM_SHOWWINDOW status.
constexpr UINT SW_PARENTCLOSING = 1;
// Carried in WM_SHOWWINDOW's lParam.
constexpr UINT SW_PARENTOPENING = 3;

// SetWindowPos flags.
constexpr UINT SWP_NOSIZE = 0x0001;
// Flags combine by OR; with SWP_NOSIZE the size arguments are ignored, as in the moves done by
// input routing.
constexpr UINT SWP_NOMOVE = 0x0002;
constexpr UINT SWP_NOZORDER = 0x0004;
constexpr UINT SWP_NOREDRAW = 0x0008;
constexpr UINT SWP_NOACTIVATE = 0x0010;
constexpr UINT SWP_SHOWWINDOW = 0x0040;
constexpr UINT SWP_HIDEWINDOW = 0x0080;

// Negative offsets for reading and writing style, extended style and id.
constexpr int GWL_STYLE = -16;
constexpr int GWL_EXSTYLE = -20;
constexpr int GWL_ID = -12;

// Window styles.
constexpr DWORD WS_POPUP = 0x80000000;
constexpr DWORD WS_CHILD = 0x40000000;
constexpr DWORD WS_MINIMIZE = 0x20000000;
constexpr DWORD WS_VISIBLE = 0x10000000;
// WindowChainAt skips children that have WS_DISABLED or lack WS_VISIBLE.
constexpr DWORD WS_DISABLED = 0x08000000;
constexpr DWORD WS_CAPTION = 0x00C00000;
constexpr DWORD WS_SYSMENU = 0x00080000;
constexpr DWORD WS_GROUP = 0x00020000;
constexpr DWORD WS_TABSTOP = 0x00010000;
constexpr DWORD WS_EX_TRANSPARENT = 0x00000020;
constexpr DWORD WS_EX_TOOLWINDOW = 0x00000080;
constexpr DWORD WS_EX_APPWINDOW = 0x00040000;
// Both layered-window calls refuse a window whose extended style lacks this bit.
constexpr DWORD WS_EX_LAYERED = 0x00080000;
// With DS_SETFONT a template names its own font, as in DialogTemplate's fontName and pointSize.
constexpr DWORD DS_SETFONT = 0x00000040;
constexpr DWORD DS_3DLOOK = 0x00000004;
constexpr DWORD DS_FIXEDSYS = 0x00000008;
// Button and static styles.
constexpr DWORD BS_PUSHBUTTON = 0x00000000;
constexpr DWORD BS_OWNERDRAW = 0x0000000B;
// style & BS_TYPEMASK gives the button type: 11 for BS_OWNERDRAW, 0 for BS_PUSHBUTTON.
constexpr DWORD BS_TYPEMASK = 0x0000000F;
constexpr DWORD BS_LEFT = 0x00000100;
constexpr DWORD BS_BITMAP = 0x00000080;
constexpr DWORD SS_CENTER = 0x00000001;
constexpr DWORD SS_RIGHT = 0x00000002;
constexpr DWORD SS_NOTIFY = 0x00000100;

// Button messages, notifications and owner-draw.
constexpr UINT BM_CLICK = 0x00F5;
// BN_CLICKED goes in WM_COMMAND's high wParam word with the control id in the low word, as in
// MAKEWPARAM(IDOK, BN_CLICKED).
constexpr UINT BN_CLICKED = 0;
constexpr UINT BN_DOUBLECLICKED = 5;
constexpr UINT ODT_BUTTON = 4;
// ODS_ state bits combine by OR.
constexpr UINT ODA_DRAWENTIRE = 0x0001;
constexpr UINT ODS_SELECTED = 0x0001;
constexpr UINT ODS_DISABLED = 0x0004;
constexpr UINT ODS_FOCUS = 0x0010;

// Carried in WM_SYSCOMMAND's wParam; SC_CLOSE is sent for Alt+F4 and for a window system's close
// request.
constexpr WPARAM SC_CLOSE = 0xF060;
constexpr WPARAM SC_MINIMIZE = 0xF020;
constexpr WPARAM SC_RESTORE = 0xF120;

// Virtual keys.
constexpr UINT VK_RETURN = 0x0D;
constexpr UINT VK_ESCAPE = 0x1B;
constexpr UINT VK_TAB = 0x09;
constexpr UINT VK_SPACE = 0x20;
constexpr UINT VK_F4 = 0x73;

// Mouse-message key flags.
constexpr UINT MK_LBUTTON = 0x0001;

// WM_SETICON's wParam picks which icon is set.
constexpr WPARAM ICON_SMALL = 0;
constexpr WPARAM ICON_BIG = 1;

// Indices for system metrics.
constexpr int SM_CXSCREEN = 0;
constexpr int SM_CYSCREEN = 1;
constexpr int SM_CXICON = 11;
constexpr int SM_CYICON = 12;
constexpr int SM_CXDOUBLECLK = 36;
constexpr int SM_CYDOUBLECLK = 37;

// Mouse tracking.
constexpr DWORD TME_HOVER = 0x00000001;
constexpr DWORD TME_LEAVE = 0x00000002;
// Combined with other TME_ flags, it removes those from the tracked window.
constexpr DWORD TME_CANCEL = 0x80000000;
// The hover timer turns this into 400 ms.
constexpr DWORD HOVER_DEFAULT = 0xFFFFFFFF;

// Layered windows.
constexpr DWORD LWA_COLORKEY = 0x00000001;
// SetLayeredWindowAttributes stores these as the window's layered flags.
constexpr DWORD LWA_ALPHA = 0x00000002;
// UpdateLayeredWindow reads only ULW_ALPHA among its flags.
constexpr DWORD ULW_ALPHA = 0x00000002;
constexpr BYTE AC_SRC_OVER = 0x00;
constexpr BYTE AC_SRC_ALPHA = 0x01;
