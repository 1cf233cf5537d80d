"""The page's process runs in WebKit's sandbox (its own mount and pid
namespaces) and logins by page script and by code callback still work;
where the sandbox cannot start, or QUORIN_WEB_SANDBOX=0 turns it off, the
page still shows, unsandboxed, and stderr says why once."""

import os
import shutil
import subprocess
import tempfile
import unittest

from desktop import descendants, forbid_namespaces, wait_until
from shell_test import ShellTestCase

UNSANDBOXED = "the page runs without WebKit's sandbox: "

# Loaded into every program the shell starts: the page's process, once in
# the sandbox's own pid namespace (bwrap is 1 there, it 2), ends before it
# hands WebKit its process id.
DIES_IN_SANDBOX = r"""
#include <string.h>
#include <unistd.h>
__attribute__((constructor)) static void die_in_sandbox(void) {
  char exe[4096];
  ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (n <= 0) return;
  exe[n] = 0;
  const char* name = strrchr(exe, '/');
  if (name && strcmp(name + 1, "WebKitWebProcess") == 0 && getpid() < 10) _exit(1);
}
"""


def namespace(pid, kind):
    return os.readlink("/proc/%d/ns/%s" % (pid, kind))


class WebSandbox(ShellTestCase):
    def start(self, redirect=None, extra_env=None, preexec_fn=None):
        self.display = self.new_display()
        self.demo = self.new_demo(redirect=redirect)
        self.shell = self.new_shell(self.display, self.demo.host, extra_env=extra_env, preexec_fn=preexec_fn)

    def web_process(self):
        return wait_until(lambda: descendants(self.shell.proc.pid, "WebKitWebProces"), what="the web process")[0]

    def test_page_process_is_sandboxed_and_logs_in_by_page(self):
        self.start()
        web = self.web_process()
        shell = self.shell.proc.pid
        self.assertNotEqual(namespace(web, "mnt"), namespace(shell, "mnt"))
        self.assertNotEqual(namespace(web, "pid"), namespace(shell, "pid"))
        self.log_in_by_page()
        self.assertNotIn(UNSANDBOXED, self.shell.output())
        self.assertNotIn("window.external) are unavailable", self.shell.output())

    def test_sandboxed_code_callback_login(self):
        self.start(redirect="/code-login?code=SBX-1")
        web = self.web_process()
        self.assertNotEqual(namespace(web, "mnt"), namespace(self.shell.proc.pid, "mnt"))
        record = self.shell.launch_record(60)
        self.assertTrue(record["command_line"].endswith("/plandor/codeCallback.htm?code=SBX-1"), record)
        self.assertEqual(self.shell.wait_exit(30), 16)

    def test_unsandboxed_when_it_cannot_start_or_is_turned_off(self):
        cases = [
            ("no namespaces", {}, forbid_namespaces, "bwrap cannot make the sandbox here: bwrap: "),
            ("turned off", {"QUORIN_WEB_SANDBOX": "0"}, None, "QUORIN_WEB_SANDBOX=0 turns it off"),
        ]
        for name, env, preexec_fn, reason in cases:
            with self.subTest(name):
                self.start(extra_env=env, preexec_fn=preexec_fn)
                web = self.web_process()
                self.assertEqual(namespace(web, "mnt"), namespace(self.shell.proc.pid, "mnt"))
                self.log_in_by_page()
                lines = [line for line in self.shell.output().splitlines() if UNSANDBOXED in line]
                self.assertEqual(len(lines), 1, self.shell.output())
                self.assertIn(reason, lines[0])
                self.doCleanups()

    def test_a_trial_that_worked_holds_only_where_it_was_made(self):
        # One runtime directory for both starts, as one login session has.
        runtime = tempfile.mkdtemp(prefix="quorin-runtime-")
        memo = os.path.join(runtime, "quorin-login", "web-sandbox-trial")
        try:
            self.start(extra_env={"XDG_RUNTIME_DIR": runtime})
            web = self.web_process()
            self.assertNotEqual(namespace(web, "mnt"), namespace(self.shell.proc.pid, "mnt"))
            wait_until(lambda: os.path.exists(memo), what="the trial remembered")
            self.assertEqual(os.stat(memo).st_mode & 0o777, 0o600)
            self.doCleanups()
            # Where namespaces are forbidden, what worked elsewhere does not
            # count: bwrap is tried, fails and the page runs unsandboxed.
            self.start(extra_env={"XDG_RUNTIME_DIR": runtime}, preexec_fn=forbid_namespaces)
            web = self.web_process()
            self.assertEqual(namespace(web, "mnt"), namespace(self.shell.proc.pid, "mnt"))
            self.log_in_by_page()
            self.assertIn(UNSANDBOXED + "bwrap cannot make the sandbox here", self.shell.output())
            self.assertFalse(os.path.exists(memo))
        finally:
            shutil.rmtree(runtime, ignore_errors=True)

    def test_a_page_process_that_dies_as_it_starts_in_the_sandbox(self):
        # WebKit ends the shell when its page's process dies before it has
        # said its process id; that cannot be helped, but the next start
        # (same user, same boot) runs the page unsandboxed and logs in.
        work = tempfile.mkdtemp(prefix="quorin-dies-")
        try:
            runtime = os.path.join(work, "runtime")
            os.mkdir(runtime, 0o700)
            with open(os.path.join(work, "dies.c"), "w") as f:
                f.write(DIES_IN_SANDBOX)
            fixture = os.path.join(work, "libdies.so")
            subprocess.run(["cc", "-shared", "-fPIC", "-o", fixture, os.path.join(work, "dies.c")], check=True)
            # WebKit binds LD_LIBRARY_PATH into its sandbox, so the fixture is there too.
            env = {"XDG_RUNTIME_DIR": runtime, "LD_LIBRARY_PATH": work, "LD_PRELOAD": fixture}
            memo = os.path.join(runtime, "quorin-login", "web-sandbox-trial")

            self.start(extra_env=env)
            self.assertNotIn(self.shell.wait_exit(60), (0, 16), self.shell.output())
            self.assertIn("readPIDFromPeer", self.shell.output())
            self.assertIn("the next start runs the page without WebKit's sandbox", self.shell.output())
            self.assertTrue(os.path.exists(memo))
            self.doCleanups()

            for start in ("the next start", "and the one after"):
                with self.subTest(start):
                    self.start(extra_env=env)
                    web = self.web_process()
                    self.assertEqual(namespace(web, "mnt"), namespace(self.shell.proc.pid, "mnt"))
                    self.log_in_by_page()
                    self.assertIn(UNSANDBOXED + "bwrap cannot make the sandbox here: the page's process died as it "
                                  "started in the sandbox", self.shell.output())
                    self.doCleanups()
        finally:
            shutil.rmtree(work, ignore_errors=True)

if __name__ == "__main__":
    unittest.main()
