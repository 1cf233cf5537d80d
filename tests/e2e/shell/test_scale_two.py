"""The shell on a scale-2 display (GDK_SCALE=2, or the desktop's setting,
on a 3840 × 2160 screen, no compositing manager): one window at twice the picture's size in device
pixels, centred; the picture from the art made at 2x; dragging, the close
button, the confirmation drawn inside the window and a login from the page
at their scaled places.
A screenshot is kept for looking at."""

import functools
import json
import os
import subprocess
import unittest

from desktop import read_text, wait_until
from layout import CANCEL, CLOSE_BUTTON, CONFIRM, HEIGHT, PICTURE_2X as ART_2X, PICTURE_GRIP, WIDTH
from pictures import blended, close_to, image_pixel
from shell_test import ShellTestCase, artefact

SCALE = 2
SCREEN_W, SCREEN_H = 3840, 2160
DESKTOP = "#208040"


@functools.lru_cache(maxsize=None)
def outline_samples():
    """Pixels of the 2x art along the crest's outline where the pixels of
    one logical pixel differ in being at least half opaque, as
    (x, y, (r, g, b, a)): the shape must follow device pixels there."""
    art = subprocess.run(["convert", ART_2X, "-depth", "8", "rgba:-"], check=True, stdout=subprocess.PIPE).stdout
    samples = []
    for y in range(0, 2 * 200, 2):
        for x in range(0, 2 * 540, 2):
            block = [(x + dx, y + dy) for dy in (0, 1) for dx in (0, 1)]
            pixels = [tuple(art[(py * 2 * WIDTH + px) * 4:(py * 2 * WIDTH + px) * 4 + 4]) for px, py in block]
            if min(p[3] for p in pixels) < 128 <= max(p[3] for p in pixels):
                samples += [(px, py, p) for (px, py), p in zip(block, pixels)]
    assert len(samples) > 80, "logical pixels split by the outline"
    return samples


class ScaleTwo(ShellTestCase):
    def setUp(self):
        self.display = self.new_display(SCREEN_W, SCREEN_H, background=DESKTOP)
        self.demo = self.new_demo()

    def start(self, gdk_scale=True):
        """Starts the shell with GDK_SCALE set, or with it unset."""
        self.display.env.pop("GDK_SCALE", None)
        env = {"GDK_SCALE": str(SCALE)} if gdk_scale else {}
        self.shell = self.new_shell(self.display, self.demo.host, extra_env=env)
        self.origin = self.shell.placed(SCALE)
        self.window = self.shell.window

    def at(self, point):
        """A logical point of the window in screen (device) pixels."""
        return self.shell.at(point)

    def outline_problems(self, composited, keep=None):
        """How the outline differs from the 2x art as it should show: blended
        over the desktop by a compositing manager; without one, each device
        pixel either the art's own colour (alpha from 128) or the desktop's."""
        screen = self.display.pixels(keep)
        desktop = screen(5, 5)
        x0, y0 = self.origin
        problems = []
        for x, y, rgba in outline_samples():
            want = blended(rgba, desktop) if composited else (desktop if rgba[3] < 128 else rgba[:3])
            got = screen(x0 + x, y0 + y)
            if not close_to(got, want, 3):
                problems.append("(%d,%d) alpha %d: %s on screen, %s expected" % (x, y, rgba[3], got, want))
        return problems

    def expect_outline(self, composited, keep=None):
        self.expect_no_problems(lambda: self.outline_problems(composited, keep),
                                "the %s outline" % ("composited" if composited else "plain"))

    def test_window_picture_drag_and_close_confirmation(self):
        self.start()
        self.assertEqual(self.origin, ((SCREEN_W - WIDTH * SCALE) // 2, SCALE * ((SCREEN_H // SCALE - HEIGHT) // 2)))
        self.shell.wait_login_page()
        self.assertEqual(self.shell.windows(), [self.window])

        shot = self.display.screenshot(artefact("scale-two-shell.png"))
        x0, y0 = self.origin
        # The picture shows the 2x art's own pixels; outside its outline
        # the desktop shows.
        for x, y in [(600, 800), (801, 1203), (2401, 401)]:
            self.assertTrue(close_to(self.display.pixel(x0 + x, y0 + y, shot), image_pixel(ART_2X, x, y)), (x, y))
        for x, y in [(1, 1), (2 * WIDTH - 2, 2 * HEIGHT - 2), (1600, 60)]:
            self.assertEqual(self.display.pixel(x0 + x, y0 + y, shot), (0x20, 0x80, 0x40), (x, y))
        self.expect_outline(composited=False)

        # A drag on the picture moves the window, in device pixels twice
        # the logical distance, with the page in it.
        sx, sy = self.at(PICTURE_GRIP)
        self.display.drag(sx, sy, sx - 200, sy + 100)
        moved = (x0 - 200, y0 + 100)
        wait_until(lambda: self.display.geometry(self.window)[:2] == moved, what="the window moved")
        self.origin = self.shell.placed(SCALE)  # where the shell's points are now
        self.shell.wait_login_page()

        # The close button opens the confirmation centred in the window, in
        # its 2x art; cancel keeps the shell, confirm quits it with 16.
        self.display.click(*self.at(CLOSE_BUTTON))
        self.shell.confirmation()
        self.display.screenshot(artefact("scale-two-confirmation.png"))
        self.shell.answer_confirmation(CANCEL)
        self.shell.confirmation_gone()
        self.display.click(*self.at(CLOSE_BUTTON))
        self.shell.confirmation()  # a second time: the shell ran on
        self.assertIsNone(self.shell.proc.poll(), "cancel keeps the shell running")
        self.shell.answer_confirmation(CONFIRM)
        self.assertEqual(self.shell.wait_exit(30), 16)

    def test_compositing_manager_coming_and_going(self):
        # A compositing manager blends the 2x art's soft outline; when it
        # goes, the outline in device pixels is back.
        self.start()
        self.expect_outline(composited=False)
        self.display.start_compositor()
        self.expect_outline(composited=True, keep=artefact("scale-two-composited.png"))
        self.display.stop_compositor()
        self.expect_outline(composited=False)

    def test_login_from_the_page_starts_the_launcher(self):
        self.start()
        self.shell.click_login()
        self.assertEqual(self.shell.wait_exit(60), 16)
        with open(self.shell.record_path) as f:
            record = json.load(f)
        self.assertEqual(record["argv"][1], ",id^player1001,auth_key^tok-13-42&7&lang=zh&client=desktop&sig")

    def test_the_desktops_own_scale_setting_is_followed(self):
        # The scale a desktop sets for its programs through XSETTINGS, with
        # GDK_SCALE unset.
        settings = os.path.join(self.demo.dir, "xsettingsd.conf")
        log = os.path.join(self.demo.dir, "xsettingsd.log")
        with open(settings, "w") as f:
            f.write("Gdk/WindowScalingFactor %d\n" % SCALE)
        with open(log, "w") as out:
            daemon = subprocess.Popen(["xsettingsd", "-c", settings], env=self.display.env, stdout=out,
                                      stderr=subprocess.STDOUT)
        self.addCleanup(daemon.wait, 5)
        self.addCleanup(daemon.terminate)
        wait_until(lambda: "Took ownership" in (read_text(log) or ""), what="the settings daemon")
        self.start(gdk_scale=False)
        self.assertEqual(self.origin, ((SCREEN_W - WIDTH * SCALE) // 2, SCALE * ((SCREEN_H // SCALE - HEIGHT) // 2)))
        self.shell.wait_login_page()
        self.display.click(*self.at(CLOSE_BUTTON))
        self.shell.confirmation()


if __name__ == "__main__":
    unittest.main()
