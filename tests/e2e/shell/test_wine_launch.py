"""A Windows launcher started through wine: the Windows test launcher
(built with mingw-w64) records GetCommandLineW(), its argv as
CommandLineToArgvW splits it and its working directory. Whatever a login's
values hold, the launcher receives its own quoted Windows path followed
byte for byte by the launch text the shell composed, in the shell's
working directory, and the shell quits with 16; from a tree the player may
not write to, the launcher is fetched into the player's folder and starts
there as a player's desktop starts the shell."""

import json
import os
import shutil
import subprocess
import tempfile
import unittest
from urllib.parse import quote

from desktop import Display, OperatorDemo, Shell, install_tree, wait_until
from player import CAN_SWITCH, Player, WHY_NOT, exec_line, let_in

WINDOWS_LAUNCHER = os.environ.get("QUORIN_TEST_LAUNCHER_WINDOWS", "")
WINE = shutil.which("wine")


def windows_path(path):
    return "Z:" + path.replace("/", "\\")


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


@unittest.skipUnless(WINDOWS_LAUNCHER and os.path.exists(WINDOWS_LAUNCHER) and WINE,
                     "needs wine and the Windows test launcher (mingw-w64 cross-compiler)")
class WineLaunch(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        # One wine prefix for the whole table, since wine starts slowly: the
        # first run creates it, as a player's first start does.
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


if __name__ == "__main__":
    unittest.main()
