"""Where things are in the shell's window, in logical pixels of the main
window (multiply by the scale on a scaled display, and by the factor the
shell scales itself down by on a screen too small for it), and in the operator
demo's pages: the one place tests, the demo and benchmarks take the points
they look at and click from."""

import os

SOURCE_DIR = os.environ.get("QUORIN_SOURCE_DIR") or os.path.normpath(
    os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", ".."))
ART = os.path.join(SOURCE_DIR, "src", "res", "art")
PICTURE = os.path.join(ART, "background_155.png")
PICTURE_2X = os.path.join(ART, "background_155@2x.png")
CONFIRM_BACKDROP = os.path.join(ART, "confirm_backdrop_177.bmp")
CONFIRM_BACKDROP_2X = os.path.join(ART, "confirm_backdrop_177@2x.bmp")

# The main window has the picture's size; the panel, drawn inside it,
# covers all of it.
WIDTH, HEIGHT = 1334, 725
# The browser's corner; page points below are relative to it.
BROWSER = (560, 177)
# The panel's own buttons (their centres).
CLOSE_BUTTON = (1208 + 27, 115 + 27)
MINIMISE_BUTTON = (1173 + 19, 137 + 19)
# Opaque picture under the see-through part of the panel: where the
# player grabs the window to drag it.
PICTURE_GRIP = (300, 400)
# Picture left of the page.
PICTURE_BESIDE = (520, 500)

# The operator demo's login page (page pixels): its corner, the account
# field, the golden login button's centre (where its label is) and a point
# of the button below the label; the offline page's retry button, which
# sits higher.
PAGE_CORNER = (5, 5)
ACCOUNT_FIELD = (315, 116)
LOGIN_BUTTON = (315, 354)
LOGIN_ONLY = (315, 370)
RETRY_BUTTON = (315, 318)
PAGE_BACKGROUND = (0x0d, 0x17, 0x30)

# The close confirmation: its size, centred in the main window, and its two
# buttons' centres inside it.
BOX_W, BOX_H = 256, 110
BOX = ((WIDTH - BOX_W) // 2, (HEIGHT - BOX_H) // 2)
CONFIRM = (40 + 37, 72 + 13)
CANCEL = (140 + 37, 72 + 13)
# Points of the confirmation's picture that no text or button covers: two
# corners of its gold frame and three of its blue inside, which differ
# from what lies beneath the confirmation (picture or page).
BOX_PLAIN = ((0, 0), (255, 109), (3, 3), (125, 60), (20, 80))
# Points of the box that lie over the picture, left of the page: where the
# picture shows again once the confirmation has gone.
BOX_OVER_PICTURE = ((3, 3), (20, 80))

# The download's progress box (left, top, right, bottom) over the picture,
# and its background colour.
PROGRESS_BOX = (52, 440, 472, 545)
PROGRESS_BACKGROUND = (13, 23, 48)


def page(point):
    """A page point in main-window pixels."""
    return BROWSER[0] + point[0], BROWSER[1] + point[1]
