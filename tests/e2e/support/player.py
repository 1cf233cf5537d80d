"""The shell run as a player runs it: an ordinary user (not root, so a tree
that root owns is not theirs to write) with a home folder of its own,
started as the desktop starts it (the desktop entry's Exec line, the home
folder as working directory) or from a terminal in some folder."""

import os
import shlex
import shutil
import subprocess

# Any user that owns nothing the tests make: nobody.
PLAYER_UID = 65534
CAN_SWITCH = os.geteuid() == 0 and shutil.which("setpriv") is not None
WHY_NOT = "needs root and setpriv to run the shell as an ordinary user"
# What a desktop session may make in a home folder: the XDG base folders.
XDG_FOLDERS = {".cache", ".config", ".local"}


def give(path):
    """Hands path and everything below it to the player."""
    for top, dirs, files in os.walk(path):
        for name in [top] + [os.path.join(top, n) for n in dirs + files]:
            os.lchown(name, PLAYER_UID, PLAYER_UID)


def let_in(path):
    """Lets the player through path (a temporary folder is 0700)."""
    os.chmod(path, 0o755)


def exec_line(desktop_entry):
    """The argv of the entry's Exec line (it holds no field codes)."""
    with open(desktop_entry) as f:
        keys = dict(line.rstrip("\n").split("=", 1) for line in f if "=" in line)
    return shlex.split(keys["Exec"])


class Player:
    """A player with a home folder and a session's runtime folder in root
    (a folder the player may enter), and a folder out/ for what the test
    launcher records."""

    def __init__(self, root):
        self.home = os.path.join(root, "home")
        self.out = os.path.join(root, "out")
        self.runtime = os.path.join(root, "runtime")
        for path in (self.home, self.out, self.runtime):
            os.makedirs(path, 0o700)
            give(path)
        self.record_path = os.path.join(self.out, "launcher-record.json")

    @property
    def folder(self):
        """The player's folder of the shell, as the XDG defaults place it."""
        return os.path.join(self.home, ".local", "share", "quorin-login")

    def home_entries(self):
        return set(os.listdir(self.home))

    def start(self, display, argv, cwd, program_dir, extra_env=None, log=None):
        """Starts argv as the player on display with a desktop session's
        environment: HOME, XDG_RUNTIME_DIR, no other XDG variables (their
        defaults apply), PATH beginning with program_dir."""
        env = {"DISPLAY": display.name, "HOME": self.home, "XDG_RUNTIME_DIR": self.runtime,
               "USER": "nobody", "LOGNAME": "nobody",
               "LANG": "C.UTF-8", "PATH": program_dir + ":/usr/local/bin:/usr/bin:/bin",
               "QUORIN_TEST_LAUNCHER_RECORD": self.record_path}
        env.update(extra_env or {})
        return subprocess.Popen(self.command(argv), cwd=cwd, env=env, stdout=log or subprocess.DEVNULL,
                                stderr=subprocess.STDOUT)

    @staticmethod
    def command(argv):
        """argv run as the player."""
        return ["setpriv", "--reuid=%d" % PLAYER_UID, "--regid=%d" % PLAYER_UID, "--clear-groups", "--"] + argv
