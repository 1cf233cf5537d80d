/*
 * Keeps per-window accessibility overrides in one process-wide map keyed by HWND and lays them
 * over what the window's own state gives. Each setter makes the window's entry on first use, which
 * also registers a destroy hook to erase it, and then tells the current backend.
 * DescribeAccessible starts from the derived role and text and lets the entry's fields replace
 * them.
 */
#include "framework/windows/accessible.h"

#include <map>
#include <optional>

#include "framework/core/runtime.h"
#include "framework/windows/backend.h"
#include "framework/windows/window_internal.h"
#include "framework/windows/window_query.h"

namespace {

struct Overrides {
  AccessibleRole role = AccessibleRole::Unset;
  std::optional<std::wstring> name;
  std::wstring description;
  bool hasValue = false;
  double value = 0;
  std::wstring valueText;
};

std::map<HWND, Overrides>& OverridesByWindow() {
  // Function-local static: the map exists on first call, whatever the order of static
  // initialization.
  static std::map<HWND, Overrides> overrides;
  return overrides;
}

// The window's overrides, made on first use and dropped with the window.
Overrides* OverridesFor(HWND hWnd) {
  // A handle with no window state gets no entry, so setters on it do nothing.
  if (!StateOf(hWnd)) return nullptr;
  auto& all = OverridesByWindow();
  auto it = all.find(hWnd);
  if (it == all.end()) {
    it = all.emplace(hWnd, Overrides{}).first;
    // The hook erases by key alone, so the entry goes with the window, and a handle that comes
    // back later starts without overrides.
    AddDestroyHook(hWnd, [hWnd] { OverridesByWindow().erase(hWnd); });
  }
  return &it->second;
}

void Changed(HWND hWnd) {
  if (Backend* backend = CurrentBackend()) backend->AccessibleChanged(hWnd);
}

AccessibleRole DerivedRole(const WindowState* s) {
  // A dialog or an alert says so itself (SetAccessibleRole).
  if (IsTopLevel(s)) return AccessibleRole::Frame;
  if (IsButtonClass(s)) return AccessibleRole::PushButton;
  if (IsStaticClass(s)) return AccessibleRole::Label;
  return AccessibleRole::Panel;
}

void AddDescendants(const WindowState* s, std::vector<HWND>& out) {
  for (HWND child : s->children) {
    const WindowState* c = StateOf(child);
    // Skipping a native-widget child also skips its whole subtree; the recursion lists each parent
    // before its own children, depth first.
    if (!c || c->nativeWidget) continue;
    out.push_back(child);
    AddDescendants(c, out);
  }
}

}  // namespace

void SetAccessibleRole(HWND hWnd, AccessibleRole role) {
  if (Overrides* o = OverridesFor(hWnd)) {
    o->role = role;
    Changed(hWnd);
  }
}

void SetAccessibleName(HWND hWnd, const std::wstring& name) {
  if (Overrides* o = OverridesFor(hWnd)) {
    o->name = name;
    Changed(hWnd);
  }
}

void SetAccessibleDescription(HWND hWnd, const std::wstring& description) {
  if (Overrides* o = OverridesFor(hWnd)) {
    o->description = description;
    Changed(hWnd);
  }
}

void SetAccessibleValue(HWND hWnd, double fraction, const std::wstring& text) {
  if (Overrides* o = OverridesFor(hWnd)) {
    o->hasValue = true;
    o->value = fraction;
    o->valueText = text;
    Changed(hWnd);
  }
}

AccessibleInfo DescribeAccessible(HWND hWnd) {
  AccessibleInfo info;
  const WindowState* s = StateOf(hWnd);
  if (!s) return info;
  info.role = DerivedRole(s);
  info.name = s->text;
  // A top-level without a title of its own is part of its owner's window.
  if (IsTopLevel(s) && info.name.empty() && s->owner) info.name = GetWindowTextString(s->owner);
  auto it = OverridesByWindow().find(hWnd);
  if (it == OverridesByWindow().end()) return info;
  const Overrides& o = it->second;
  // Role and name replace the derived ones only when set, while description and value are always
  // taken from the entry.
  if (o.role != AccessibleRole::Unset) info.role = o.role;
  if (o.name) info.name = *o.name;
  info.description = o.description;
  info.hasValue = o.hasValue;
  info.value = o.value;
  info.valueText = o.valueText;
  return info;
}

std::vector<HWND> AccessibleChildren(HWND topLevel) {
  std::vector<HWND> out;
  if (const WindowState* s = StateOf(topLevel)) AddDescendants(s, out);
  return out;
}

bool AccessibleClick(HWND button) {
  const WindowState* s = StateOf(button);
  if (!s || !IsButtonClass(s) || !IsWindowEnabled(button) || !IsWindowVisible(button)) return false;
  HWND top = TopLevelOf(button);
  if (!IsWindowEnabled(top) || !TopLevelShown(top)) return false;
  return PostMessageW(button, BM_CLICK, 0, 0) != FALSE;
}
