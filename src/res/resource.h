// The resource ids: one name for every dialog template, control, picture
// and icon, shared by the templates, the resource table and the code that
// loads them. The values are fixed: the art files and the templates'
// records are keyed by them.
#pragma once

// Dialog templates.
#define IDD_LOGIN_DIALOG 102   // the main window
#define IDD_LOGIN_ACTIVE 132   // the login panel
#define IDD_CONFIRM 172        // the close confirmation

// The application's group icon (window icon, minimised drawing, drag icon).
#define IDR_MAINFRAME 128

// "PNG" pictures.
#define IDB_BACKGROUND 155      // the main window's picture; its alpha shapes the window
#define IDB_CLOSE 160           // the panel's close button, a strip of four frames
#define IDB_MINIMISE 162        // the panel's minimise button, four frames
#define IDB_CONFIRM_OK 175      // the confirmation's confirm button, four frames
#define IDB_CONFIRM_CANCEL 176  // the confirmation's cancel button, four frames

// Bitmap: the confirmation's background.
#define IDB_CONFIRM_BACK 177

// Controls of the login panel.
#define IDC_BROWSER 1000            // the embedded web browser
#define IDC_BTN_CLOSE 1005          // close (asks first)
#define IDC_BTN_MIN 1006            // minimise
#define IDC_DOWNLOAD_PROGRESS 1010  // the launcher's download box, made at run time

// Controls of the confirmation.
#define IDC_CONFIRM_TITLE 1002
#define IDC_CONFIRM_TEXT 1003
#define IDC_BTN_OK 1008
#define IDC_BTN_CANCEL 1009
