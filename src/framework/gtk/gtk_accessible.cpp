// The gtk backend's ATK objects. Each native window is a GtkWindow
// subclass whose accessible, besides what GTK puts there (the browser's
// view), lists an object for each control of the group's host: push
// buttons with a "click" action, texts, and progress bars with their
// value; and one for each other window of its group (the panel, the
// confirmation), with that window's role and controls. They read the model
// whenever asked, and announce what changed when told.
#include "framework/gtk/gtk_accessible.h"

#include <gtk/gtk-a11y.h>

#include <algorithm>
#include <string>
#include <vector>

#include "framework/core/text.h"
#include "framework/gtk/gtk_backend.h"
#include "framework/gtk/gtk_toplevel.h"
#include "framework/windows/accessible.h"
#include "framework/windows/window.h"
#include "framework/windows/window_group.h"
#include "framework/windows/window_query.h"

namespace {

// Unset, Panel and any value not named here all map to ATK_ROLE_PANEL.
AtkRole AtkRoleOf(AccessibleRole role) {
  switch (role) {
    case AccessibleRole::Frame: return ATK_ROLE_FRAME;
    case AccessibleRole::Dialog: return ATK_ROLE_DIALOG;
    case AccessibleRole::Alert: return ATK_ROLE_ALERT;
    case AccessibleRole::PushButton: return ATK_ROLE_PUSH_BUTTON;
    case AccessibleRole::Label: return ATK_ROLE_LABEL;
    case AccessibleRole::ProgressBar: return ATK_ROLE_PROGRESS_BAR;
    case AccessibleRole::Unset:
    case AccessibleRole::Panel: break;
  }
  return ATK_ROLE_PANEL;
}

// Sets the object's name and description when they differ (ATK announces
// each setting).
void SetTexts(AtkObject* object, const AccessibleInfo& info) {
  // Comparing first avoids a setting, and so an announcement, on each update that changes nothing;
  // g_strcmp0 orders null before "", so an empty name is still set once.
  std::string name = NarrowText(info.name), description = NarrowText(info.description);
  if (g_strcmp0(atk_object_get_name(object), name.c_str()) != 0) atk_object_set_name(object, name.c_str());
  if (g_strcmp0(atk_object_get_description(object), description.c_str()) != 0)
    atk_object_set_description(object, description.c_str());
}

}  // namespace

// ---------------------------------------------------------------------------
// Controls: a base object with a place on the screen, and push buttons and
// progress bars made of it.

struct QuorinControl {
  // Must stay first: the GObject casts rely on the instance beginning with its parent.
  AtkObject parent;
  HWND hwnd;  // null once the window is gone
  // The native window whose accessible lists this object; extents are measured from its corner,
  // and it must be shown for the control to count as showing.
  HWND topLevel;
  AccessibleRole role;
  // What was last announced.
  bool showing;
  bool enabled;
  double value;
  // A heap string, made in init and deleted in finalize: GObject instance memory is zero-filled
  // and no C++ constructor runs, so a std::string member would never be constructed.
  std::string* valueText;
};
struct QuorinControlClass {
  AtkObjectClass parent_class;
};

static void quorin_control_component_init(AtkComponentIface* iface);
// The interface init is declared above because this macro refers to it.
G_DEFINE_TYPE_WITH_CODE(QuorinControl, quorin_control, ATK_TYPE_OBJECT,
                        G_IMPLEMENT_INTERFACE(ATK_TYPE_COMPONENT, quorin_control_component_init))

struct QuorinButton {
  QuorinControl parent;
};
struct QuorinButtonClass {
  QuorinControlClass parent_class;
};
static void quorin_button_action_init(AtkActionIface* iface);
G_DEFINE_TYPE_WITH_CODE(QuorinButton, quorin_button, quorin_control_get_type(),
                        G_IMPLEMENT_INTERFACE(ATK_TYPE_ACTION, quorin_button_action_init))

struct QuorinProgress {
  QuorinControl parent;
};
struct QuorinProgressClass {
  QuorinControlClass parent_class;
};
static void quorin_progress_value_init(AtkValueIface* iface);
G_DEFINE_TYPE_WITH_CODE(QuorinProgress, quorin_progress, quorin_control_get_type(),
                        G_IMPLEMENT_INTERFACE(ATK_TYPE_VALUE, quorin_progress_value_init))

// A window of a group drawn in its host's native window: a control that
// holds the window's own controls.
struct ControlList {
  std::vector<AtkObject*> objects;  // owned references
  bool listed = false;              // objects has been filled
};
struct QuorinPane {
  QuorinControl parent;
  // Heap-allocated for the same reason as valueText: the vector inside must be constructed.
  ControlList* list;
};
struct QuorinPaneClass {
  QuorinControlClass parent_class;
};
// Panes add no interface; their children come from overriding get_n_children and ref_child.
G_DEFINE_TYPE(QuorinPane, quorin_pane, quorin_control_get_type())

namespace {

QuorinControl* AsControl(gpointer object) {
  return G_TYPE_CHECK_INSTANCE_CAST(object, quorin_control_get_type(), QuorinControl);
}

QuorinPane* AsPane(gpointer object) {
  // Null for anything but a pane, so callers use it as a type test.
  return G_TYPE_CHECK_INSTANCE_TYPE(object, quorin_pane_get_type())
             ? G_TYPE_CHECK_INSTANCE_CAST(object, quorin_pane_get_type(), QuorinPane)
             : nullptr;
}

bool ControlShowing(const QuorinControl* c) {
  // For a window of the group listed under its host, TopLevelOf(hwnd) is that window itself and
  // topLevel is the host, so both must be shown.
  return IsWindow(c->hwnd) && IsWindowVisible(c->hwnd) && TopLevelShown(TopLevelOf(c->hwnd)) &&
         TopLevelShown(c->topLevel);
}

// Percent done, as progress bars are read; 0 while the total is unknown.
double Percent(double fraction) { return fraction < 0 ? 0 : std::min(1.0, fraction) * 100; }

AtkObject* NewControl(HWND hwnd, HWND topLevel, AtkObject* parent) {
  AccessibleInfo info = DescribeAccessible(hwnd);
  // A window that is its own top-level is another window of the group and becomes a pane holding
  // its controls; otherwise the role picks button, progress bar or plain control.
  GType type = TopLevelOf(hwnd) == hwnd                    ? quorin_pane_get_type()
               : info.role == AccessibleRole::PushButton    ? quorin_button_get_type()
               : info.role == AccessibleRole::ProgressBar ? quorin_progress_get_type()
                                                          : quorin_control_get_type();
  auto* object = ATK_OBJECT(g_object_new(type, nullptr));
  QuorinControl* c = AsControl(object);
  c->hwnd = hwnd;
  c->topLevel = topLevel;
  c->role = info.role;
  // The state at creation counts as announced, so UpdateControl reports only changes from here on.
  c->showing = ControlShowing(c);
  c->enabled = IsWindowEnabled(hwnd) != FALSE;
  c->value = info.value;
  *c->valueText = NarrowText(info.valueText);
  atk_object_set_role(object, AtkRoleOf(info.role));
  // The parent is set so get_index_in_parent and ATK's tree walks find the list holding the
  // object.
  atk_object_set_parent(object, parent);
  SetTexts(object, info);
  return object;
}

// Declared ahead because UpdateControl and ListPaneOnce call it before its definition.
void ListControls(AtkObject* self, HWND hwnd, HWND topLevel, ControlList* list, gint base, bool announce);

// Announces what changed of the control since it was last looked at.
void UpdateControl(AtkObject* object) {
  QuorinControl* c = AsControl(object);
  AccessibleInfo info = DescribeAccessible(c->hwnd);
  SetTexts(object, info);
  const bool showing = ControlShowing(c), enabled = IsWindowEnabled(c->hwnd) != FALSE;
  // Each change is compared with the stored flag, stored, then announced, so repeated updates with
  // nothing new stay silent.
  if (showing != c->showing) {
    c->showing = showing;
    atk_object_notify_state_change(object, ATK_STATE_VISIBLE, showing);
    atk_object_notify_state_change(object, ATK_STATE_SHOWING, showing);
  }
  if (enabled != c->enabled) {
    c->enabled = enabled;
    atk_object_notify_state_change(object, ATK_STATE_ENABLED, enabled);
    atk_object_notify_state_change(object, ATK_STATE_SENSITIVE, enabled);
  }
  std::string valueText = NarrowText(info.valueText);
  // Only controls reporting a value announce it, and a change in its text alone is enough.
  if (info.hasValue && (info.value != c->value || valueText != *c->valueText)) {
    c->value = info.value;
    *c->valueText = valueText;
    g_object_notify(G_OBJECT(object), "accessible-value");
  }
  if (QuorinPane* pane = AsPane(object)) {
    // A pane nobody has asked for children has nothing seen to announce, so its list is left
    // unmade. Base is 0 because a pane's children are only its list.
    if (!pane->list->listed || !IsWindow(c->hwnd)) return;
    ListControls(object, c->hwnd, c->topLevel, pane->list, 0, true);
    // Recurses through kept and new children alike, so nested panes are brought up to date too.
    for (AtkObject* o : pane->list->objects) UpdateControl(o);
  }
}

// ForgetList and ForgetControl call each other.
void ForgetControl(AtkObject* object);

void ForgetList(ControlList* list) {
  for (AtkObject* o : list->objects) {
    ForgetControl(o);
    // Each object is marked defunct before the list's reference goes, so a tool still holding one
    // sees it dead.
    g_object_unref(o);
  }
  list->objects.clear();
}

void ForgetControl(AtkObject* object) {
  // Clearing hwnd first makes later queries on the object answer as for a gone window; a pane
  // forgets its own children too.
  AsControl(object)->hwnd = nullptr;
  if (QuorinPane* pane = AsPane(object)) ForgetList(pane->list);
  atk_object_notify_state_change(object, ATK_STATE_DEFUNCT, TRUE);
}

}  // namespace

static void quorin_control_init(QuorinControl* c) { c->valueText = new std::string; }

static void quorin_control_finalize(GObject* object) {
  delete AsControl(object)->valueText;
  // Chained last: the parent's finalize ends with the instance freed.
  G_OBJECT_CLASS(quorin_control_parent_class)->finalize(object);
}

static AtkStateSet* quorin_control_ref_state_set(AtkObject* object) {
  AtkStateSet* set = ATK_OBJECT_CLASS(quorin_control_parent_class)->ref_state_set(object);
  QuorinControl* c = AsControl(object);
  // A gone window adds DEFUNCT and nothing else to the base set.
  if (!IsWindow(c->hwnd)) {
    atk_state_set_add_state(set, ATK_STATE_DEFUNCT);
    return set;
  }
  if (IsWindowEnabled(c->hwnd)) {
    atk_state_set_add_state(set, ATK_STATE_ENABLED);
    atk_state_set_add_state(set, ATK_STATE_SENSITIVE);
  }
  if (IsWindowVisible(c->hwnd)) atk_state_set_add_state(set, ATK_STATE_VISIBLE);
  if (ControlShowing(c)) atk_state_set_add_state(set, ATK_STATE_SHOWING);
  // FOCUSABLE comes from the WS_TABSTOP style bit alone.
  if (GetWindowLongW(c->hwnd, GWL_STYLE) & WS_TABSTOP) atk_state_set_add_state(set, ATK_STATE_FOCUSABLE);
  if (GetFocus() == c->hwnd) atk_state_set_add_state(set, ATK_STATE_FOCUSED);
  AccessibleInfo info = DescribeAccessible(c->hwnd);
  // A negative value marks an unknown total, which Percent reads as 0; here it becomes
  // INDETERMINATE.
  if (info.hasValue && info.value < 0) atk_state_set_add_state(set, ATK_STATE_INDETERMINATE);
  return set;
}

static gint quorin_control_get_index_in_parent(AtkObject* object) {
  AtkObject* parent = atk_object_get_parent(object);
  if (!parent) return -1;
  const gint n = atk_object_get_n_accessible_children(parent);
  // The object keeps no index, so it finds itself by scanning the parent's children; each child is
  // released at once and only its pointer compared. -1 when the parent no longer lists it.
  for (gint i = 0; i < n; ++i) {
    AtkObject* child = atk_object_ref_accessible_child(parent, i);
    if (child) g_object_unref(child);
    if (child == object) return i;
  }
  return -1;
}

static void quorin_control_class_init(QuorinControlClass* klass) {
  G_OBJECT_CLASS(klass)->finalize = quorin_control_finalize;
  AtkObjectClass* atk = ATK_OBJECT_CLASS(klass);
  atk->ref_state_set = quorin_control_ref_state_set;
  atk->get_index_in_parent = quorin_control_get_index_in_parent;
}

static void quorin_control_get_extents(AtkComponent* component, gint* x, gint* y, gint* width, gint* height,
                                       AtkCoordType coordType) {
  QuorinControl* c = AsControl(component);
  RECT r{}, top{};
  if (!GetWindowRect(c->hwnd, &r)) {
    *x = *y = *width = *height = -1;
    return;
  }
  // Window and parent coordinates are both the top-level's: the control's
  // accessible parent is the window.
  if (coordType == ATK_XY_SCREEN || !GetWindowRect(c->topLevel, &top)) top = RECT{0, 0, 0, 0};
  *x = r.left - top.left;
  *y = r.top - top.top;
  *width = r.right - r.left;
  *height = r.bottom - r.top;
}

static void quorin_control_component_init(AtkComponentIface* iface) { iface->get_extents = quorin_control_get_extents; }

static void quorin_button_init(QuorinButton*) {}
static void quorin_button_class_init(QuorinButtonClass*) {}

static gint quorin_button_get_n_actions(AtkAction*) { return 1; }

// Index 0 is the only action; any other index has no name or description.
static const gchar* quorin_button_get_action_name(AtkAction*, gint i) { return i == 0 ? "click" : nullptr; }

static const gchar* quorin_button_get_action_description(AtkAction*, gint i) {
  return i == 0 ? "Clicks the button" : nullptr;
}

static gboolean quorin_button_do_action(AtkAction* action, gint i) {
  // The click goes to the model through AccessibleClick, whose answer becomes the result.
  return i == 0 && AccessibleClick(AsControl(action)->hwnd);
}

static void quorin_button_action_init(AtkActionIface* iface) {
  iface->get_n_actions = quorin_button_get_n_actions;
  iface->get_name = quorin_button_get_action_name;
  iface->get_description = quorin_button_get_action_description;
  iface->do_action = quorin_button_do_action;
}

static void quorin_progress_init(QuorinProgress*) {}
static void quorin_progress_class_init(QuorinProgressClass*) {}

static void quorin_progress_get_current_value(AtkValue* value, GValue* out) {
  g_value_init(out, G_TYPE_DOUBLE);
  // Read afresh from the model on each call, as percent: fraction 0.25 gives 25, 1.7 is clamped to
  // 100, and -1 gives 0.
  g_value_set_double(out, Percent(DescribeAccessible(AsControl(value)->hwnd).value));
}

static void quorin_progress_get_minimum_value(AtkValue*, GValue* out) {
  g_value_init(out, G_TYPE_DOUBLE);
  g_value_set_double(out, 0);
}

static void quorin_progress_get_maximum_value(AtkValue*, GValue* out) {
  g_value_init(out, G_TYPE_DOUBLE);
  g_value_set_double(out, 100);
}

static void quorin_progress_get_value_and_text(AtkValue* value, gdouble* current, gchar** text) {
  AccessibleInfo info = DescribeAccessible(AsControl(value)->hwnd);
  if (current) *current = Percent(info.value);
  // The text is a g_strdup copy that the caller frees.
  if (text) *text = g_strdup(NarrowText(info.valueText).c_str());
}

// A fixed range of 0 to 100 with no description; the caller owns it.
static AtkRange* quorin_progress_get_range(AtkValue*) { return atk_range_new(0, 100, nullptr); }

static void quorin_progress_value_init(AtkValueIface* iface) {
  iface->get_current_value = quorin_progress_get_current_value;
  iface->get_minimum_value = quorin_progress_get_minimum_value;
  iface->get_maximum_value = quorin_progress_get_maximum_value;
  iface->get_value_and_text = quorin_progress_get_value_and_text;
  iface->get_range = quorin_progress_get_range;
}

static void quorin_pane_init(QuorinPane* pane) { pane->list = new ControlList; }

static void quorin_pane_finalize(GObject* object) {
  QuorinPane* pane = AsPane(object);
  // Children are released, and marked defunct, before the list itself is deleted.
  ForgetList(pane->list);
  delete pane->list;
  G_OBJECT_CLASS(quorin_pane_parent_class)->finalize(object);
}

static void ListPaneOnce(AtkObject* object) {
  QuorinPane* pane = AsPane(object);
  QuorinControl* c = AsControl(object);
  // The first listing happens when children are first asked for, without announcements; after
  // that, changes arrive through UpdateControl. A gone window leaves the list empty and unlisted.
  if (!pane->list->listed && IsWindow(c->hwnd)) ListControls(object, c->hwnd, c->topLevel, pane->list, 0, false);
}

static gint quorin_pane_get_n_children(AtkObject* object) {
  ListPaneOnce(object);
  return static_cast<gint>(AsPane(object)->list->objects.size());
}

static AtkObject* quorin_pane_ref_child(AtkObject* object, gint i) {
  ListPaneOnce(object);
  const std::vector<AtkObject*>& objects = AsPane(object)->list->objects;
  if (i < 0 || static_cast<size_t>(i) >= objects.size()) return nullptr;
  // Hands out a new reference, as ref_child requires; the list keeps its own.
  return ATK_OBJECT(g_object_ref(objects[static_cast<size_t>(i)]));
}

static void quorin_pane_class_init(QuorinPaneClass* klass) {
  G_OBJECT_CLASS(klass)->finalize = quorin_pane_finalize;
  AtkObjectClass* atk = ATK_OBJECT_CLASS(klass);
  atk->get_n_children = quorin_pane_get_n_children;
  atk->ref_child = quorin_pane_ref_child;
}

// ---------------------------------------------------------------------------
// The window and its accessible.

struct QuorinWindow {
  GtkWindow parent;
  // Set by NewAccessibleTopLevel right after construction; the accessible copies it.
  HWND hwnd;
  AtkObject* accessible;  // once made (not owned: the widget holds it)
};
struct QuorinWindowClass {
  GtkWindowClass parent_class;
};
G_DEFINE_TYPE(QuorinWindow, quorin_window, GTK_TYPE_WINDOW)

struct QuorinWindowAccessible {
  GtkWindowAccessible parent;
  HWND hwnd;
  // These controls are listed after the children GTK lists itself.
  ControlList* controls;
};
struct QuorinWindowAccessibleClass {
  GtkWindowAccessibleClass parent_class;
};
G_DEFINE_TYPE(QuorinWindowAccessible, quorin_window_accessible, GTK_TYPE_WINDOW_ACCESSIBLE)

namespace {

QuorinWindow* AsWindow(gpointer object) {
  return G_TYPE_CHECK_INSTANCE_CAST(object, quorin_window_get_type(), QuorinWindow);
}

QuorinWindowAccessible* AsWindowAccessible(gpointer object) {
  return G_TYPE_CHECK_INSTANCE_CAST(object, quorin_window_accessible_get_type(), QuorinWindowAccessible);
}

gint GtkChildCount(AtkObject* object) {
  // The parent class is asked directly so the count covers only GTK's own children and does not
  // re-enter the override below.
  return ATK_OBJECT_CLASS(quorin_window_accessible_parent_class)->get_n_children(object);
}

}  // namespace

namespace {

// What a window lists: its controls and, for a group's host, the other
// windows of its group.
std::vector<HWND> AccessibleItems(HWND hwnd, HWND topLevel) {
  if (!IsWindow(hwnd)) return {};
  std::vector<HWND> items = AccessibleChildren(hwnd);
  // Only a host (hwnd equal to topLevel) adds the group's other windows; a pane lists only its
  // controls.
  if (hwnd == topLevel)
    for (HWND member : GroupOf(hwnd))
      if (member != hwnd) items.push_back(member);
  return items;
}

// Brings the list in line with the model's windows: objects that went (or
// changed role) leave, new ones join, the rest stay; announce is false for
// the first listing, which nobody has seen. base is the number of the
// parent's children before the list's.
void ListControls(AtkObject* self, HWND hwnd, HWND topLevel, ControlList* list, gint base, bool announce) {
  std::vector<AtkObject*>& old = list->objects;
  std::vector<HWND> now = AccessibleItems(hwnd, topLevel);
  std::vector<AtkObject*> kept;
  // kept runs parallel to now: the existing object for each item, or null where one must be made.
  // A match needs the same window and role, so a control whose role changed is replaced rather
  // than altered.
  for (HWND item : now) {
    auto it = std::find_if(old.begin(), old.end(), [item](AtkObject* o) {
      QuorinControl* c = AsControl(o);
      return c->hwnd == item && c->role == DescribeAccessible(item).role;
    });
    kept.push_back(it == old.end() ? nullptr : *it);
  }
  // Removals run from the back, so each announced index is the object's place in the list at that
  // moment. E.g. old [A, B, C] with B and C gone: C leaves at base+2, then B at base+1.
  for (size_t i = old.size(); i-- > 0;) {
    AtkObject* o = old[i];
    if (std::find(kept.begin(), kept.end(), o) != kept.end()) continue;
    old.erase(old.begin() + static_cast<long>(i));
    if (announce) g_signal_emit_by_name(self, "children-changed::remove", base + static_cast<gint>(i), o);
    ForgetControl(o);
    g_object_unref(o);
  }
  std::vector<size_t> added;
  for (size_t i = 0; i < now.size(); ++i) {
    if (kept[i]) continue;
    // New objects are made only after removals, so removal indices never count them.
    kept[i] = NewControl(now[i], topLevel, self);
    added.push_back(i);
  }
  // The list takes now's order wholesale, so kept objects move to their new places; a reordering
  // alone is not announced.
  old = kept;
  list->listed = true;
  // Announced once the list is final, each at its index there.
  if (announce)
    for (size_t i : added) g_signal_emit_by_name(self, "children-changed::add", base + static_cast<gint>(i), kept[i]);
}

void UpdateWindow(QuorinWindowAccessible* wa) {
  if (!IsWindow(wa->hwnd)) return;
  AccessibleInfo info = DescribeAccessible(wa->hwnd);
  AtkObject* self = ATK_OBJECT(wa);
  // The role is set only when it differs, since each setting is announced.
  if (atk_object_get_role(self) != AtkRoleOf(info.role)) atk_object_set_role(self, AtkRoleOf(info.role));
  SetTexts(self, info);
}

}  // namespace

static void quorin_window_accessible_init(QuorinWindowAccessible* wa) { wa->controls = new ControlList; }

// Called when GTK makes the accessible, with the widget as data; the link stored on the widget is
// what AccessibleTopLevelChanged follows.
static void quorin_window_accessible_initialize(AtkObject* object, gpointer data) {
  ATK_OBJECT_CLASS(quorin_window_accessible_parent_class)->initialize(object, data);
  QuorinWindowAccessible* wa = AsWindowAccessible(object);
  QuorinWindow* window = AsWindow(data);
  wa->hwnd = window->hwnd;
  window->accessible = object;
  UpdateWindow(wa);
}

static void quorin_window_accessible_finalize(GObject* object) {
  QuorinWindowAccessible* wa = AsWindowAccessible(object);
  ForgetList(wa->controls);
  delete wa->controls;
  G_OBJECT_CLASS(quorin_window_accessible_parent_class)->finalize(object);
}

static gint quorin_window_accessible_get_n_children(AtkObject* object) {
  QuorinWindowAccessible* wa = AsWindowAccessible(object);
  // Base is GTK's own child count, so our children's indices sit after GTK's.
  if (!wa->controls->listed) ListControls(object, wa->hwnd, wa->hwnd, wa->controls, GtkChildCount(object), false);
  return GtkChildCount(object) + static_cast<gint>(wa->controls->objects.size());
}

static AtkObject* quorin_window_accessible_ref_child(AtkObject* object, gint i) {
  QuorinWindowAccessible* wa = AsWindowAccessible(object);
  const gint base = GtkChildCount(object);
  if (!wa->controls->listed) ListControls(object, wa->hwnd, wa->hwnd, wa->controls, base, false);
  // Indices below base belong to GTK's children.
  if (i < base) return ATK_OBJECT_CLASS(quorin_window_accessible_parent_class)->ref_child(object, i);
  const size_t index = static_cast<size_t>(i - base);
  if (index >= wa->controls->objects.size()) return nullptr;
  return ATK_OBJECT(g_object_ref(wa->controls->objects[index]));
}

static void quorin_window_accessible_class_init(QuorinWindowAccessibleClass* klass) {
  G_OBJECT_CLASS(klass)->finalize = quorin_window_accessible_finalize;
  AtkObjectClass* atk = ATK_OBJECT_CLASS(klass);
  atk->initialize = quorin_window_accessible_initialize;
  atk->get_n_children = quorin_window_accessible_get_n_children;
  atk->ref_child = quorin_window_accessible_ref_child;
}

static void quorin_window_init(QuorinWindow*) {}

static void quorin_window_class_init(QuorinWindowClass* klass) {
  // Makes GTK create a QuorinWindowAccessible as the accessible of each QuorinWindow.
  gtk_widget_class_set_accessible_type(GTK_WIDGET_CLASS(klass), quorin_window_accessible_get_type());
}

GtkWidget* NewAccessibleTopLevel(HWND hwnd) {
  GtkWidget* widget = GTK_WIDGET(g_object_new(quorin_window_get_type(), "type", GTK_WINDOW_TOPLEVEL, nullptr));
  // The accessible copies hwnd when initialized, so hwnd must be set before anything asks for it.
  AsWindow(widget)->hwnd = hwnd;
  return widget;
}

void AccessibleTopLevelChanged(GtkWidget* window) {
  AtkObject* accessible = AsWindow(window)->accessible;
  // Nothing to announce until GTK has made the accessible.
  if (!accessible) return;
  QuorinWindowAccessible* wa = AsWindowAccessible(accessible);
  UpdateWindow(wa);
  // Children nobody has listed yet are left for the first query, which lists them without
  // announcements.
  if (!wa->controls->listed) return;
  ListControls(accessible, wa->hwnd, wa->hwnd, wa->controls, GtkChildCount(accessible), true);
  for (AtkObject* o : wa->controls->objects) UpdateControl(o);
}

void GtkBackend::AccessibleChanged(HWND hwnd) {
  // A window without a host is ignored.
  if (GtkTopLevel* top = HostFor(hwnd)) AccessibleTopLevelChanged(top->window);
}
