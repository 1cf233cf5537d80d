"""What the shell's end-to-end tests share: the test launcher, the folder
screenshots are kept in, and a display, the operator demo and the shell
started for one test and closed after it, last started first closed."""

import os
import unittest

from desktop import BINARY_DIR, Display, OperatorDemo, Shell

# The native test launcher the operator demo serves (set by CMake).
TEST_LAUNCHER = os.environ.get("QUORIN_TEST_LAUNCHER", "")
ARTEFACTS = os.path.join(BINARY_DIR or ".", "e2e-artifacts")


def artefact(*names):
    """A path under e2e-artifacts/ to keep a screenshot at; its folder is made."""
    path = os.path.join(ARTEFACTS, *names)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    return path


class ShellTestCase(unittest.TestCase):
    def new_display(self, *args, **kwargs):
        """A display (Display's arguments), closed after the test."""
        display = Display(*args, **kwargs)
        self.addCleanup(display.close)
        return display

    def new_demo(self, launcher=True, redirect=None, delay=None, **kwargs):
        """The operator demo (OperatorDemo's arguments), serving the test
        launcher unless launcher is False (or another path), its login
        page redirected and delayed as serve_client does; closed after the
        test."""
        if launcher is True:
            launcher = os.environ["QUORIN_TEST_LAUNCHER"]
        demo = OperatorDemo(launcher=launcher or None, **kwargs)
        self.addCleanup(demo.close)
        if redirect or delay:
            demo.serve_client(redirect, delay)
        return demo

    def new_shell(self, display, login_host, **kwargs):
        """The shell on display against login_host (Shell's arguments),
        closed after the test."""
        shell = Shell(display, login_host, **kwargs)
        self.addCleanup(shell.close)
        return shell
