"""A Windows launcher started through wine: the Windows test launcher
(built with mingw-w64) records GetCommandLineW(), its argv as
CommandLineToArgvW splits it and its working directory. Whatever a login's
values hold, the launcher receives its own quoted Windows path followed
byte for byte by the launch text the shell composed, in the shell's
working directory, and the shell quits with 16; from a tree the player may
not write to, the launcher is fetched into the player's folder and starts
there as a player's desktop starts the shell. A line too long to arrive
whole, or a launcher that wine cannot start, fails the start with the
start-failure box before the shell quits with 16."""

import json
import os
import shutil
import subprocess
import tempfile
import unittest
from urllib.parse import quote

from desktop import BINARY_DIR, Display, OperatorDemo, Shell, install_tree, wait_until
from player import CAN_SWITCH, Player, WHY_NOT, exec_line, let_in

WINDOWS_LAUNCHER = os.environ.get("QUORIN_TEST_LAUNCHER_WINDOWS", "")
WINE = shutil.which("wine")


def windows_path(path):
    return "Z:" + path.replace("/", "\\")


def utf16_units(text):
    return len(text.encode("utf-16-le")) // 2


FAILURE_CAPTION = "【启动失败】"
# The longest line a Windows program receives whole under wine.
LONGEST_LINE = 32766
# The line travels to the starter in pieces of at most this many characters.
PIECE = 30000


def login(uid, token="t", server_id="7", other="o", sign="s"):
    payload = json.dumps({"uid": uid, "token": token, "server_id": server_id, "other": other, "sign": sign},
                         ensure_ascii=False)
    return payload, " ,id^%s,auth_key^%s&%s&%s&%s" % (uid, token, server_id, other, sign)


# (name, payload and launch text, the launcher's argv after argv[0], locale)
CASES = [
    ("spaces", login("a b", token="t t"), [",id^a", "b,auth_key^t", "t&7&o&s"], "C.UTF-8"),
    ("runs of blanks and tabs", login("a  \t b", sign="x\t\ty   z"),
     [",id^a", "b,auth_key^t&7&o&x", "y", "z"], "C.UTF-8"),
    ("double quotes", login('say "hi there"', token='"q"'), [",id^say", "hi there,auth_key^q&7&o&s"], "C.UTF-8"),
    ("backslashes before quotes", login("C:\\dir\\", token='x\\"y', sign='\\\\"z w"'),
     [",id^C:\\dir\\,auth_key^x\"y&7&o&\\z w"], "C.UTF-8"),
    ("carets, ampersands, commas", login("^1,2&3", other="a^b&c,d", sign="&^,"),
     [",id^^1,2&3,auth_key^t&7&a^b&c,d&&^,"], "C.UTF-8"),
    ("non-ASCII text", login("玩家 ü", token="é€😀"), [",id^玩家", "ü,auth_key^é€😀&7&o&s"], "C.UTF-8"),
    ("non-ASCII text, C locale", login("玩家", token="é"), [",id^玩家,auth_key^é&7&o&s"], "C"),
]


NEEDS_WINE = unittest.skipUnless(WINDOWS_LAUNCHER and os.path.exists(WINDOWS_LAUNCHER) and WINE,
                                 "needs wine and the Windows test launcher (mingw-w64 cross-compiler)")


class WineCase(unittest.TestCase):
    """One wine prefix, display and operator demo for a class's tests, since
    wine starts slowly."""

    @classmethod
    def setUpClass(cls):
        cls.root = tempfile.mkdtemp(prefix="quorin-wine-")
        cls.prefix = os.path.join(cls.root, "prefix")
        cls.display = Display()
        cls.demo = OperatorDemo()

    @classmethod
    def tearDownClass(cls):
        subprocess.run(["wineserver", "-k"], env=dict(os.environ, WINEPREFIX=cls.prefix),
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=60)
        subprocess.run(["wineserver", "-w"], env=dict(os.environ, WINEPREFIX=cls.prefix),
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=60)
        cls.demo.close()
        cls.display.close()
        shutil.rmtree(cls.root, ignore_errors=True)


@NEEDS_WINE
class WineLaunch(WineCase):
    # The first run creates the prefix, as a player's first start does.

    def run_login(self, payload, locale, workdir):
        self.demo.serve_client("/login-as?payload=" + quote(payload, safe=""))
        shell = Shell(self.display, self.demo.host, launcher=WINDOWS_LAUNCHER, workdir=workdir,
                      extra_env={"WINEPREFIX": self.prefix, "LC_ALL": locale, "WINEDEBUG": "-all"})
        self.addCleanup(shell.close)
        self.assertEqual(shell.wait_exit(90), 16, shell.output())
        wait_until(lambda: os.path.exists(shell.record_path), timeout=120, what="the Windows launcher's record")
        with open(shell.record_path, encoding="utf-8") as f:
            return shell, json.load(f)

    def test_the_launcher_receives_exactly_the_composed_line(self):
        for i, (name, (payload, text), argv, locale) in enumerate(CASES):
            with self.subTest(name):
                workdir = os.path.join(self.root, "work dir %d" % i + (" ü" if locale == "C.UTF-8" else ""))
                shell, record = self.run_login(payload, locale, workdir)
                path = windows_path(shell.launcher_path)
                self.assertEqual(record["command_line"], '"%s"%s' % (path, text))
                self.assertEqual(record["argv"], [path] + argv)
                self.assertEqual(record["cwd"], windows_path(workdir))
                # The prefix was created without the Mono and Gecko prompts;
                # the launcher's own run is free of that setting.
                self.assertIsNone(record["dll_overrides"])
                self.assertTrue(os.path.isdir(os.path.join(self.prefix, "drive_c")))

    @unittest.skipUnless(CAN_SWITCH, WHY_NOT)
    def test_from_the_players_folder_when_the_tree_is_not_theirs(self):
        # A tree root owns, started from its desktop entry by a player with a
        # wine prefix of their own: the launcher is fetched into the
        # player's folder and starts there, with that folder's Z: path.
        let_in(self.root)
        root = os.path.join(self.root, "installed")
        os.makedirs(root)
        let_in(root)
        tree = os.path.join(root, "usr")
        install_tree(tree)
        player = Player(os.path.join(root, "player"))
        demo = OperatorDemo(launcher=WINDOWS_LAUNCHER)
        self.addCleanup(demo.close)
        payload, text = CASES[0][1]
        demo.serve_client("/login-as?payload=" + quote(payload, safe=""))
        prefix = os.path.join(player.out, "prefix")
        proc = player.start(self.display, exec_line(os.path.join(tree, "share", "applications",
                                                                 "com.quorin.Login.desktop")),
                            player.home, os.path.join(tree, "bin"),
                            extra_env={"QUORIN_LOGIN_HOST": demo.host, "QUORIN_DOWNLOAD_HOST": demo.host,
                                       "WINEPREFIX": prefix, "WINEDEBUG": "-all"})
        for wineserver in (["wineserver", "-w"], ["wineserver", "-k"]):  # cleanups run last first: -k, then -w
            self.addCleanup(subprocess.run, player.command(wineserver), env=dict(os.environ, WINEPREFIX=prefix),
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=60)
        try:
            self.assertEqual(proc.wait(120), 16)
        finally:
            if proc.poll() is None:
                proc.kill()
                proc.wait()
        wait_until(lambda: os.path.exists(player.record_path), timeout=120, what="the Windows launcher's record")
        with open(player.record_path, encoding="utf-8") as f:
            record = json.load(f)
        launcher = os.path.join(player.folder, "tavrek_launch.exe")
        self.assertEqual(record["command_line"], '"%s"%s' % (windows_path(launcher), text))
        self.assertEqual(record["cwd"], windows_path(player.folder))
        self.assertFalse(os.path.exists(os.path.join(tree, "bin", "tavrek_launch.exe")))



@NEEDS_WINE
class WineStartFailures(WineCase):
    """A start through wine that cannot work fails with the start-failure
    box; the prefix exists already, so the shell waits for the starter's
    answer."""

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        subprocess.run(["wine", "wineboot.exe", "--init"],
                       env=dict(cls.display.env, WINEPREFIX=cls.prefix, WINEDEBUG="-all",
                                WINEDLLOVERRIDES="mscoree,mshtml="),
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=300, check=True)
        # Until the prefix is wholly set up.
        subprocess.run(["wineserver", "-w"], env=dict(os.environ, WINEPREFIX=cls.prefix), timeout=300)

    def start_shell(self, payload, launcher=WINDOWS_LAUNCHER):
        self.demo.serve_client("/login-as?payload=" + quote(payload, safe=""))
        shell = Shell(self.display, self.demo.host, launcher=launcher,
                      extra_env={"WINEPREFIX": self.prefix, "LC_ALL": "C.UTF-8", "WINEDEBUG": "-all"})
        self.addCleanup(shell.close)
        return shell

    def expect_failure_box_then_16(self, shell):
        """The start-failure box comes up while the shell runs; once it is
        answered the shell quits with 16."""
        box = wait_until(lambda: self.display.windows(FAILURE_CAPTION), timeout=120, what="the start-failure box")[0]
        x, y, width, height = self.display.geometry(box)
        self.display.run("xdotool", "mousemove", str(x + width // 2), str(y + height // 2), "sleep", "0.2",
                         "key", "Return")
        self.assertEqual(shell.wait_exit(30), 16, shell.output())

    def test_a_line_is_started_whole_or_not_at_all(self):
        # Lines measured in UTF-16 units, as the launcher counts them, with
        # enough text outside ASCII that the line travels to the starter in
        # pieces. Shell puts the launcher at <tmp>/quorin-shell-XXXXXXXX/bin.
        path_units = utf16_units(windows_path(os.path.join(tempfile.gettempdir(), "quorin-shell-XXXXXXXX", "bin",
                                                           "tavrek_launch.exe"))) + 2
        token = "中" * 1000  # the address that carries it stays under the demo's limit
        for name, units in (("the longest line", LONGEST_LINE), ("one unit more", LONGEST_LINE + 1)):
            with self.subTest(name):
                fill = units - path_units - utf16_units(login("", token=token)[1])
                payload, text = login("a" * fill, token=token)
                shell = self.start_shell(payload)
                line = '"%s"%s' % (windows_path(shell.launcher_path), text)
                self.assertEqual(utf16_units(line), units)
                if units <= LONGEST_LINE:
                    self.assertEqual(shell.wait_exit(90), 16, shell.output())
                    wait_until(lambda: os.path.exists(shell.record_path), timeout=120, what="the launcher's record")
                    with open(shell.record_path, encoding="utf-8") as f:
                        self.assertEqual(json.load(f)["command_line"], line)
                else:
                    self.expect_failure_box_then_16(shell)
                    self.assertIn("UTF-16 units long", shell.output())
                    self.assertFalse(os.path.exists(shell.record_path))

    def test_a_launcher_wine_cannot_start_fails_the_start(self):
        # The starter's CreateProcessW fails (no Windows program behind
        # "MZ"); the shell learns it from the starter's exit before it quits.
        bogus = os.path.join(self.root, "bogus.exe")
        with open(bogus, "wb") as f:
            f.write(b"MZ" + b"\0" * 62)
        shell = self.start_shell(login("1001")[0], launcher=bogus)
        self.expect_failure_box_then_16(shell)
        self.assertIn("quorin-wine-start: cannot start", shell.output())

    def test_the_starter_alone_refuses_a_line_too_long(self):
        # Whatever hands the starter a line too long, it starts nothing.
        starter = os.path.join(BINARY_DIR, "lib", "quorin-login", "quorin-wine-start.exe")
        record = os.path.join(self.root, "alone-record.json")
        path = windows_path(WINDOWS_LAUNCHER)
        for units, status in ((LONGEST_LINE, 0), (LONGEST_LINE + 1, 4)):
            with self.subTest(units=units):
                line = '"%s" ' % path
                line += "a" * (units - utf16_units(line))
                encoded = "".join(chr(b) if 0x20 <= b < 0x7f and b != 0x25 else "%%%02X" % b for b in line.encode())
                env = dict(self.display.env, WINEPREFIX=self.prefix, WINEDEBUG="-all",
                           QUORIN_TEST_LAUNCHER_RECORD=record,
                           QUORIN_WINE_START_LINE="%d:%s" % (len(encoded), encoded[:PIECE]),
                           QUORIN_WINE_START_LINE_2=encoded[PIECE:])
                result = subprocess.run(["wine", starter], env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                        text=True, timeout=120)
                self.assertEqual(result.returncode, status, result.stderr)
                if status == 0:
                    wait_until(lambda: os.path.exists(record), timeout=60, what="the launcher's record")
                    with open(record, encoding="utf-8") as f:
                        self.assertEqual(json.load(f)["command_line"], line)
                    os.unlink(record)
                else:
                    self.assertIn("longer than the 32766 UTF-16 units", result.stderr)
                    self.assertFalse(os.path.exists(record))


if __name__ == "__main__":
    unittest.main()
