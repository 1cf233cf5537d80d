"""The running shell as the player sees it on a display: its windows, the
points of its picture and page on the screen, and waits for what shows
(the main window placed, the login page, the download, the confirmation)."""

import layout
from pictures import close_to, golden, image_pixel
from waiting import wait_until


class ShellScreen:
    """The windows of the shell process proc on display."""

    def __init__(self, display, proc):
        self.display = display
        self.proc = proc
        self.window, self.origin, self.scale = None, None, 1  # set by placed()

    def main_window(self, timeout=90):
        """The main window, once it is mapped."""
        return wait_until(lambda: self.display.windows("Quorin"), timeout=timeout, what="the main window")[0]

    def placed(self, scale=1, timeout=90):
        """Waits for the main window at the picture's size (times scale, in
        device pixels); answers its corner, kept for at()."""
        self.window = self.main_window(timeout)
        self.scale = scale
        size = (layout.WIDTH * scale, layout.HEIGHT * scale)
        self.origin = wait_until(lambda: (lambda g: g[:2] if g[2:] == size else None)(
            self.display.geometry(self.window)), what="the main window at the picture's size")
        return self.origin

    def at(self, point):
        """A point of the main window (logical pixels) on the screen."""
        return self.origin[0] + self.scale * point[0], self.origin[1] + self.scale * point[1]

    def page_at(self, point):
        """A point of the page (logical pixels) on the screen."""
        return self.at(layout.page(point))

    def click(self, point):
        self.display.click(*self.at(point))

    def windows_of_size(self, width, height):
        """The shell's mapped windows of that size (logical pixels)."""
        size = (width * self.scale, height * self.scale)
        return [w for w in self.display.all_windows(self.proc.pid)
                if self.display.is_mapped(w) and self.display.geometry(w)[2:] == size]

    def panel(self):
        """The panel, once it is mapped over the main window."""
        return wait_until(lambda: [w for w in self.windows_of_size(layout.WIDTH, layout.HEIGHT) if w != self.window],
                          what="the panel")[0]

    def controls(self):
        """Waits for the panel with its close button on screen (the player
        clicks what is there); answers the panel."""
        panel = self.panel()
        under = image_pixel(layout.PICTURE, *layout.CLOSE_BUTTON) if self.scale == 1 else \
            image_pixel(layout.PICTURE_2X, *(2 * c for c in layout.CLOSE_BUTTON))
        wait_until(lambda: not close_to(self.display.pixels()(*self.at(layout.CLOSE_BUTTON)), under, 8),
                   what="the close button on screen")
        return panel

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
        under = image_pixel(layout.PICTURE, *corner) if self.scale == 1 else \
            image_pixel(layout.PICTURE_2X, *(2 * c for c in corner))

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
        """Waits for the close confirmation on screen, drawn; answers its
        corner in screen pixels."""
        backdrop = layout.CONFIRM_BACKDROP if self.scale == 1 else layout.CONFIRM_BACKDROP_2X

        def drawn():
            boxes = self.windows_of_size(layout.BOX_W, layout.BOX_H)
            if not boxes:
                return None
            x, y = self.display.geometry(boxes[0])[:2]
            pixel = self.display.pixels()
            # Two points of its picture that no text or button covers.
            points = [(self.scale * px, self.scale * py) for px, py in ((3, 3), (250, 104))]
            return (x, y) if all(close_to(pixel(x + px, y + py), image_pixel(backdrop, px, py), 8)
                                 for px, py in points) else None
        return wait_until(drawn, what="the close confirmation")

    def confirmation_gone(self):
        wait_until(lambda: not self.windows_of_size(layout.BOX_W, layout.BOX_H), what="the confirmation to close")

    def answer_confirmation(self, button):
        """Clicks CONFIRM or CANCEL in the confirmation on screen."""
        x, y = self.confirmation()
        self.display.click(x + self.scale * button[0], y + self.scale * button[1])

    def wait_exit(self, timeout=30):
        """The shell's exit status, once it has ended."""
        return self.proc.wait(timeout)
