"""The shell on a screen smaller than its picture (1280 × 720), with no
window manager and under openbox: the whole window scaled down with its
proportions to fit the screen's work area, and inside the screen; the
picture and the page drawn scaled, the page at its scaled place, where a
click on its login button logs in. Screenshots are kept under
e2e-artifacts/small-screen/."""

import functools
import subprocess
import unittest

import layout
from pictures import close_to, image_pixel
from shell_test import ShellTestCase, artefact

SCREEN_W, SCREEN_H = 1280, 720
FIT = min(1, SCREEN_W / layout.WIDTH, SCREEN_H / layout.HEIGHT)
# Where the picture is covered by what the panel draws over it (left, top,
# right, bottom, logical pixels): the page, with a margin for the scaling's
# rounding, and the close and minimise buttons.
COVERED = [(layout.BROWSER[0] - 4, layout.BROWSER[1] - 4, 1191 + 4, 623 + 4), (1160, 100, 1280, 190)]
# Points of the picture right of the page: at the page's full size it would
# cover them.
BESIDE_PAGE = [(1200, 250), (1200, 400), (1200, 550)]


@functools.lru_cache(maxsize=None)
def resized_picture(width, height):
    """The picture at that size, as a function that answers its (r, g, b, a)
    at (x, y)."""
    data = subprocess.run(["convert", layout.PICTURE, "-resize", "%dx%d!" % (width, height), "-depth", "8", "rgba:-"],
                          check=True, stdout=subprocess.PIPE, timeout=60).stdout
    return lambda x, y: tuple(data[(y * width + x) * 4:(y * width + x) * 4 + 4])


class SmallScreen(ShellTestCase):
    def picture_problems(self, pixel, width, height):
        """How the window on screen differs from the picture scaled to its
        size, compared where the picture is opaque and even (no outline or
        edge that the two scalings may draw a pixel apart) and the panel
        draws nothing over it; answers the problems and how many points
        were compared."""
        picture = resized_picture(width, height)
        x0, y0 = self.shell.origin
        problems, compared = [], 0
        for y in range(6, height - 6, 17):
            for x in range(6, width - 6, 17):
                lx, ly = x / self.shell.scale, y / self.shell.scale
                if any(left <= lx <= right and top <= ly <= bottom for left, top, right, bottom in COVERED):
                    continue
                around = [picture(x + dx, y + dy) for dx in (-2, 0, 2) for dy in (-2, 0, 2)]
                if any(p[3] < 255 for p in around) or \
                        any(max(p[i] for p in around) - min(p[i] for p in around) > 12 for i in range(3)):
                    continue
                compared += 1
                got, want = pixel(x0 + x, y0 + y), picture(x, y)[:3]
                if not close_to(got, want, 16):
                    problems.append("(%d,%d): %s on screen, %s in the scaled picture" % (x, y, got, want))
        return problems, compared

    def run_case(self, name, window_manager):
        display = self.new_display(SCREEN_W, SCREEN_H, window_manager=window_manager)
        demo = self.new_demo()
        self.shell = self.new_shell(display, demo.host)
        x, y = self.shell.placed(fit=FIT)
        _, _, width, height = display.geometry(self.shell.window)
        self.assertTrue(0 <= x and 0 <= y and x + width <= SCREEN_W and y + height <= SCREEN_H,
                        "%s: the window at %dx%d+%d+%d on a %dx%d screen" % (name, width, height, x, y,
                                                                            SCREEN_W, SCREEN_H))
        self.assertEqual(self.shell.windows(), [self.shell.window])

        # The login page at its scaled place (the golden login button and
        # not above it, the page's background at its corner), the picture
        # scaled around it, and right of it where the page at its full
        # size would lie.
        self.shell.wait_login_page()
        shot = artefact("small-screen", "%s.png" % name)
        corner = []

        def drawn():
            pixel = display.pixels(shot)
            corner[:] = [pixel(*self.shell.page_at(layout.PAGE_CORNER))]
            problems, compared = self.picture_problems(pixel, width, height)
            problems += ["%s beside the page: %s on screen, %s in the picture" % (p, pixel(*self.shell.at(p)),
                                                                                   image_pixel(layout.PICTURE, *p))
                         for p in BESIDE_PAGE if not close_to(pixel(*self.shell.at(p)), image_pixel(layout.PICTURE, *p), 16)]
            if not close_to(corner[0], layout.PAGE_BACKGROUND, 3):
                problems.append("the page's corner: %s on screen" % (corner[0],))
            self.assertGreater(compared, 300, "points of the picture compared")
            return problems
        self.expect_no_problems(drawn, "%s: the scaled window (see %s)" % (name, shot))

        # A click on the login button where it is drawn logs in.
        self.log_in_by_page()

    def test_without_a_window_manager(self):
        self.run_case("no-window-manager", False)

    def test_under_openbox(self):
        self.run_case("openbox", "openbox")


if __name__ == "__main__":
    unittest.main()
