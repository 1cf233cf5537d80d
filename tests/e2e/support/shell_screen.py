"""The running shell as the player sees it on a display: its one window, the
points of its picture and page on the screen, and waits for what shows
in it (the main window placed, the login page, the download, the
confirmation)."""

import layout
from pictures import close_to, golden, image_pixel
from waiting import wait_until


class ShellScreen:
    """The window of the shell process proc on display."""

    def __init__(self, display, proc):
        self.display = display
        self.proc = proc
        self.window, self.origin, self.scale = None, None, 1  # set by placed()

    def main_window(self, timeout=90):
        """The main window, once it is mapped."""
        return wait_until(lambda: self.display.windows("Quorin"), timeout=timeout, what="the main window")[0]

    def placed(self, scale=1, fit=1, timeout=90):
        """Waits for the main window at the picture's size times scale (in
        device pixels) and times fit, the factor the shell scales itself
        down by where the screen's work area is smaller than the picture
        (its size then rounded either way); answers its corner, kept for
        at()."""
        self.window = self.main_window(timeout)
        self.scale = scale * fit
        size = (layout.WIDTH * self.scale, layout.HEIGHT * self.scale)

        def at_size():
            x, y, width, height = self.display.geometry(self.window)
            return (x, y) if abs(width - size[0]) < 1 and abs(height - size[1]) < 1 else None
        self.origin = wait_until(at_size, what="the main window at the picture's size")
        return self.origin

    def at(self, point):
        """A point of the main window (logical pixels) on the screen."""
        return self.origin[0] + round(self.scale * point[0]), self.origin[1] + round(self.scale * point[1])

    def page_at(self, point):
        """A point of the page (logical pixels) on the screen."""
        return self.at(layout.page(point))

    def click(self, point):
        self.display.click(*self.at(point))

    def windows(self):
        """The shell's windows on screen."""
        return [w for w in self.display.all_windows(self.proc.pid) if self.display.is_mapped(w)]

    def picture_pixel(self, x, y):
        """The picture's colour at a device pixel of the main window, from
        the art drawn at the scale (1 or 2)."""
        return image_pixel(layout.PICTURE if self.scale == 1 else layout.PICTURE_2X, x, y)

    def picture_at(self, point):
        """The picture's colour at a point of the main window (logical
        pixels)."""
        return self.picture_pixel(*(self.scale * c for c in point))

    def controls(self):
        """Waits for the panel's close button drawn over the picture (the
        player clicks what is there)."""
        under = self.picture_at(layout.CLOSE_BUTTON)
        wait_until(lambda: not close_to(self.display.pixels()(*self.at(layout.CLOSE_BUTTON)), under, 8),
                   what="the close button on screen")

    def shows_page(self, *golden_points, dark=(), shot=None):
        """Whether the screen (or the screenshot shot) shows the demo pages'
        golden colour at every one of golden_points and at none of dark
        (page points)."""
        pixel = self.display.pixels(shot)
        return (all(golden(pixel(*self.page_at(p))) for p in golden_points) and
                not any(golden(pixel(*self.page_at(p))) for p in dark))

    def wait_login_page(self, timeout=60):
        """Waits until the browser shows the demo's login page."""
        wait_until(lambda: self.shows_page(layout.LOGIN_ONLY, dark=[layout.RETRY_BUTTON]), timeout=timeout,
                   what="the login page on screen")

    def wait_browser_shown(self, timeout=60):
        """Waits until the browser is on screen with some page: the page's
        corner shows neither the picture beneath it nor a window not yet
        drawn (black)."""
        corner = layout.page(layout.PAGE_CORNER)
        under = self.picture_at(corner)

        def shown():
            colour = self.display.pixels()(*self.at(corner))
            return colour != (0, 0, 0) and not close_to(colour, under, 8)
        wait_until(shown, timeout=timeout, what="the browser on screen")

    def click_login(self, timeout=60):
        """Clicks the login page's button once the page is on screen."""
        if not self.origin:
            self.placed()
        self.wait_login_page(timeout)
        self.click(layout.page(layout.LOGIN_BUTTON))

    def shows_download(self):
        """Whether the download's progress box is on screen."""
        corner = (layout.PROGRESS_BOX[0] + 5, layout.PROGRESS_BOX[3] - 5)
        return self.display.pixels()(*self.at(corner)) == layout.PROGRESS_BACKGROUND

    def confirmation(self):
        """Waits for the close confirmation drawn inside the main window,
        centred in it, while the main window stays the shell's only window
        on screen; answers its corner in screen pixels."""
        backdrop = layout.CONFIRM_BACKDROP if self.scale == 1 else layout.CONFIRM_BACKDROP_2X
        x, y = self.at(layout.BOX)
        # Its picture where nothing covers it, from its top left corner
        # pixel on; the pixel above and left of that corner is still the
        # main window's picture: the box is exactly in its place.
        outside = self.picture_pixel(x - self.origin[0] - 1, y - self.origin[1] - 1)

        def drawn():
            pixel = self.display.pixels()
            return close_to(pixel(x - 1, y - 1), outside, 8) and all(
                close_to(pixel(x + self.scale * px, y + self.scale * py),
                         image_pixel(backdrop, self.scale * px, self.scale * py), 8)
                for px, py in layout.BOX_PLAIN)
        wait_until(drawn, what="the close confirmation drawn in the main window")
        windows = self.windows()
        if windows != [self.window]:
            raise AssertionError("the confirmation shows with windows %s besides the main window %s on screen" %
                                 ([w for w in windows if w != self.window], self.window))
        return x, y

    def confirmation_gone(self):
        """Waits until the picture shows again where the confirmation was."""
        x, y = self.at(layout.BOX)
        wait_until(lambda: (lambda pixel: all(
            close_to(pixel(x + self.scale * px, y + self.scale * py),
                     self.picture_at((layout.BOX[0] + px, layout.BOX[1] + py)), 8)
            for px, py in layout.BOX_OVER_PICTURE))(self.display.pixels()), what="the confirmation to close")

    def answer_confirmation(self, button):
        """Clicks CONFIRM or CANCEL in the confirmation on screen."""
        x, y = self.confirmation()
        self.display.click(x + self.scale * button[0], y + self.scale * button[1])

    def wait_exit(self, timeout=30):
        """The shell's exit status, once it has ended."""
        return self.proc.wait(timeout)
