"""The launcher download as the player sees it: while a slow download runs
the panel shows its progress and the bar moves; the close button still
works, and confirming it stops the download, leaves nothing at the
launcher path and quits with 16. Both screenshots are kept in
e2e-artifacts/."""

import os
import shutil
import unittest

from desktop import wait_until
from layout import CANCEL, CLOSE_BUTTON, CONFIRM, PROGRESS_BOX
from shell_test import TEST_LAUNCHER, ShellTestCase, artefact

# The bar's inner row in the progress box.
BAR_Y = PROGRESS_BOX[1] + 36 + 7
BAR_X = (PROGRESS_BOX[0] + 14 + 2, PROGRESS_BOX[2] - 14 - 2)


def goldish(pixel):
    r, g, b = pixel[:3]
    return r > 180 and g > 120 and b < 140


class DownloadProgress(ShellTestCase):
    def setUp(self):
        self.display = self.new_display()
        # About forty seconds for the whole launcher.
        rate = max(1024, os.path.getsize(TEST_LAUNCHER) // 40)
        self.demo = self.new_demo(options=["--download-rate", str(rate)])
        self.shell = self.new_shell(self.display, self.demo.host)
        self.shell.placed()

    def at(self, x, y):
        return self.shell.at((x, y))

    def bar_fill(self, pixels=None):
        """How many pixels of the bar's row are gold (on a fresh screenshot
        unless given one)."""
        pixels = pixels or self.display.pixels()
        return sum(1 for x in range(*BAR_X) if goldish(pixels(*self.at(x, BAR_Y))))

    def shoot(self, name):
        """A screenshot kept under name (also in e2e-artifacts/), as pixels."""
        path = os.path.join(self.shell.dir, name)
        pixels = self.display.pixels(path)
        shutil.copy(path, artefact(name))
        return pixels

    def test_slow_download_shows_progress_and_close_confirm_stops_it(self):
        self.shell.click_login()

        wait_until(self.shell.shows_download, timeout=30, what="the progress box")
        wait_until(lambda: self.bar_fill() > 0, timeout=30, what="some of the bar filled")
        first = self.shoot("download-progress-1.png")
        fill_first = self.bar_fill(first)
        wait_until(lambda: self.bar_fill() > fill_first + 40, timeout=30, what="the bar to move on")
        second = self.shoot("download-progress-2.png")
        fill_second = self.bar_fill(second)
        self.assertGreater(fill_second, fill_first)
        self.assertFalse(os.path.exists(self.shell.launcher_path))

        # Close, cancel: the download goes on.
        self.shell.click(CLOSE_BUTTON)
        self.shell.answer_confirmation(CANCEL)
        self.shell.confirmation_gone()
        self.assertIsNone(self.shell.proc.poll())
        self.assertGreaterEqual(self.bar_fill(), fill_second)

        # Close, confirm: stopped at once, nothing left, 16.
        self.shell.click(CLOSE_BUTTON)
        self.shell.answer_confirmation(CONFIRM)
        self.assertEqual(self.shell.wait_exit(10), 16)
        self.assertEqual([n for n in os.listdir(self.shell.bin) if n.startswith("tavrek_launch.exe")], [])


if __name__ == "__main__":
    unittest.main()
