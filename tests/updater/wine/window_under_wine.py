#!/usr/bin/env python3
"""The Windows TervaneUpdater.exe with its window, under Wine on a virtual X
display, against the real database server and a local HTTP server: the
window offering release 1.0.1, the download's progress window over it, and
the message of a tampered release that is refused. Each state is taken from
the screen and checked: every text stands inside its box, in its colour,
clearly on the picture around it.

Usage: window_under_wine.py UPDATER_EXE STAND_IN_EXE WINE SCHEMA_SQL SIGN_RELEASE [OUTPUT_FOLDER]

With OUTPUT_FOLDER the pictures of the program's windows are kept there as
windows-offered.png, windows-downloading.png and windows-refused.png.
The database is the one the test environment names (TERVANE_TEST_DB_*); the
test is skipped (status 77) without it unless TERVANE_TEST_REQUIRE_DB is set,
and without Xvfb, xdotool or ImageMagick's import.
"""
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile
import time

from wine_installation import SKIPPED, Installation, database_environment

updater_exe, stand_in_exe, wine, schema_sql, sign_release = sys.argv[1:6]
output_folder = sys.argv[6] if len(sys.argv) > 6 else None
failures = []

# The main window's layout (updater/ui/window_layout.h), in its inside, and
# the colours of its picture and texts.
CLIENT = (412, 423)
LIGHT_BAND_TOP = 346
PAPER_EDGE = (0xc8, 0xa8, 0x5a)
NIGHT_BLUE = (0x0b, 0x2a, 0x4a)
WHITE, YELLOW, MAROON = (255, 255, 255), (255, 255, 0), (0x80, 0, 0)
SCARICA = (156, 218, 237, 25)
# Each text on the picture: its box (the releases' lines from the captions'
# left to just past the releases' right edge), its colour, the states that show it.
TEXTS = [
    ("the warning", (160, 9, 233, 57), YELLOW, ("offered", "downloading", "refused")),
    ("the installed release", (180, 136, 191, 15), YELLOW, ("offered", "downloading", "refused")),
    ("its caption", (180, 136, 191, 15), WHITE, ("offered", "downloading", "refused")),
    ("the offered release", (180, 161, 191, 15), YELLOW, ("offered", "downloading", "refused")),
    ("its caption", (180, 161, 191, 15), WHITE, ("offered", "downloading", "refused")),
    ("the download warning", (118, 354, 286, 42), MAROON, ("downloading",)),
]
PICTURE_ONLY = (20, 20)  # the dark corner, never covered
SCREEN = (800, 600)
MARGIN = 12
# A release large enough that its slow download stays on the screen.
SLOW_RELEASE_BYTES = 3 << 20


def check(condition, what):
    if not condition:
        failures.append(what)
        print("FAILED: " + what, file=sys.stderr)
    return condition


def luminance(colour):
    def linear(v):
        v /= 255.0
        return v / 12.92 if v <= 0.03928 else ((v + 0.055) / 1.055) ** 2.4
    r, g, b = colour
    return 0.2126 * linear(r) + 0.7152 * linear(g) + 0.0722 * linear(b)


def contrast(a, b):
    la, lb = luminance(a), luminance(b)
    return (max(la, lb) + 0.05) / (min(la, lb) + 0.05)


def near(a, b, tolerance=40):
    return all(abs(x - y) <= tolerance for x, y in zip(a, b))


class Screen:
    """The display's pixels at one moment."""

    def __init__(self, display):
        # A window being mapped can make one reading fail.
        for attempt in range(5):
            taken = subprocess.run(["import", "-display", display, "-window", "root", "-depth",
                                    "8", "ppm:-"], capture_output=True)
            if taken.returncode == 0:
                break
            time.sleep(0.2)
        else:
            sys.exit("the screen cannot be read: " + taken.stderr.decode(errors="replace"))
        data = taken.stdout
        header = re.match(rb"P6\s+(\d+)\s+(\d+)\s+255\s", data)
        self.width, self.height = int(header.group(1)), int(header.group(2))
        self.pixels = data[header.end():]

    def at(self, x, y):
        i = 3 * (y * self.width + x)
        return tuple(self.pixels[i:i + 3])

    def window_origin(self):
        """The top left corner of the main window's inside, found by the
        picture's paper edge, a line of one colour as wide as the window."""
        for y in range(self.height):
            run = 0
            for x in range(self.width):
                run = run + 1 if self.at(x, y) == PAPER_EDGE else 0
                if run == CLIENT[0]:
                    return x - CLIENT[0] + 1, y - LIGHT_BAND_TOP
        return None


def pixels_of(screen, origin, box):
    left, top, width, height = box
    ox, oy = origin
    return [(x, y, screen.at(ox + x, oy + y))
            for y in range(top, top + height) for x in range(left, left + width)]


def check_text(screen, origin, box, ink, what):
    """The text is drawn in its colour inside its box, ends inside it (no ink
    on its last row or column: nothing cut off), and contrasts by at least
    4.5 to 1 with the picture around the box."""
    inside = pixels_of(screen, origin, box)
    inked = [(x, y) for x, y, c in inside if near(c, ink)]
    if not check(len(inked) >= 20, "%s: drawn in #%02x%02x%02x" % ((what,) + ink)):
        return
    left, top, width, height = box
    check(all(x < left + width - 1 and y < top + height - 1 for x, y in inked),
          "%s: fits its box" % what)
    ring = [c for x, y, c in pixels_of(screen, origin, (left - 1, top - 1, width + 2, height + 2))
            if x in (left - 1, left + width) or y in (top - 1, top + height)]
    worst = min(contrast(ink, c) for c in ring)
    check(worst >= 4.5, "%s: contrast %.1f with the picture around it" % (what, worst))


def check_window(screen, state, covered):
    """The main window in `state`; its texts under the program's other
    windows (`covered`, screen boxes) are not looked at."""
    origin = screen.window_origin()
    if not check(origin is not None, "%s: the main window is on the screen" % state):
        return None
    ox, oy = origin
    check(ox >= 0 and oy >= 0 and ox + CLIENT[0] <= screen.width and
          oy + CLIENT[1] <= screen.height, "%s: the whole window is on the screen" % state)
    check(near(screen.at(ox + PICTURE_ONLY[0], oy + PICTURE_ONLY[1]), NIGHT_BLUE, 8),
          "%s: the picture is drawn" % state)
    for name, box, ink, states in TEXTS:
        left, top, width, height = box
        on_screen = (ox + left - 1, oy + top - 1, width + 2, height + 2)
        if state not in states or any(overlap(on_screen, c) for c in covered):
            continue
        check_text(screen, origin, box, ink, "%s: %s" % (state, name))
    return origin


def overlap(a, b):
    return a[0] < b[0] + b[2] and b[0] < a[0] + a[2] and a[1] < b[1] + b[3] and b[1] < a[1] + a[3]


def windows_named(display, pattern):
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", pattern],
                           env=dict(os.environ, DISPLAY=display), capture_output=True, text=True)
    return found.stdout.split()


def geometry(display, window):
    out = subprocess.run(["xdotool", "getwindowgeometry", "--shell", window],
                         env=dict(os.environ, DISPLAY=display), capture_output=True,
                         text=True).stdout
    values = dict(line.split("=", 1) for line in out.split() if "=" in line)
    return int(values["X"]), int(values["Y"]), int(values["WIDTH"]), int(values["HEIGHT"])


def wait_for(condition, seconds, step=0.25):
    end = time.time() + seconds
    while time.time() < end:
        result = condition()
        if result:
            return result
        time.sleep(step)
    return None


def offered(screen):
    """The window with "Scarica aggiornamenti" in place of the check."""
    origin = screen.window_origin()
    if not origin:
        return None
    x, y = origin[0] + SCARICA[0] + 4, origin[1] + SCARICA[1] + 4
    return origin if luminance(screen.at(x, y)) > 0.4 else None


def keep(display, state, origin):
    """The part of the screen under the program's windows, with a margin."""
    if not output_folder:
        return
    boxes = [geometry(display, w) for w in windows_named(display, "^TervaneUpdater|^Downloading")]
    boxes.append((origin[0], origin[1], CLIENT[0], CLIENT[1]))
    left = max(0, min(b[0] for b in boxes) - MARGIN)
    top = max(0, min(b[1] for b in boxes) - MARGIN)
    right = min(SCREEN[0], max(b[0] + b[2] for b in boxes) + MARGIN)
    bottom = min(SCREEN[1], max(b[1] + b[3] for b in boxes) + MARGIN)
    os.makedirs(output_folder, exist_ok=True)
    subprocess.run(["import", "-display", display, "-window", "root", "-crop",
                    "%dx%d+%d+%d" % (right - left, bottom - top, left, top), "+repage",
                    "-strip", os.path.join(output_folder, "windows-%s.png" % state)], check=True)


def run_state(db, display, wine_environment, state):
    options = {"offered": {}, "downloading": {"padding": SLOW_RELEASE_BYTES,
                                              "web_prefix": "/fault/slow"},
               "refused": {"tamper": True}}[state]
    # The program is ended in the middle of a download: the server would complain.
    with Installation(db, "window_" + state, stand_in_exe, schema_sql, sign_release,
                      quiet_server=True, **options) as setup:
        environment = dict(setup.environment, **wine_environment)
        program = subprocess.Popen([wine, updater_exe], env=environment, stdin=subprocess.DEVNULL,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            origin = wait_for(lambda: offered(Screen(display)), 90)
            if not check(origin is not None, "%s: release 1.0.1 is offered" % state):
                return
            if state != "offered":
                x, y = origin[0] + SCARICA[0] + SCARICA[2] // 2, origin[1] + SCARICA[1] + 12
                subprocess.run(["xdotool", "mousemove", str(x), str(y), "click", "1"],
                               env=environment, check=True)
            if state == "downloading":
                # "Downloading ... ..." once bytes arrive; the manifest and
                # its signature are quick, the archive is not.
                check(wait_for(lambda: windows_named(display, r"^Downloading \.\.\. \.\.\."), 60),
                      "downloading: the progress window is shown")
                time.sleep(4)
            if state == "refused":
                check(wait_for(lambda: windows_named(display, "^TervaneUpdater1$"), 120),
                      "refused: the message is shown")
                time.sleep(1)
            time.sleep(0.5)
            others = [geometry(display, w)
                      for w in windows_named(display, "^Downloading|^TervaneUpdater1$")]
            origin = check_window(Screen(display), state, others)
            if origin:
                keep(display, state, origin)
        finally:
            program.kill()
            subprocess.run([os.path.join(os.path.dirname(wine), "wineserver"), "-k"],
                           env=environment)
            program.wait()


def readable(display):
    return subprocess.run(["import", "-display", display, "-window", "root", "-depth", "8",
                           "ppm:-"], capture_output=True).returncode == 0


def start_display():
    """Xvfb on a free display number, once it answers. Other programs may be
    starting displays of their own at the same time: a number taken between
    the look and the start is tried again with another."""
    for number in random.sample(range(100, 1000), 10):
        if os.path.exists("/tmp/.X%d-lock" % number):
            continue
        display = ":%d" % number
        xvfb = subprocess.Popen(["Xvfb", display, "-screen", "0", "%dx%dx24" % SCREEN, "-dpi",
                                 "96", "-nolisten", "tcp"], stderr=subprocess.DEVNULL)
        if wait_for(lambda: xvfb.poll() is not None or readable(display), 10) and \
                xvfb.poll() is None:
            return xvfb, display
        xvfb.terminate()
        xvfb.wait()
    sys.exit("Xvfb does not start")


def main():
    db = database_environment()
    for tool in ("Xvfb", "xdotool", "import"):
        if not shutil.which(tool):
            print("skipped: %s is not installed" % tool)
            sys.exit(SKIPPED)
    scratch = tempfile.mkdtemp(prefix="tervane-window-")
    xvfb, display = start_display()
    # A Wine prefix of its own, started on this display.
    wine_environment = {"DISPLAY": display, "WINEPREFIX": os.path.join(scratch, "prefix"),
                        "WINEDEBUG": "-all"}
    try:
        subprocess.run([wine, "cmd", "/c", "exit"], env=dict(os.environ, **wine_environment),
                       stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, timeout=300)
        for state in ("offered", "downloading", "refused"):
            run_state(db, display, wine_environment, state)
    finally:
        subprocess.run([os.path.join(os.path.dirname(wine), "wineserver"), "-k"],
                       env=dict(os.environ, **wine_environment))
        xvfb.terminate()
        xvfb.wait()
        shutil.rmtree(scratch, ignore_errors=True)
    if failures:
        sys.exit("%d check(s) failed" % len(failures))
    print("passed")


main()
