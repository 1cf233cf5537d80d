"""The main window on a real X server: shaped by its picture's alpha, with
and without a compositing manager (and switching when one comes or goes),
its soft glow blended or left to the desktop, dragged as one window with
the panel drawn inside it. Screenshots of both renderings are kept in e2e-artifacts/."""

import functools
import os
import subprocess
import unittest

from desktop import wait_until
from layout import HEIGHT, PICTURE, WIDTH
from pictures import blended, close_to, image_rgba
from shell_test import ShellTestCase, artefact

DESKTOP = "#3050a0"


@functools.lru_cache(maxsize=None)
def edge_samples():
    """Points of the picture's outline, walking in from the middle of each
    side: its glow's faint pixels (alpha 1 to 100) and the ones at least
    half opaque but not fully (128 to 254), as (x, y, (r, g, b, a))."""
    data = subprocess.run(["convert", PICTURE, "-depth", "8", "rgba:-"], check=True,
                          stdout=subprocess.PIPE).stdout
    faint, half = [], []
    walks = [((0, y), (1, 0)) for y in (HEIGHT // 3, HEIGHT // 2)] + \
            [((WIDTH - 1, HEIGHT // 2), (-1, 0)), ((WIDTH // 3, 0), (0, 1)), ((WIDTH // 2, HEIGHT - 1), (0, -1))]
    for (x, y), (dx, dy) in walks:
        while 0 <= x < WIDTH and 0 <= y < HEIGHT:
            rgba = tuple(data[(y * WIDTH + x) * 4:(y * WIDTH + x) * 4 + 4])
            if rgba[3] == 255:
                break
            if 1 <= rgba[3] <= 100:
                faint.append((x, y, rgba))
            elif rgba[3] >= 128:
                half.append((x, y, rgba))
            x, y = x + dx, y + dy
    assert len(faint) >= 20 and half, "the picture has a soft outline"
    return faint, half


def rendering_problems(pixel, x0, y0, composited):
    """How the outline of the window at (x0, y0) differs from the picture
    as it should be shown: blended over the desktop by a compositing
    manager; without one, faint pixels left to the desktop and the others
    in the picture's own colour, never darkened."""
    desktop = pixel(5, 5)
    faint, half = edge_samples()
    problems = []
    for x, y, rgba in faint + half:
        if composited:
            want = blended(rgba, desktop)
        else:
            want = desktop if rgba[3] < 128 else rgba[:3]
        got = pixel(x0 + x, y0 + y)
        if not close_to(got, want, 3):
            problems.append("(%d,%d) alpha %d: %s on screen, %s expected" % (x, y, rgba[3], got, want))
    return problems


def opaque_point():
    """A point of the picture that is fully opaque and lies outside the
    browser and button areas of the panel."""
    for x, y in [(300, 400), (200, 360), (400, 600), (450, 250), (667, 120), (120, 500)]:
        r, g, b, a = image_rgba(PICTURE, x, y)
        if a == 255:
            return x, y, (r, g, b)
    raise AssertionError("no opaque point found in the picture")


class MainWindowTest(ShellTestCase):
    def start_shell(self, compositor=False):
        """The shell on a display of its own over a plain desktop colour;
        answers the display, the shell, its main window and the window's
        corner once it has the picture's size."""
        display = self.new_display(compositor=compositor, background=DESKTOP)
        demo = self.new_demo(launcher=False)
        shell = self.new_shell(display, demo.host)
        x0, y0 = shell.placed()
        return display, shell, shell.window, x0, y0

    def expect_rendering(self, display, window, composited, keep=None):
        """Waits for the outline to be drawn as it should (painting is
        asynchronous), keeping the last screenshot at keep when given."""
        x0, y0, _, _ = display.geometry(window)
        self.expect_no_problems(lambda: rendering_problems(display.pixels(keep), x0, y0, composited),
                                "the outline's %s rendering" % ("composited" if composited else "plain"))

    def run_case(self, compositor):
        display, shell, window, x0, y0 = self.start_shell(compositor)
        self.assertEqual((x0, y0), ((1920 - WIDTH) // 2, (1080 - HEIGHT) // 2))
        self.expect_rendering(display, window, compositor,
                              artefact("main-window-%s.png" % ("composited" if compositor else "plain")))
        px, py, colour = opaque_point()
        shot = display.screenshot(os.path.join(shell.dir, "shell.png"))
        got = display.pixel(x0 + px, y0 + py, shot)
        for a, b in zip(got, colour):
            self.assertLessEqual(abs(a - b), 2, "picture pixel %s on screen is %s" % (colour, got))
        # The fully transparent corner shows what lies beneath: the same as
        # the desktop far from the window.
        self.assertEqual(display.pixel(x0, y0, shot), display.pixel(5, 5, shot))

        # A press on a transparent pixel does not move the window.
        display.drag(x0 + 1, y0 + 1, x0 + 101, y0 + 51)
        self.assertEqual(display.geometry(window)[:2], (x0, y0))
        # A drag on a visible pixel moves it; the panel is drawn inside it,
        # with no window of its own to follow.
        display.drag(x0 + px, y0 + py, x0 + px - 120, y0 + py + 60)
        wait_until(lambda: display.geometry(window)[:2] == (x0 - 120, y0 + 60), what="the window to follow the drag")
        shell.origin = (x0 - 120, y0 + 60)
        shell.controls()
        self.assertEqual(shell.windows(), [window])
        self.assertIsNone(shell.proc.poll())
        return display, window

    def test_without_compositing_manager(self):
        display, window = self.run_case(compositor=False)
        # A compositing manager that comes blends the glow; when it goes,
        # the glow is left to the desktop again.
        display.start_compositor()
        self.expect_rendering(display, window, True)
        display.stop_compositor()
        self.expect_rendering(display, window, False)

    def test_with_compositing_manager(self):
        self.run_case(compositor=True)

    def test_alt_f4_closes_with_exit_status_zero(self):
        display, shell, _, x0, y0 = self.start_shell()
        px, py, _ = opaque_point()
        display.move(x0 + px, y0 + py)
        display.run("xdotool", "key", "alt+F4")
        self.assertEqual(shell.wait_exit(30), 0)


if __name__ == "__main__":
    unittest.main()
