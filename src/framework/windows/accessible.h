// What assistive technologies (screen readers) are told of the windows:
// each window's role, name, description and, for a progress bar, its
// value. Most of it follows from the window itself (a push button is named
// by its text, a top-level by its title or else its owner's); a window
// sets the rest. Backends read it through DescribeAccessible and learn of
// changes through Backend::AccessibleChanged.
#pragma once

#include <string>
#include <vector>

#include "framework/core/wintypes.h"

enum class AccessibleRole {
  Unset,  // derived from the window's class and place
  Frame,
  Dialog,
  Alert,
  PushButton,
  Label,
  ProgressBar,
  Panel,
};

struct AccessibleInfo {
  AccessibleRole role = AccessibleRole::Panel;
  std::wstring name;
  std::wstring description;
  // Progress bars: the fraction done (0..1), or below 0 while the total is
  // not known; and the value as words.
  bool hasValue = false;
  double value = 0;
  std::wstring valueText;
};

void SetAccessibleRole(HWND hWnd, AccessibleRole role);
// Takes the place of the name the window's text would give.
void SetAccessibleName(HWND hWnd, const std::wstring& name);
void SetAccessibleDescription(HWND hWnd, const std::wstring& description);
void SetAccessibleValue(HWND hWnd, double fraction, const std::wstring& text);

AccessibleInfo DescribeAccessible(HWND hWnd);
// The child windows an assistive technology sees inside a top-level, in
// the order of the keyboard's tabbing (the parent's children, first
// created first), hidden ones included. Windows that carry a native widget
// (the browser) are left out: the widget describes itself.
std::vector<HWND> AccessibleChildren(HWND topLevel);

// The "click" of an assistive technology: a push button is clicked as the
// mouse clicks it (BM_CLICK), from the message loop, so the caller is not
// held up by what the click opens. Answers false, doing nothing, where a
// mouse click would do nothing either: the button or its top-level is
// disabled or not shown.
bool AccessibleClick(HWND button);
