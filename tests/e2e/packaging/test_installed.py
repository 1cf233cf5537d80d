"""What a desktop sees of an installed shell: the desktop entry and the
AppStream metadata validate, the icon is in the theme at each size, the
command line answers without a display, and the Debian package carries its
library dependencies, runs from an unpacked tree, ships its AppArmor
profile, leaves nothing behind once purged, and gets a player from the
desktop entry to the game without writing into the home folder."""

import json
import os
import re
import shutil
import stat
import struct
import subprocess
import tempfile
import unittest

from desktop import BINARY_DIR, Display, OperatorDemo, SOURCE_DIR, install_tree, wait_until
from player import CAN_SWITCH, PLAYER_UID, Player, WHY_NOT, XDG_FOLDERS, exec_line, give, let_in
from shell_screen import ShellScreen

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
        self.assertEqual(keys["Exec"], "quorin-login --desktop")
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
    @classmethod
    def setUpClass(cls):
        cls.dir = tempfile.mkdtemp(prefix="quorin-package-")
        env = dict(os.environ, QUORIN_PACKAGE_BUILD_DIR=BINARY_DIR)
        out = subprocess.run([os.path.join(SOURCE_DIR, "scripts", "package"), cls.dir], env=env, check=True,
                             stdout=subprocess.PIPE, text=True, timeout=600).stdout
        cls.deb = out.strip().splitlines()[-1]
        cls.root = os.path.join(cls.dir, "root")
        subprocess.run(["dpkg-deb", "-x", cls.deb, cls.root], check=True)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.dir, ignore_errors=True)

    def setUp(self):
        self.scratch = tempfile.mkdtemp(prefix="quorin-package-test-")
        self.addCleanup(shutil.rmtree, self.scratch, True)

    def test_package_declares_its_libraries_and_runs_unpacked(self):
        depends = subprocess.run(["dpkg-deb", "-f", self.deb, "Depends"], check=True, stdout=subprocess.PIPE,
                                 text=True).stdout
        for library in ("libwebkit2gtk-4.1-0", "libgtk-3-0", "libcurl4", "libjsoncpp"):
            self.assertIn(library, depends)

        program = os.path.join(self.root, "usr", "games", "quorin-login")
        for module in ("libquorin-web-extension.so", "quorin-browser.module"):
            self.assertTrue(os.path.exists(os.path.join(self.root, "usr", "lib", "quorin-login", module)))
        display = Display()
        self.addCleanup(display.close)
        work = os.path.join(self.scratch, "work")
        os.makedirs(work)
        # Startup notification, as a desktop's launcher starts it: the
        # shell reports the start complete once its window shows.
        events = open(os.path.join(self.scratch, "root-events.txt"), "w+")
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

    def test_apparmor_profile_allows_user_namespaces_to_the_installed_program(self):
        # Debian 12's apparmor_parser (3.0) cannot read AppArmor 4 syntax,
        # so the profile's form is checked here instead.
        with open(os.path.join(self.root, "etc", "apparmor.d", "quorin-login")) as f:
            lines = [line.split("#")[0].strip() for line in f]
        lines = [line for line in lines if line]
        self.assertEqual(lines[:2], ["abi <abi/4.0>,", "include <tunables/global>"])
        header = re.fullmatch(r"profile quorin-login (\S+) flags=\(unconfined\) \{", lines[2])
        self.assertTrue(header, lines[2])
        program = header.group(1)
        self.assertTrue(os.path.isfile(os.path.join(self.root, program.lstrip("/"))), program)
        self.assertEqual(program, "/usr/games/quorin-login")
        self.assertEqual(lines[3:], ["userns,", "include if exists <local/quorin-login>", "}"])
        conffiles = subprocess.run(["dpkg-deb", "--ctrl-tarfile", self.deb], check=True, stdout=subprocess.PIPE)
        self.assertIn(b"/etc/apparmor.d/quorin-login", subprocess.run(
            ["tar", "-xO", "./conffiles"], input=conffiles.stdout, check=True, stdout=subprocess.PIPE).stdout)

    def test_remove_and_purge_leave_nothing_behind(self):
        # dpkg in a root of its own, the maintainer scripts run in place
        # (DPKG_ROOT), on a system without AppArmor and on one whose
        # AppArmor is too old to read the profile (a parser that refuses it).
        old_parser = os.path.join(self.scratch, "old-apparmor")
        os.makedirs(old_parser)
        with open(os.path.join(old_parser, "apparmor_parser"), "w") as f:
            f.write("#!/bin/sh\necho 'Could not open abi/4.0' >&2\nexit 1\n")
        os.chmod(os.path.join(old_parser, "apparmor_parser"), 0o755)
        profile = "etc/apparmor.d/quorin-login"
        disabled = "etc/apparmor.d/disable/quorin-login"
        cases = [("no AppArmor", None, {profile}),
                 ("AppArmor too old for the profile", old_parser, {profile, disabled})]
        for name, parser_dir, kept in cases:
            with self.subTest(name):
                root = os.path.join(self.scratch, name.replace(" ", "-"))
                for d in ("var/lib/dpkg/info", "var/lib/dpkg/updates", "etc/apparmor.d/disable",
                          "var/cache/apparmor/0123abcd.0"):
                    os.makedirs(os.path.join(root, d))
                for f in ("var/lib/dpkg/status", "var/lib/dpkg/available"):
                    open(os.path.join(root, f), "w").close()
                before = self.files_in(root)
                # No sbin folder on the PATH: the system's own AppArmor, if
                # any, is not the one asked.
                env = dict(os.environ, PATH=(parser_dir + ":" if parser_dir else "") + "/usr/bin:/bin")

                def dpkg(*args):
                    r = subprocess.run(["/usr/bin/dpkg", "--root=" + root, "--force-script-chrootless",
                                        "--force-depends", "--force-bad-path", "--log=/dev/null"] + list(args),
                                       env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                                       timeout=120)
                    self.assertEqual(r.returncode, 0, r.stdout)

                dpkg("-i", self.deb)
                installed = self.files_in(root) - before
                self.assertIn(profile, installed)
                self.assertIn("usr/games/quorin-login", installed)
                self.assertEqual(disabled in installed, parser_dir is not None)
                # What AppArmor's boot-time load caches of the profile.
                cached = os.path.join(root, "var/cache/apparmor/0123abcd.0/quorin-login")
                open(cached, "w").close()
                dpkg("-r", "quorin-login")
                self.assertEqual(self.files_in(root) - before, kept)  # the configuration stays until purge
                dpkg("-P", "quorin-login")
                self.assertEqual(self.files_in(root) - before, set())

    @staticmethod
    def files_in(root):
        """Every file and link below root but dpkg's own records."""
        found = set()
        for top, dirs, files in os.walk(root):
            for name in files + [d for d in dirs if os.path.islink(os.path.join(top, d))]:
                path = os.path.relpath(os.path.join(top, name), root)
                if not path.startswith("var/lib/dpkg/"):
                    found.add(path)
        return found

    @unittest.skipUnless(CAN_SWITCH, WHY_NOT)
    def test_a_players_first_login(self):
        """As an ordinary user with a fresh home folder, against a site that
        serves the launcher: the page's login starts the launcher and the
        shell quits with 16. Where the launcher and log.txt go depends on
        the tree and the start."""
        let_in(self.dir)
        let_in(self.scratch)
        portable = os.path.join(self.scratch, "portable")
        install_tree(portable)
        give(portable)
        display = Display()
        self.addCleanup(display.close)
        demo = OperatorDemo(launcher=os.environ["QUORIN_TEST_LAUNCHER"])
        self.addCleanup(demo.close)
        package = (os.path.join(self.root, "usr", "games"),
                   os.path.join(self.root, "usr", "share", "applications", APP_ID + ".desktop"))
        writable = (os.path.join(portable, "bin"), os.path.join(portable, "share", "applications", APP_ID + ".desktop"))
        # (case, tree, started from the desktop entry, launcher in the
        # player's folder)
        cases = [("the package from the desktop entry", package, True, True),
                 ("the package from a terminal", package, False, True),
                 ("a portable tree of the player's from the desktop entry", writable, True, False)]
        for i, (name, (program_dir, entry), from_desktop, launcher_in_folder) in enumerate(cases):
            with self.subTest(name):
                player = Player(os.path.join(self.scratch, "player-%d" % i))
                terminal = os.path.join(player.out, "terminal")
                os.makedirs(terminal)
                give(terminal)
                argv, cwd = (exec_line(entry), player.home) if from_desktop else (["quorin-login"], terminal)
                log = open(os.path.join(self.scratch, "shell-%d.log" % i), "w+")
                self.addCleanup(log.close)
                proc = player.start(display, argv, cwd, program_dir, log=log,
                                    extra_env={"QUORIN_LOGIN_HOST": demo.host, "QUORIN_DOWNLOAD_HOST": demo.host})
                shell = ShellScreen(display, proc)
                try:
                    shell.click_login()
                    status = shell.wait_exit(90)
                    log.seek(0)
                    self.assertEqual(status, 16, log.read())
                finally:
                    if proc.poll() is None:
                        proc.kill()
                        proc.wait()
                wait_until(lambda: os.path.exists(player.record_path), what="the launcher's record")
                with open(player.record_path) as f:
                    record = json.load(f)

                launcher = os.path.join(player.folder if launcher_in_folder else program_dir, "tavrek_launch.exe")
                self.assertEqual(record["exe"], launcher)
                self.assertTrue(record["command_line"].startswith('"%s" ,id^' % launcher), record["command_line"])
                self.assertFalse(os.path.exists(os.path.join(program_dir if launcher_in_folder else player.folder,
                                                             "tavrek_launch.exe")))
                workdir = player.folder if from_desktop else terminal
                self.assertEqual(record["cwd"], workdir)
                log_txt = os.path.join(workdir, "log.txt")
                self.assertEqual(stat.S_IMODE(os.stat(log_txt).st_mode), 0o600)
                self.assertEqual(os.stat(log_txt).st_uid, PLAYER_UID)
                self.assertEqual(stat.S_IMODE(os.stat(player.folder).st_mode), 0o700)
                # Nothing directly in the home folder but the XDG folders.
                for entry_name in player.home_entries():
                    path = os.path.join(player.home, entry_name)
                    self.assertTrue(entry_name in XDG_FOLDERS and os.path.isdir(path) and not os.path.islink(path),
                                    "%s in the home folder" % entry_name)


if __name__ == "__main__":
    unittest.main()
