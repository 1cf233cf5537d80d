"""One shell per display: a second start brings the running one forward
(restoring it when minimised) and ends at once with status 0."""

import time
import unittest

from desktop import wait_until
from shell_test import ShellTestCase


class SingleInstance(ShellTestCase):
    def start_first(self, window_manager):
        self.display = self.new_display(window_manager=window_manager)
        self.demo = self.new_demo(launcher=False)
        first = self.new_shell(self.display, self.demo.host)
        window = first.main_window()
        return first, window

    def second_start(self):
        second = self.new_shell(self.display, self.demo.host)
        started = time.monotonic()
        self.assertEqual(second.wait_exit(timeout=20), 0, second.output())
        return second, time.monotonic() - started

    def test_second_start_restores_the_minimised_shell_and_exits(self):
        first, window = self.start_first(window_manager=True)
        self.display.run("xdotool", "windowminimize", str(window))
        wait_until(lambda: not self.display.is_mapped(window), what="the main window minimised")

        second, _ = self.second_start()
        wait_until(lambda: self.display.is_mapped(window), what="the main window restored")
        self.assertEqual(self.display.windows("Quorin"), [window])
        self.assertIsNone(first.proc.poll(), "the first shell runs on")
        self.assertNotIn("did not answer", second.output())

    def test_without_a_window_manager_only_one_window_opens(self):
        first, window = self.start_first(window_manager=False)
        second, seconds = self.second_start()
        # It never got as far as a window: no display connection was made.
        self.assertLess(seconds, 10)
        self.assertEqual(self.display.windows("Quorin"), [window])
        self.assertEqual(self.display.all_windows(second.proc.pid), [])
        # The first one, closed, frees the display for a new start.
        first.close()
        third = self.new_shell(self.display, self.demo.host)
        self.assertTrue(third.main_window())


if __name__ == "__main__":
    unittest.main()
