"""What a desktop sees of an installed shell: the desktop entry and the
AppStream metadata validate, the icon is in the theme at each size, the
command line answers without a display, and the Debian package carries its
library dependencies and runs from an unpacked tree."""

import os
import shutil
import struct
import subprocess
import tempfile
import unittest

from desktop import BINARY_DIR, Display, SOURCE_DIR, install_tree, wait_until

APP_ID = "com.quorin.Login"
ICON_SIZES = (16, 24, 32, 48, 64, 128, 256)


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    assert head[:8] == b"\x89PNG\r\n\x1a\n", path
    return struct.unpack(">II", head[16:24])


def no_display_env():
    env = dict(os.environ)
    for name in ("DISPLAY", "WAYLAND_DISPLAY", "XAUTHORITY"):
        env.pop(name, None)
    return env


class InstalledTree(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.prefix = tempfile.mkdtemp(prefix="quorin-install-")
        install_tree(cls.prefix)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.prefix, ignore_errors=True)

    def test_desktop_entry_and_metadata_validate(self):
        entry = os.path.join(self.prefix, "share", "applications", APP_ID + ".desktop")
        subprocess.run(["desktop-file-validate", entry], check=True)
        with open(entry) as f:
            keys = dict(line.strip().split("=", 1) for line in f if "=" in line)
        self.assertEqual(keys["Exec"], "quorin-login")
        self.assertEqual(keys["Icon"], APP_ID)
        self.assertEqual(keys["StartupWMClass"], "quorin-login")
        metainfo = os.path.join(self.prefix, "share", "metainfo", APP_ID + ".metainfo.xml")
        result = subprocess.run(["appstreamcli", "validate", "--no-net", metainfo],
                                stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        self.assertEqual(result.returncode, 0, result.stdout)

    def test_icon_at_every_theme_size(self):
        for size in ICON_SIZES:
            path = os.path.join(self.prefix, "share", "icons", "hicolor", "%dx%d" % (size, size), "apps",
                                APP_ID + ".png")
            self.assertEqual(png_size(path), (size, size), path)

    def test_our_programs_are_bound_at_load_with_a_read_only_got(self):
        # Bound at load: a path that first runs late (the login) looks no
        # symbol up, and the relocated table is read-only afterwards.
        for path in ("bin/quorin-login", "lib/quorin-login/quorin-browser.module",
                     "lib/quorin-login/libquorin-web-extension.so", "lib/quorin-login/quorin-wine-prepare"):
            with self.subTest(path=path):
                elf = os.path.join(self.prefix, path)
                dynamic = subprocess.run(["readelf", "-d", elf], check=True, stdout=subprocess.PIPE,
                                         text=True).stdout
                headers = subprocess.run(["readelf", "-lW", elf], check=True, stdout=subprocess.PIPE,
                                         text=True).stdout
                self.assertRegex(dynamic, r"\(FLAGS\)\s+.*BIND_NOW")
                self.assertIn("GNU_RELRO", headers)

    def test_command_line_without_a_display(self):
        program = os.path.join(self.prefix, "bin", "quorin-login")
        cases = [(["--help"], 0, "Usage: quorin-login", ""),
                 (["--version"], 0, "quorin-login 1.", ""),
                 (["--bogus"], 2, "", "unrecognised argument '--bogus'")]
        for args, status, out, err in cases:
            with self.subTest(args=args):
                r = subprocess.run([program] + args, env=no_display_env(), stdout=subprocess.PIPE,
                                   stderr=subprocess.PIPE, text=True, timeout=30)
                self.assertEqual(r.returncode, status, r.stderr)
                self.assertIn(out, r.stdout)
                self.assertIn(err, r.stderr)
                if not out:
                    self.assertEqual(r.stdout, "")


class DebianPackage(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="quorin-package-")
        self.addCleanup(shutil.rmtree, self.dir, True)

    def test_package_declares_its_libraries_and_runs_unpacked(self):
        env = dict(os.environ, QUORIN_PACKAGE_BUILD_DIR=BINARY_DIR)
        out = subprocess.run([os.path.join(SOURCE_DIR, "scripts", "package"), self.dir], env=env, check=True,
                             stdout=subprocess.PIPE, text=True, timeout=600).stdout
        deb = out.strip().splitlines()[-1]
        depends = subprocess.run(["dpkg-deb", "-f", deb, "Depends"], check=True, stdout=subprocess.PIPE,
                                 text=True).stdout
        for library in ("libwebkit2gtk-4.1-0", "libgtk-3-0", "libcurl4", "libjsoncpp"):
            self.assertIn(library, depends)

        root = os.path.join(self.dir, "root")
        subprocess.run(["dpkg-deb", "-x", deb, root], check=True)
        program = os.path.join(root, "usr", "games", "quorin-login")
        for module in ("libquorin-web-extension.so", "quorin-browser.module"):
            self.assertTrue(os.path.exists(os.path.join(root, "usr", "lib", "quorin-login", module)))
        display = Display()
        self.addCleanup(display.close)
        work = os.path.join(self.dir, "work")
        os.makedirs(work)
        # Startup notification, as a desktop's launcher starts it: the
        # shell reports the start complete once its window shows.
        events = open(os.path.join(self.dir, "root-events.txt"), "w+")
        self.addCleanup(events.close)
        watcher = subprocess.Popen(["stdbuf", "-oL", "xev", "-root", "-event", "property"], env=display.env,
                                   stdout=events, stderr=subprocess.DEVNULL)
        self.addCleanup(watcher.kill)

        def watching():
            display.run("xprop", "-root", "-f", "QUORIN_TEST_PING", "8s", "-set", "QUORIN_TEST_PING", "1")
            return "QUORIN_TEST_PING" in open(events.name).read()
        wait_until(watching, interval=0.2, what="the root window watched")
        env = dict(display.env, QUORIN_LOGIN_HOST="127.0.0.1:9", QUORIN_DOWNLOAD_HOST="127.0.0.1:9",
                   DESKTOP_STARTUP_ID="quorin-test_TIME1")
        proc = subprocess.Popen([program], cwd=work, env=env, stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL)
        try:
            window = wait_until(lambda: display.windows("Quorin"), timeout=60, what="the main window")[0]
            self.assertEqual(display.geometry(window)[2:], (1334, 725))
            wm_class = display.run("xprop", "-id", str(window), "WM_CLASS").stdout
            self.assertIn('"quorin-login", "quorin-login"', wm_class)
            wait_until(lambda: "_NET_STARTUP_INFO" in open(events.name).read(),
                       what="the startup notification completed")
        finally:
            proc.terminate()
            proc.wait(10)


if __name__ == "__main__":
    unittest.main()
