#!/usr/bin/python3
"""Makes the pictures of docs/images/ again, each as the docs say it was
made: the headless snapshots and film of the README's and the key-script
page's scripts, the window under a virtual X display, the web page in
headless Chromium at a desktop's and a phone's size.

usage: docs-pictures.py VEV PAGE_FOLDER OUTPUT_FOLDER   (scripts/docs-pictures runs it)
"""

import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "support"))
from vevtest import browser  # noqa: E402
from vevtest.display import Window, start_xvfb, window_env  # noqa: E402
from vevtest.page import Server, open_page  # noqa: E402
from vevtest.pictures import write_png  # noqa: E402

CLOCK = "12:00:00.00"
# The scripts of the README and of the key-script page's examples.
MENU_AND_EXIT = "3{enter}8{enter}{shot main-menu}11{enter}{shot exit-screen} "
CUBE = "3{enter}10{enter}4{enter}1{enter}n{enter}8{enter} {wait 12}{shot display-cube}q11{enter}  "
TEXTURE = ("3{enter}10{enter}4{enter}1{enter}y{enter}12{enter}1{enter}1{enter}2{enter}{enter} 8{enter} "
           "{wait 2600}{shot display-texture}q11{enter}  ")
# The window: one cube, moved left and forwards with the keypad (NumLock off, then on).
WINDOW_KEYS = [("type", "2"), ("key", "Return"), ("type", "10"), ("key", "Return"), ("type", "4"),
               ("key", "Return"), ("type", "1"), ("key", "Return"), ("type", "n"), ("key", "Return"),
               ("type", "8"), ("key", "Return"), ("key", "space"), ("key", "KP_4"), ("key", "Num_Lock"),
               ("key", "KP_8")]
# The page: the README's link to the textured face.
PAGE_KEYS = "3{enter}10{enter}4{enter}1{enter}y{enter}12{enter}1{enter}1{enter}2{enter}{enter}%208{enter}%20"


def headless(vev, out):
    with tempfile.TemporaryDirectory() as shots:
        for keys in (MENU_AND_EXIT, CUBE, TEXTURE):
            subprocess.run([vev, "--headless", "--keys", keys, "--snapshots", shots], check=True, timeout=300)
        for name in ("main-menu", "exit-screen", "display-cube", "display-texture"):
            shutil.copy(os.path.join(shots, name + ".png"), os.path.join(out, name + ".png"))
    film = os.path.join(out, "textured-display.gif")
    if os.path.exists(film):
        os.remove(film)
    subprocess.run([vev, "--headless", "--keys", TEXTURE, "--snapshots", tempfile.mkdtemp(), "--capture", film],
                   check=True, timeout=600)


def window(vev, out):
    server = start_xvfb()
    try:
        shown = Window([vev, "--clock", CLOCK], window_env(server.name), server.name)
        try:
            shown.press(WINDOW_KEYS)
            time.sleep(2.0)  # the display loop draws the moved cube
            write_png(os.path.join(out, "window-display-loop.png"), shown.grab())
        finally:
            shown.stop()
    finally:
        server.stop()


def page_picture(page, url, path, width, height, mobile):
    page.send("Emulation.setDeviceMetricsOverride", width=width, height=height, deviceScaleFactor=1,
              mobile=mobile)
    page.send("Emulation.setTouchEmulationEnabled", enabled=mobile, maxTouchPoints=5 if mobile else 1)
    page.navigate("about:blank")
    open_page(page, url)
    time.sleep(6.0)  # the textured face is drawn step by step
    page.screenshot(path)


def web_page(page_folder, out):
    server = Server(page_folder)
    page = browser.Browser()
    try:
        url = server.url + "?keys=" + PAGE_KEYS + "&clock=" + CLOCK
        page_picture(page, url, os.path.join(out, "web-page.png"), 960, 660, False)
        page_picture(page, url, os.path.join(out, "web-page-phone.png"), 412, 860, True)
    finally:
        page.close()
        server.stop()


def main():
    if len(sys.argv) != 4:
        print(__doc__)
        return 2
    vev, page_folder, out = (os.path.abspath(path) for path in sys.argv[1:])
    os.makedirs(out, exist_ok=True)
    for what, make in (("headless snapshots and the film", lambda: headless(vev, out)),
                       ("the window under Xvfb", lambda: window(vev, out)),
                       ("the page in Chromium", lambda: web_page(page_folder, out))):
        print(f"== {what}", flush=True)
        make()
    for name in sorted(os.listdir(out)):
        print(f"  {os.path.join(out, name)}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
