"""The shell as a native Wayland client (no X server in the session) under
sway at output scales 1 and 2, cage at 1280 x 720, weston, mutter and
kwin_wayland, each on its headless backend: one window with the whole
picture and the page in its place, moved by a drag on the picture, the
close confirmation drawn inside it and cancelled by Escape, minimised and
shown again where the compositor keeps minimised windows, keys typed into
the page, and a login through the page. A check a compositor gives no
means to drive or see is skipped with the reason. At scale 2 the page is
as sharp as the same page in a plain WebKit window. Screenshots are kept
under e2e-artifacts/wayland-native/."""

import functools
import os
import shutil
import subprocess
import tempfile
import time
import unittest

import layout
from layout import (BOX, BOX_H, BOX_W, BROWSER, CLOSE_BUTTON, HEIGHT, MINIMISE_BUTTON, PAGE_BACKGROUND,
                    PICTURE_GRIP, WIDTH)
from pictures import close_to, golden, image_rgba
from shell_test import ShellTestCase, artefact
from waiting import wait_until
from wayland_native import KEYS, MINIMISE, MOVE, PLACE, POINTER, SCREEN, NativeWaylandSession, Screenshot, \
    fine_detail

APP_ID = "quorin-login"
TITLE = "Quorin"
# The page's size (logical pixels): the browser's rectangle in the window.
PAGE_W, PAGE_H = 1191 - BROWSER[0], 623 - BROWSER[1]

# The rows: name -> the session's arguments. mutter's screen cannot be
# read, so its monitor has the window's size: the window, kept on screen,
# can only be at its corner.
ROWS = {
    "sway": dict(compositor="sway"),
    "sway_scale_two": dict(compositor="sway", scale=2),
    "cage": dict(compositor="cage", width=1280, height=720),
    "weston": dict(compositor="weston"),
    "mutter_wayland": dict(compositor="mutter", width=WIDTH, height=HEIGHT),
    "kwin_wayland": dict(compositor="kwin"),
}
# Where a drag on the picture moves the window to, from where it was
# (logical pixels).
DRAG = (-120, 60)
# What the page's account field is given where text can be typed.
TYPED = {"sway": "wl-sway", "sway_scale_two": "wl-sway2", "cage": "wl-cage", "kwin_wayland": "wl-kwin",
         "mutter_wayland": "wl-mutter"}
DEMO_UID = "player1001"
# The rows whose pointer is also checked on a plain GTK window
# (native_page.c): those driven by a wlroots virtual pointer (cage's is
# held in the sway it runs in). The window's size (logical pixels; it fits
# cage's screen) and its first colour (0.85, 0.2, 0.2).
POINTER_ROWS = ("sway", "cage")
POINTER_WINDOW = (1200, 680)
POINTER_WINDOW_COLOUR = (217, 51, 51)
# What is done on it, in window pixels: clicks far apart and a drag.
POINTER_STEPS = [("click", 1100, 136), ("click", 300, 400), ("click", 640, 200), ("click", 30, 650),
                 ("click", 1180, 20), ("drag", 300, 400, 200, 450)]
# Points of the confirmation's golden frame (logical pixels of the box):
# its top, left, right and bottom edges.
CONFIRMATION_FRAME = [(1, 1), (128, 1), (1, 55), (254, 55), (128, 108)]


class Place:
    """Where the window is on the screen: its corner and the screen
    pixels per logical pixel of the picture (the output's scale, or less
    where the window was scaled down to fit)."""

    def __init__(self, x, y, factor):
        self.x, self.y, self.factor = x, y, factor

    def at(self, point):
        return int(round(self.x + self.factor * point[0])), int(round(self.y + self.factor * point[1]))

    def size(self):
        return int(round(self.factor * WIDTH)), int(round(self.factor * HEIGHT))

    def __repr__(self):
        return "(%d, %d) x%.3f" % (self.x, self.y, self.factor)


def find_page(shot):
    """The page on a screenshot: the top left corner of its background's
    first row (its top row is background from edge to edge, but for the
    faint shadow of its box) and that row's length, or None."""
    pattern = bytes(PAGE_BACKGROUND) * 60
    start = shot.rgb.find(pattern)
    while start >= 0 and start % 3:
        start = shot.rgb.find(pattern, start + 1)
    if start < 0:
        return None
    x, y = (start // 3) % shot.width, (start // 3) // shot.width
    end = x
    # The box's shadow darkens the row a little.
    while end < shot.width and close_to(shot.pixel(end, y), PAGE_BACKGROUND, 4):
        end += 1
    return x, y, end - x


def place_on(shot, scale):
    """The window's place found from the page on a screenshot: the page's
    width tells how much the window was scaled."""
    found = find_page(shot)
    if not found:
        return None
    x, y, width = found
    factor = width / PAGE_W
    if abs(factor - scale) * PAGE_W < 2:
        factor = scale
    return Place(x - factor * BROWSER[0], y - factor * BROWSER[1], factor)


@functools.lru_cache(maxsize=None)
def picture_points(scale):
    """Points of the picture (logical pixels) where it is opaque and even
    around (so a scaled-down window shows the same colour there), away
    from the page, the buttons and the confirmation: (point, colour at
    the scale's art)."""
    art = layout.PICTURE if scale == 1 else layout.PICTURE_2X
    points = []
    for y in range(20, HEIGHT - 20, 45):
        for x in range(20, WIDTH - 20, 45):
            if BROWSER[0] - 8 <= x <= BROWSER[0] + PAGE_W + 8 and BROWSER[1] - 8 <= y <= BROWSER[1] + PAGE_H + 8:
                continue
            if x > 1120 and y < 200:  # the close and minimise buttons
                continue
            if BOX[0] - 8 <= x <= BOX[0] + BOX_W + 8 and BOX[1] - 8 <= y <= BOX[1] + BOX_H + 8:
                continue
            around = [image_rgba(art, scale * (x + dx), scale * (y + dy)) for dx in (-3, 0, 3) for dy in (-3, 0, 3)]
            if all(p[3] == 255 and close_to(p, around[4], 4) for p in around):
                points.append(((x, y), around[4][:3]))
    return points


def shows_page(shot, place):
    """Whether the screenshot shows the page's background at its corner
    and its golden login button, with the window at place."""
    return close_to(shot.pixel(*place.at(layout.page(layout.PAGE_CORNER))) or (0, 0, 0), PAGE_BACKGROUND, 3) \
        and golden(shot.pixel(*place.at(layout.page(layout.LOGIN_BUTTON))) or (0, 0, 0))


def native_page_program(directory):
    """native_page.c built into directory (a plain GTK and WebKit
    window), or None without a compiler."""
    if not (shutil.which("cc") and shutil.which("pkg-config")):
        return None
    program = os.path.join(directory, "native-page")
    flags = subprocess.run(["pkg-config", "--cflags", "--libs", "webkit2gtk-4.1"], check=True,
                           stdout=subprocess.PIPE, text=True).stdout.split()
    subprocess.run(["cc", "-O2", "-o", program, os.path.join(layout.SOURCE_DIR, "tests", "e2e", "support",
                                                             "native_page.c")] + flags, check=True)
    return program


class NativeRow:
    """One row: a session, the demo and the shell in it."""

    def __init__(self, test, row, session=None, demo=None):
        """row: a name of ROWS, whose session is started, or the name the
        screenshots are kept under with the session given."""
        self.test, self.row = test, row
        if not session:
            session = NativeWaylandSession(**ROWS[row])
            test.addCleanup(session.close)
        self.session = session
        self.scale = session.scale
        self.demo = demo or test.new_demo()
        self.shell = test.new_shell(self.session, self.demo.host)
        self.place = None
        self.steps = 0

    def can(self, what):
        return self.session.can(what)

    def skip_unless(self, *whats):
        for what in whats:
            self.session.require(self.test, what)

    def keep(self, shot, step):
        """Keeps a screenshot under e2e-artifacts/wayland-native/,
        numbered in the row's order; answers its path."""
        self.steps += 1
        return self.session.write_png(shot, artefact("wayland-native", "%s-%02d-%s.png" % (
            self.row, self.steps, step)))

    def wait_shot(self, predicate, step, timeout=20):
        """Screenshots until predicate(shot) holds; keeps the last one and
        fails with its path when the time is up."""
        last = {}

        def holds():
            last["shot"] = self.session.shot()
            return predicate(last["shot"])
        try:
            wait_until(holds, timeout=timeout, interval=0.5, what=step)
        except AssertionError:
            self.test.fail("%s: no %s on screen (see %s)" % (self.row, step, self.keep(last["shot"], step)))
        self.keep(last["shot"], step)
        return last["shot"]

    def wait_page(self, step, timeout=90):
        """Waits until the screen shows the page with its login button in
        the window's place; answers that place and keeps the screenshot."""
        seen = {}

        def shown():
            shot = self.session.shot()
            if self.can(PLACE):
                rect = self.session.window_rect(app_id=APP_ID)
                place = Place(rect[0], rect[1], self.scale) if rect else None
            else:
                place = place_on(shot, self.scale)
            seen["place"], seen["shot"] = place, shot
            return (shot, place) if place and shows_page(shot, place) else None
        try:
            shot, self.place = wait_until(shown, timeout=timeout, interval=0.5, what="the page")
        except AssertionError:
            self.test.fail("%s, %s: the page is not on screen in the window (at %s; see %s)" % (
                self.row, step, seen.get("place"), self.keep(seen["shot"], step)))
        self.keep(shot, step)
        return shot

    def whole(self, shot, place, what):
        """Fails unless the window is inside the screen and shows the whole
        picture around the page."""
        width, height = place.size()
        self.test.assertTrue(place.x >= -1 and place.y >= -1 and place.x + width <= shot.width + 1 and
                             place.y + height <= shot.height + 1,
                             "%s, %s: the window (%s, %dx%d) is not inside the %dx%d screen" % (
                                 self.row, what, place, width, height, shot.width, shot.height))
        # At the output's scale where it fits; else scaled down to fit,
        # keeping its proportions.
        fit = min(self.scale, shot.width / WIDTH, shot.height / HEIGHT)
        self.test.assertAlmostEqual(place.factor, fit, delta=0.005,
                                    msg="%s, %s: the window is %dx%d on a %dx%d screen" % (
                                        self.row, what, width, height, shot.width, shot.height))
        tolerance = 6 if place.factor == int(place.factor) else 14
        wrong = ["%s: %s, not %s" % (p, shot.pixel(*place.at(p)), colour)
                 for p, colour in picture_points(int(place.factor) if place.factor >= 1 else 1)
                 if not close_to(shot.pixel(*place.at(p)) or (0, 0, 0), colour, tolerance)]
        self.test.assertFalse(wrong, "%s, %s: the picture is not whole: %s" % (self.row, what, "; ".join(wrong[:6])))

    def confirmation_matches(self, shot):
        """How many of the confirmation's border points (its golden frame,
        which nothing under it has) show the backdrop's colour, drawn
        centred over the window."""
        backdrop = layout.CONFIRM_BACKDROP if self.place.factor < 1.5 else layout.CONFIRM_BACKDROP_2X
        art = 1 if self.place.factor < 1.5 else 2
        tolerance = 10 if self.place.factor in (1, 2) else 40
        # Scaled by a fraction, a one-pixel line of the frame falls on the
        # screen pixel on either side of where its point maps.
        near = [(0, 0)] if self.place.factor == int(self.place.factor) else \
            [(dx, dy) for dx in (-1, 0, 1) for dy in (-1, 0, 1)]

        def matches(px, py):
            x, y = self.place.at((BOX[0] + px, BOX[1] + py))
            return any(close_to(shot.pixel(x + dx, y + dy) or (0, 0, 0), image_rgba(backdrop, art * px, art * py)[:3],
                                tolerance) for dx, dy in near)
        return sum(matches(px, py) for px, py in CONFIRMATION_FRAME)

    def confirmation_shown(self, shot):
        return self.confirmation_matches(shot) == len(CONFIRMATION_FRAME)

    def confirmation_gone(self, shot):
        return self.confirmation_matches(shot) <= 1


class WaylandNative(ShellTestCase):
    def run_row(self, row):
        run = NativeRow(self, row)
        session = run.session

        # One window, whole, with the page in its place.
        if session.can(SCREEN):
            shot = run.wait_page("start")
            with self.subTest(check="whole picture"):
                run.whole(shot, run.place, "start")
        else:
            run.place = Place(0, 0, run.scale)
        with self.subTest(check="one window"):
            run.skip_unless(PLACE)
            # Undecorated: the compositor draws nothing around it.
            windows = session.windows_of(run.shell.proc.pid)
            self.assertEqual([(w["app_id"], w["title"], w["rect"][2:], w["frame"] == w["rect"]) for w in windows],
                             [(APP_ID, TITLE, (WIDTH * run.scale, HEIGHT * run.scale), True)], "%s: %s" % (row, windows))

        with self.subTest(check="drag moves picture and page"):
            run.skip_unless(POINTER, SCREEN)
            before = run.place
            x, y = before.at(PICTURE_GRIP)
            dx, dy = (int(round(before.factor * d)) for d in DRAG)
            session.drag(x, y, x + dx, y + dy)
            if session.can(MOVE):
                shot = run.wait_page("dragged")
                self.assertTrue(abs(run.place.x - (before.x + dx)) <= 2 and abs(run.place.y - (before.y + dy)) <= 2,
                                "%s: the drag left the window at %s, from %s by %s" % (row, run.place, before, (dx, dy)))
            else:
                # Nothing moves: the window stays whole where it was.
                shot = run.wait_page("dragged-stays")
                self.assertTrue(abs(run.place.x - before.x) <= 1 and abs(run.place.y - before.y) <= 1,
                                "%s: the window moved from %s to %s" % (row, before, run.place))
            run.whole(shot, run.place, "dragged")

        with self.subTest(check="close asks, Escape cancels"):
            run.skip_unless(POINTER, SCREEN, KEYS)
            session.click(*run.place.at(CLOSE_BUTTON))
            run.wait_shot(run.confirmation_shown, "confirmation")
            if session.can(PLACE):
                self.assertEqual(len(session.windows_of(run.shell.proc.pid)), 1,
                                 "%s: the confirmation is drawn inside the one window" % row)
            session.key("Escape")
            run.wait_shot(run.confirmation_gone, "confirmation-cancelled")
            self.assertIsNone(run.shell.proc.poll(), "%s: the shell stays after Escape" % row)
            run.wait_page("cancelled")

        with self.subTest(check="minimise and show again"):
            run.skip_unless(MINIMISE, POINTER, SCREEN)
            session.click(*run.place.at(MINIMISE_BUTTON))
            run.wait_shot(lambda shot: not shows_page(shot, run.place), "minimised")
            session.restore(APP_ID)
            run.wait_page("restored")

        uid = DEMO_UID
        with self.subTest(check="keys reach the page"):
            # mutter's page cannot be seen to have loaded before typing.
            run.skip_unless(POINTER, KEYS, SCREEN)
            run.wait_page("before-typing")
            # After the window has been moved, the keys of the first click
            # into the page can go astray on sway and kwin (the keyboard
            # comes back to the window late): the field is clicked twice,
            # at a hand's pace, before its text goes key by key.
            for _ in range(2):
                session.click(*run.place.at(layout.page(layout.ACCOUNT_FIELD)))
                time.sleep(0.5)
            session.key("End")
            for _ in range(len(DEMO_UID) + 4):
                session.key("BackSpace")
            session.type(TYPED[row])
            # The page takes the keys and the pointer by separate ways: the
            # last keys must be in before the login button is pressed.
            time.sleep(0.5)
            uid = TYPED[row]

        with self.subTest(check="login through the page"):
            run.skip_unless(POINTER)
            button = run.place.at(layout.page(layout.LOGIN_BUTTON))
            if session.can(SCREEN):
                run.wait_page("before-login")
                session.click(*button)
            else:
                # The page cannot be seen to have loaded: the button is
                # clicked until the shell logs in.
                def logged_in():
                    session.click(*button)
                    return run.shell.proc.poll() is not None
                wait_until(logged_in, timeout=90, interval=2, what="%s: a login through the page" % row)
            try:
                status = run.shell.wait_exit(60)
            except subprocess.TimeoutExpired:
                path = run.keep(session.shot(), "not-logged-in") if session.can(SCREEN) else "no screenshot"
                self.fail("%s: the shell did not end after the login click at %s (see %s)" % (row, button, path))
            self.assertEqual(status, 16, run.shell.output()[-2000:])
            lines = run.shell.log_lines()
            self.assertTrue(lines and '"uid":"%s"' % uid in lines[0], "%s: log.txt has %s" % (row, lines))

    def test_sharpness_sway_scale_two(self):
        """The page at output scale 2 holds at least 90% of the fine
        detail of the same page in a plain WebKit window at scale 2."""
        folder = tempfile.mkdtemp(prefix="native-page-")
        self.addCleanup(shutil.rmtree, folder, True)
        program = native_page_program(folder)
        if not program:
            self.skipTest("no C compiler to build the plain WebKit window")
        session = NativeWaylandSession("sway", scale=2)
        self.addCleanup(session.close)
        demo = self.new_demo()
        url = "http://%s/client" % demo.host

        # What the shell sets for WebKit on a machine without a GPU, without
        # which WebKit shows no page here.
        env = dict(session.env, WEBKIT_DISABLE_DMABUF_RENDERER="1", WEBKIT_DISABLE_COMPOSITING_MODE="1")
        with open(os.path.join(folder, "reference.out"), "w") as out:
            reference = subprocess.Popen([program, "Reference", str(PAGE_W), str(PAGE_H), url], env=env,
                                         stdout=out, stderr=subprocess.STDOUT)
        self.addCleanup(lambda: reference.poll() is None and (reference.kill(), reference.wait()))

        def reference_page():
            rect = session.window_rect(title="Reference")
            if not rect:
                return None
            shot = session.shot()
            place = Place(rect[0] - 2 * BROWSER[0], rect[1] - 2 * BROWSER[1], 2)
            return shot if shows_page(shot, place) else None
        shot = wait_until(reference_page, timeout=90, interval=0.5, what="the plain WebKit window's page")
        rect = session.window_rect(title="Reference")
        self.assertEqual(rect[2:], (2 * PAGE_W, 2 * PAGE_H))
        session.write_png(shot, artefact("wayland-native", "sharpness-reference.png"))
        wanted = fine_detail(shot, rect[0], rect[1], 2 * PAGE_W, 2 * PAGE_H)
        reference.terminate()
        reference.wait(10)

        run = NativeRow(self, "sharpness", session, demo)
        shot = run.wait_page("shell")
        self.assertEqual(run.place.factor, 2)
        corner = run.place.at(BROWSER)
        got = fine_detail(shot, corner[0], corner[1], 2 * PAGE_W, 2 * PAGE_H)
        # The reference shows text and edges at the device's resolution
        # (about 6 here); a page drawn at scale 1 and doubled scores 0, or
        # at most 83% of it when doubled smoothly.
        self.assertGreater(wanted, 2.0, "the plain WebKit page shows too little detail to compare with")
        self.assertGreaterEqual(got, 0.9 * wanted, "the shell's page detail %.3f against the plain WebKit window's "
                                                   "%.3f" % (got, wanted))

    def pointer_lands(self, row):
        """Moves, clicks and a drag reach a plain GTK window at the points
        aimed at, in order: each press and release where it was asked,
        however far the pointer went since the last one. What this checks
        is the session's pointer, not the shell."""
        session = NativeWaylandSession(**ROWS[row])
        self.addCleanup(session.close)
        session.require(self, POINTER)
        session.require(self, SCREEN)
        folder = tempfile.mkdtemp(prefix="native-page-")
        self.addCleanup(shutil.rmtree, folder, True)
        program = native_page_program(folder)
        if not program:
            self.skipTest("no C compiler to build the plain GTK window")
        output = os.path.join(folder, "pointer.out")
        with open(output, "w") as out:
            window = subprocess.Popen([program, "Pointer", str(POINTER_WINDOW[0]), str(POINTER_WINDOW[1])],
                                      env=session.env, stdout=out, stderr=subprocess.STDOUT)
        self.addCleanup(lambda: window.poll() is None and (window.kill(), window.wait()))

        # The window on the screen: the first row of its first colour as
        # long as the window is wide.
        pattern = bytes(POINTER_WINDOW_COLOUR) * POINTER_WINDOW[0]

        def corner():
            shot = session.shot()
            start = shot.rgb.find(pattern)
            while start >= 0 and start % 3:
                start = shot.rgb.find(pattern, start + 1)
            return None if start < 0 else ((start // 3) % shot.width, (start // 3) // shot.width)
        left, top = wait_until(corner, timeout=30, interval=0.5, what="%s: the plain window on screen" % row)

        expected = []
        for step in POINTER_STEPS:
            points = [(left + x, top + y) for x, y in zip(step[1::2], step[2::2])]
            if step[0] == "click":
                session.click(*points[0])
                expected += [("press",) + step[1:3], ("release",) + step[1:3]]
            else:
                session.drag(*(points[0] + points[1]))
                expected += [("press",) + step[1:3], ("release",) + step[3:5]]
            # Past GTK's double-click time, though no two clicks are near.
            time.sleep(0.45)

        def reported():
            with open(output) as f:
                got = [tuple(line.split()) for line in f]
            got = [(words[0], int(words[2]), int(words[3])) for words in got
                   if words[0] in ("press", "press2", "press3", "release") and words[1] == "1"]
            return got if len(got) >= len(expected) else None
        try:
            got = wait_until(reported, timeout=10, interval=0.2, what="the presses")
        except AssertionError:
            with open(output) as f:
                self.fail("%s: the window told only %s of the %d presses and releases" % (
                    row, f.read().splitlines(), len(expected)))
        self.assertEqual(got, expected, "%s: where the presses and releases landed (window pixels), window at %s"
                         % (row, (left, top)))


for _row in ROWS:
    setattr(WaylandNative, "test_" + _row, lambda self, row=_row: self.run_row(row))
for _row in POINTER_ROWS:
    setattr(WaylandNative, "test_pointer_lands_" + _row, lambda self, row=_row: self.pointer_lands(row))


class FineDetail(unittest.TestCase):
    """The sharpness measure on pictures whose answer is known."""

    def test_cases(self):
        def picture(width, height, colour):
            return Screenshot(width, height, b"".join(bytes(colour(x, y)) for y in range(height) for x in range(width)))

        cases = [
            # name, picture, expected score
            ("even colour", picture(8, 8, lambda x, y: (40, 90, 200)), 0.0),
            ("doubled pixels", picture(8, 8, lambda x, y: (255 * ((x // 2 + y // 2) % 2),) * 3), 0.0),
            # Each 2 x 2 cell: two black and two white pixels, each 127.5
            # from the cell's mean.
            ("one-pixel checks", picture(8, 8, lambda x, y: (255 * ((x + y) % 2),) * 3), 127.5),
            ("one-pixel stripes, red only", picture(8, 8, lambda x, y: (255 * (x % 2), 0, 0)), 127.5 / 3 ** 0.5),
            # The same stripes softened score less.
            ("softened stripes", picture(8, 8, lambda x, y: (96 + 64 * (x % 2),) * 3), 32.0),
        ]
        for name, shot, expected in cases:
            with self.subTest(name):
                self.assertAlmostEqual(fine_detail(shot, 0, 0, shot.width, shot.height), expected, places=3)


if __name__ == "__main__":
    unittest.main()
