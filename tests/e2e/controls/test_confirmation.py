"""The close confirmation in the running shell's window on a real X server:
where it appears, what it shows (a screenshot is kept for looking at), and
what its buttons and keys do."""

import subprocess
import unittest

from desktop import wait_until
from layout import BOX_H, BOX_W, CANCEL, CLOSE_BUTTON, CONFIRM, CONFIRM_BACKDROP
from pictures import close_to, image_pixel
from shell_test import ShellTestCase, artefact


class ConfirmationTest(ShellTestCase):
    def setUp(self):
        self.display = self.new_display()
        self.demo = self.new_demo(launcher=False)
        self.shell = self.new_shell(self.display, self.demo.host)
        self.shell.placed()
        self.shell.controls()

    def open_box(self):
        self.shell.click(CLOSE_BUTTON)
        return self.shell.confirmation()

    def test_appears_centred_in_the_window_with_its_picture_texts_and_buttons(self):
        # Found in its place, drawn inside the main window (confirmation()).
        bx, by = self.open_box()

        shot = self.display.screenshot(artefact("confirmation.png"))
        subprocess.run(["convert", shot, "-crop", "%dx%d+%d+%d" % (BOX_W + 40, BOX_H + 40, bx - 20, by - 20),
                        "+repage", artefact("confirmation-box.png")], check=True)
        # The picture, where no text or button lies over it.
        for x, y in [(3, 3), (250, 104), (125, 60), (20, 80)]:
            got, want = self.display.pixel(bx + x, by + y, shot), image_pixel(CONFIRM_BACKDROP, x, y)
            self.assertTrue(close_to(got, want), "(%d,%d): %s on screen, %s in the picture" % (x, y, got, want))
        # White text in the title's and the question's places.
        for name, (left, top, right, bottom) in [("title", (79, 10, 179, 40)), ("question", (28, 34, 228, 70))]:
            crop = subprocess.run(["convert", shot, "-crop", "%dx%d+%d+%d" % (right - left, bottom - top, bx + left,
                                                                               by + top),
                                   "-depth", "8", "txt:-"], check=True, stdout=subprocess.PIPE, text=True).stdout
            white = 0
            for line in crop.splitlines()[1:]:  # "x,y: (...)  #RRGGBB  ..."
                code = line.split("#")[1][:6]
                white += all(int(code[i:i + 2], 16) >= 0xE0 for i in (0, 2, 4))
            self.assertGreater(white, 10, name)
        # The two frames cover the picture where they are drawn.
        for x, y in [(76, 84), (176, 84)]:
            self.assertFalse(close_to(self.display.pixel(bx + x, by + y, shot), image_pixel(CONFIRM_BACKDROP, x, y), 8), (x, y))

        # Resting on the cancel frame shows its hover frame.
        before = self.display.pixel(bx + 176, by + 84)
        self.display.move(bx + CANCEL[0], by + CANCEL[1])
        wait_until(lambda: self.display.pixel(bx + 176, by + 84) != before, what="the hover frame")

        self.display.click(bx + CANCEL[0], by + CANCEL[1])
        self.shell.confirmation_gone()
        self.open_box()  # the shell ran on and answers
        self.assertIsNone(self.shell.proc.poll(), "cancel leaves the shell running")

    def escape_cancels_then(self, confirm):
        """Escape cancels the confirmation; opened again, confirm(corner)
        answers it, and the shell quits with 16. The keys reach the
        confirmation, drawn in the main window, through that window."""
        bx, by = self.open_box()
        self.display.move(bx + 120, by + 50)  # keys go where the pointer is when no window manager runs
        self.display.run("xdotool", "key", "Escape")
        self.shell.confirmation_gone()
        self.assertIsNone(self.shell.proc.poll(), "Escape leaves the shell running")

        confirm(self.open_box())
        self.assertEqual(self.shell.wait_exit(30), 16)

    def test_escape_cancels_and_the_confirm_button_quits_with_16(self):
        self.escape_cancels_then(lambda corner: self.display.click(corner[0] + CONFIRM[0], corner[1] + CONFIRM[1]))

    def test_escape_cancels_and_enter_quits_with_16(self):
        def enter(corner):
            self.display.move(corner[0] + 120, corner[1] + 50)
            self.display.run("xdotool", "key", "Return")
        self.escape_cancels_then(enter)

if __name__ == "__main__":
    unittest.main()
