"""The window-manager table's rows in Wayland sessions: the shell through
Xwayland under sway, GNOME's mutter and KDE's kwin_wayland, each on its
compositor's headless backend, with the same checks as the rows on X
(test_window_managers). A session whose compositor cannot start here is
skipped with the reason."""

import unittest

from test_window_managers import WindowManagerTable
from wayland import WAYLAND_SESSIONS


class WaylandSessions(WindowManagerTable):
    pass


for _session in WAYLAND_SESSIONS:
    setattr(WaylandSessions, "test_" + _session, lambda self, session=_session: self.run_table_row(session))


if __name__ == "__main__":
    unittest.main()
