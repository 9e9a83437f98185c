#!/usr/bin/env python3
"""The launcher as a screen reader sees it, through the real AT-SPI bus.

Run inside a private session bus (dbus-run-session), it starts its own Xvfb
and the built launcher on a copy of the sample disc, finds the six buttons by
name and role on the accessibility bus, and presses Play through its action:
the video must be handed to the desktop's default application (a recorder).

usage: atspi_test.py LAUNCHER SAMPLE_DISC WORK_DIR
Exits 77 when something it needs is missing.
"""
import os
import shutil
import subprocess
import sys
import time
import unittest

LAUNCHER, SAMPLE_DISC, WORK = sys.argv[1:4]
del sys.argv[1:4]

BUTTONS = ["Play", "Covers", "Movie info", "Install codec", "About", "Exit"]


def wait_for(check, seconds, what):
    """Polls `check` until it gives a true value, at most `seconds`."""
    end = time.monotonic() + seconds
    while True:
        value = check()
        if value:
            return value
        if time.monotonic() > end:
            raise AssertionError("timed out waiting for " + what)
        time.sleep(0.05)


class PrivateX:
    """An X server of our own on a free display."""

    def __init__(self):
        read, write = os.pipe()
        self.proc = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write), "-noreset", "-nolisten", "tcp", "-screen", "0", "1024x768x24"],
            pass_fds=(write,), stderr=subprocess.DEVNULL)
        os.close(write)
        number = b""
        with os.fdopen(read, "rb") as pipe:
            while not number.endswith(b"\n"):
                byte = pipe.read(1)
                if not byte:
                    break
                number += byte
        if not number.strip():
            self.stop()
            raise RuntimeError("Xvfb did not start")
        self.display = ":" + number.decode().strip()

    def stop(self):
        self.proc.terminate()
        try:
            self.proc.wait(10)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()


def all_accessibles(node, depth=0):
    if node is None or depth > 12:
        return
    yield node
    for i in range(node.childCount):
        yield from all_accessibles(node.getChildAtIndex(i), depth + 1)


class ScreenReader(unittest.TestCase):
    def setUp(self):
        shutil.rmtree(WORK, ignore_errors=True)
        os.makedirs(WORK)
        self.disc = os.path.join(WORK, "disc")
        shutil.copytree(SAMPLE_DISC, self.disc)
        codec = os.path.join(WORK, "wine/drive_c/windows/system")
        os.makedirs(codec)
        with open(os.path.join(codec, "Kelpac32.dll"), "w") as f:
            f.write("codec")

        # The recorder: the desktop's default application for the video.
        self.opened = os.path.join(WORK, "opened.txt")
        recorder = os.path.join(WORK, "recorder.sh")
        with open(recorder, "w") as f:
            f.write("#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" + self.opened + "'\n")
        os.chmod(recorder, 0o700)
        apps = os.path.join(WORK, "data/applications")
        os.makedirs(apps)
        with open(os.path.join(apps, "rvt-atspi-recorder.desktop"), "w") as f:
            f.write("[Desktop Entry]\nType=Application\nName=Recorder\nExec=" + recorder +
                    " %f\nMimeType=video/x-msvideo;video/avi;video/msvideo;\nNoDisplay=true\n")
        os.makedirs(os.path.join(WORK, "config"))
        with open(os.path.join(WORK, "config/mimeapps.list"), "w") as f:
            f.write("[Default Applications]\nvideo/x-msvideo=rvt-atspi-recorder.desktop\n"
                    "video/avi=rvt-atspi-recorder.desktop\nvideo/msvideo=rvt-atspi-recorder.desktop\n")
        runtime = os.path.join(WORK, "runtime")
        os.makedirs(runtime, mode=0o700)

        self.x = PrivateX()
        env = dict(os.environ)
        env.update({
            "DISPLAY": self.x.display,
            "QT_QPA_PLATFORM": "xcb",
            "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1",
            "HOME": os.path.join(WORK, "home"),
            "WINEPREFIX": os.path.join(WORK, "wine"),
            "XDG_DATA_HOME": os.path.join(WORK, "data"),
            "XDG_CONFIG_HOME": os.path.join(WORK, "config"),
            "XDG_CACHE_HOME": os.path.join(WORK, "cache"),
            "XDG_RUNTIME_DIR": runtime,
            "LANG": "C.UTF-8",
        })
        env.pop("XDG_CURRENT_DESKTOP", None)
        env.pop("LANGUAGE", None)
        env.pop("LC_ALL", None)
        env.pop("LC_MESSAGES", None)
        self.launcher = subprocess.Popen([LAUNCHER], cwd=self.disc, env=env,
                                         stdout=subprocess.PIPE, stderr=subprocess.STDOUT)

    def tearDown(self):
        if self.launcher.poll() is None:
            self.launcher.terminate()
            try:
                self.launcher.wait(10)
            except subprocess.TimeoutExpired:
                self.launcher.kill()
                self.launcher.wait()
        self.x.stop()
        shutil.rmtree(WORK, ignore_errors=True)

    def find_app(self):
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            if app is not None and app.name == "RVTLauncher":
                return app
        return None

    def buttons(self, app):
        found = {}
        for node in all_accessibles(app):
            if node.getRole() == pyatspi.ROLE_PUSH_BUTTON and node.name in BUTTONS:
                found[node.name] = node
        return found if len(found) == len(BUTTONS) else None

    def test_the_six_buttons_have_names_and_play_plays(self):
        app = wait_for(self.find_app, 20, "the launcher on the accessibility bus")
        buttons = wait_for(lambda: self.buttons(app), 20, "the six buttons")
        self.assertEqual(sorted(buttons), sorted(BUTTONS))
        for name, node in buttons.items():
            self.assertEqual(node.getRole(), pyatspi.ROLE_PUSH_BUTTON, name)
            self.assertTrue(node.getState().contains(pyatspi.STATE_ENABLED), name)
        # The title and the thumbnail have names too.
        names = {node.name for node in all_accessibles(app)}
        self.assertIn("The Lighthouse Keeper", names)
        self.assertIn("Thumbnail", names)

        play = buttons["Play"].queryAction()
        actions = [play.getName(i) for i in range(play.nActions)]
        self.assertIn("Press", actions)
        self.assertTrue(play.doAction(actions.index("Press")))
        def opened_text():
            if not os.path.exists(self.opened):
                return ""
            with open(self.opened) as f:
                return f.read().strip()
        wait_for(opened_text, 20, "the video to be opened")
        with open(self.opened) as f:
            opened = f.readline().strip()
        self.assertEqual(os.path.realpath(opened), os.path.realpath(os.path.join(self.disc, "Video/lighthouse.avi")))


if __name__ == "__main__":
    missing = [p for p in ("Xvfb",) if shutil.which(p) is None]
    if missing or not os.environ.get("DBUS_SESSION_BUS_ADDRESS"):
        print("skipped: needs Xvfb and a session bus", file=sys.stderr)
        sys.exit(77)
    try:
        import pyatspi  # noqa: E402  (after the bus is known)
    except ImportError:
        print("skipped: needs python3-pyatspi", file=sys.stderr)
        sys.exit(77)
    sys.exit(0 if unittest.main(exit=False).result.wasSuccessful() else 1)
