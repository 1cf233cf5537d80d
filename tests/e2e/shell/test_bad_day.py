"""The shell when things go wrong: the login host down, the page's process
killed, pages that open new windows, a login remembered between runs, and
the launcher's environment."""

import contextlib
import glob
import os
import shutil
import signal
import sqlite3
import stat
import tempfile
import time
import unittest

from desktop import descendants, free_port, read_text, wait_until
from layout import LOGIN_BUTTON, LOGIN_ONLY, RETRY_BUTTON
from shell_test import ShellTestCase, artefact
# The new-window page's targets.
BLANK_LINK = (170, 80)
OPEN_BUTTON = (460, 80)
MAIL_LINK = (170, 200)
FLOOD_BUTTON = (460, 200)


def read_bytes(path):
    try:
        with open(path, "rb") as f:
            return f.read()
    except FileNotFoundError:
        return b""


def wait_until_stored(data):
    """Until the remember page's cookie and local storage are on disk."""
    wait_until(lambda: b"remember" in read_bytes(os.path.join(data, "cookies.sqlite")), what="the cookie on disk")
    wait_until(lambda: any(b"remember" in read_bytes(os.path.join(root, name))
                           for root, _, names in os.walk(os.path.join(data, "localstorage")) for name in names),
               what="the local storage on disk")


def break_extension(tree):
    """Puts a file WebKit cannot load where the extension belongs."""
    with open(os.path.join(tree, "lib", "quorin-login", "libquorin-web-extension.so"), "w") as f:
        f.write("not a shared library\n")


class BadDay(ShellTestCase):
    def setUp(self):
        self.home = tempfile.mkdtemp(prefix="quorin-home-")
        self.addCleanup(shutil.rmtree, self.home, True)
        self.env = {"XDG_DATA_HOME": os.path.join(self.home, "data"),
                    "XDG_CACHE_HOME": os.path.join(self.home, "cache"),
                    "XDG_CONFIG_HOME": os.path.join(self.home, "config")}
        self.display = self.new_display()

    def start_demo(self, options=(), redirect=None):
        self.demo = self.new_demo(options=options, redirect=redirect)

    def start_shell(self, extra_env=None, prepare=None):
        env = dict(self.env, **(extra_env or {}))
        self.shell = self.new_shell(self.display, self.demo.host, extra_env=env, prepare=prepare)
        self.shell.placed()

    def at(self, page_point):
        return self.shell.page_at(page_point)

    def shows(self, *golden_points, dark=()):
        return self.shell.shows_page(*golden_points, dark=dark,
                                     shot=os.path.join(self.shell.dir, "now.png"))

    def wait_for_login_page(self, timeout=60):
        self.shell.wait_login_page(timeout)

    def keep(self, name):
        return self.display.screenshot(artefact(name))

    def record(self, timeout=60):
        return self.shell.launch_record(timeout)

    def test_host_down_shows_the_offline_page_then_the_login_page_by_itself(self):
        self.start_demo(options=["--refuse-for", "600"])
        self.start_shell()
        wait_until(lambda: self.shows(RETRY_BUTTON, dark=[LOGIN_ONLY]), timeout=60, what="the offline page")
        self.keep("offline-page.png")
        self.assertIn("Connection refused", self.shell.output())
        self.demo.come_back()
        self.wait_for_login_page()  # no input: the shell retried by itself
        self.display.click(*self.at(LOGIN_BUTTON))
        self.assertEqual(self.record()["argv"][2], "42")
        self.assertEqual(self.shell.wait_exit(30), 16)

    def test_dropped_connections_show_the_offline_page_too(self):
        self.start_demo(options=["--drop-for", "600"])
        self.start_shell()
        wait_until(lambda: self.shows(RETRY_BUTTON, dark=[LOGIN_ONLY]), timeout=60, what="the offline page")
        self.demo.come_back()
        # The player does not wait for the next automatic retry.
        self.display.click(*self.at(RETRY_BUTTON))
        self.wait_for_login_page(timeout=20)

    def test_an_error_answer_with_a_body_is_shown_as_it_is(self):
        self.start_demo(redirect="/maintenance")
        self.start_shell()
        # The operator's banner covers both buttons' places: neither page of ours.
        wait_until(lambda: self.shows(RETRY_BUTTON, LOGIN_ONLY), timeout=60, what="the maintenance page")
        self.assertNotIn("got no answer", self.shell.output())

    def test_a_code_callback_that_cannot_be_reached_still_launches(self):
        # The code is in the address; the page behind it is not needed.
        dead = "127.0.0.1:%d" % free_port()
        self.start_demo(redirect="/code-login?code=DEAD&host=" + dead)
        self.start_shell()
        record = self.record()
        self.assertTrue(record["command_line"].endswith('"http://%s/plandor/codeCallback.htm?code=DEAD' % dead),
                        record["command_line"])
        self.assertEqual(self.shell.wait_exit(30), 16)

    def test_a_page_process_that_keeps_ending_gives_the_offline_page(self):
        self.start_demo()
        self.start_shell()
        self.wait_for_login_page()
        killed = set()
        for crash in range(3):
            if crash:  # reloaded in a new process: it dies again once it shows
                wait_until(lambda: self.demo.requests().count("/client") > crash, what="the page loaded again")
                self.wait_for_login_page()
            pids = wait_until(lambda: set(descendants(self.shell.proc.pid, "WebKitWebProces")) - killed,
                              what="the page's process")
            for pid in pids:
                os.kill(pid, signal.SIGKILL)
            killed |= pids
        wait_until(lambda: self.shows(RETRY_BUTTON, dark=[LOGIN_ONLY]), what="the offline page")
        self.keep("offline-page-after-crashes.png")
        requests = len(self.demo.requests())
        self.display.click(*self.at(RETRY_BUTTON))
        self.wait_for_login_page()
        self.assertGreater(len(self.demo.requests()), requests)

    def test_a_killed_page_process_comes_back_and_logs_in(self):
        self.start_demo()
        self.start_shell()
        self.wait_for_login_page()
        before = descendants(self.shell.proc.pid, "WebKitWebProces")
        self.assertTrue(before)
        for pid in before:
            os.kill(pid, signal.SIGKILL)
        wait_until(lambda: set(descendants(self.shell.proc.pid, "WebKitWebProces")) - set(before),
                   what="a new web process")
        wait_until(lambda: self.demo.requests().count("/client") >= 2, what="the login page loaded again")
        self.wait_for_login_page()
        self.keep("page-after-crash.png")
        self.display.click(*self.at(LOGIN_BUTTON))  # window.external.AppLogin in the new process
        self.assertEqual(self.record()["argv"][2], "42")
        self.assertEqual(self.shell.wait_exit(30), 16)

    def test_without_its_extension_the_page_shows_and_callback_logins_work(self):
        self.start_demo()
        self.start_shell(prepare=break_extension)
        self.wait_for_login_page()  # shown on WebKit's own word that it loaded
        unavailable = "logins by page script (window.external) are unavailable: the web-process extension did not connect"
        self.assertIn(unavailable, self.shell.output())
        self.shell.close()
        self.demo.serve_client("/code-login?code=NOEXT")
        self.start_shell(prepare=break_extension)
        record = self.record()
        self.assertTrue(record["command_line"].endswith("/plandor/codeCallback.htm?code=NOEXT"), record)
        self.assertEqual(self.shell.wait_exit(30), 16)
        self.assertEqual(self.shell.output().count("are unavailable"), 1)

    def test_new_windows_go_to_the_default_browser_and_the_page_stays(self):
        opened = os.path.join(self.home, "opened.txt")
        recorder = os.path.join(self.home, "recorder")
        with open(recorder, "w") as f:
            f.write('#!/bin/sh\nprintf "%%s\\n" "$@" >> "%s"\n' % opened)
        os.chmod(recorder, 0o755)
        applications = os.path.join(self.env["XDG_DATA_HOME"], "applications")
        os.makedirs(applications)
        with open(os.path.join(applications, "quorin-test-recorder.desktop"), "w") as f:
            f.write("[Desktop Entry]\nType=Application\nName=Recorder\nExec=%s %%u\nNoDisplay=true\n"
                    "MimeType=x-scheme-handler/http;x-scheme-handler/https;x-scheme-handler/mailto;\n" % recorder)
        os.makedirs(self.env["XDG_CONFIG_HOME"])
        with open(os.path.join(self.env["XDG_CONFIG_HOME"], "mimeapps.list"), "w") as f:
            f.write("[Default Applications]\n" + "".join(
                "x-scheme-handler/%s=quorin-test-recorder.desktop\n" % s for s in ("http", "https", "mailto")))
        self.start_demo(redirect="/new-window")
        self.start_shell()
        wait_until(lambda: self.shows(BLANK_LINK, OPEN_BUTTON), timeout=60, what="the new-window page")
        base = "http://" + self.demo.host
        self.display.click(*self.at(BLANK_LINK))
        wait_until(lambda: (read_text(opened) or "").count("\n") >= 1, what="the link's address opened")
        self.display.click(*self.at(OPEN_BUTTON))
        wait_until(lambda: (read_text(opened) or "").count("\n") >= 2, what="window.open's address opened")
        self.display.click(*self.at(MAIL_LINK))
        wait_until(lambda: "mailto:" in self.shell.output(), what="the mailto: address refused")
        # One click that follows 995 addresses opens one page.
        self.display.click(*self.at(FLOOD_BUTTON))
        wait_until(lambda: "more new windows at once" in self.shell.output(), what="the flood refused")
        time.sleep(2)
        self.assertEqual(read_text(opened).splitlines(),
                         [base + "/help?topic=blank&n=1", base + "/register?via=open&n=2", base + "/help?flood=0"])
        self.assertEqual(self.shell.output().count("only http and https"), 1)
        self.assertEqual(self.shell.output().count("more new windows at once"), 1)
        # The login page stayed: nothing else was asked of the site, and the
        # page is still on screen.
        self.assertEqual([r for r in self.demo.requests() if not r.startswith("/control")],
                         ["/client", "/new-window"])
        self.assertTrue(self.shows(BLANK_LINK, OPEN_BUTTON))

    def test_a_cookie_and_local_storage_set_in_one_run_are_read_in_the_next(self):
        self.start_demo(redirect="/remember")
        data = os.path.join(self.env["XDG_DATA_HOME"], "quorin-login")
        cache = os.path.join(self.env["XDG_CACHE_HOME"], "quorin-login")
        seen = []
        for run in range(2):
            self.start_shell()
            seen.append(wait_until(lambda: [b["tag"] for b in self.demo.beacons()], what="the page's report")[0])
            if run == 0:
                # Written by the browser's own storage before the shell goes.
                wait_until_stored(data)
            self.shell.close()
        self.assertEqual(seen[0], "cookie=;storage=")
        self.assertEqual(seen[1], "cookie=42;storage=42")
        for directory in (data, cache):
            self.assertEqual(stat.S_IMODE(os.stat(directory).st_mode), 0o700, directory)

    def test_two_shells_at_once_leave_the_first_ones_stores_whole(self):
        self.start_demo(redirect="/remember")
        # One shell runs per display, so the second runs on a display of
        # its own: the same user's data is still shared.
        other = self.new_display()
        shells = [self.new_shell(display, self.demo.host, extra_env=self.env) for display in (self.display, other)]
        seen = []
        wait_until(lambda: seen.extend(b["tag"] for b in self.demo.beacons()) or len(seen) >= 2, timeout=90,
                   what="both pages' reports")
        data = os.path.join(self.env["XDG_DATA_HOME"], "quorin-login")
        wait_until_stored(data)
        for shell in shells:
            self.assertIsNone(shell.proc.poll())
            shell.close()
        # The first keeps the stores; the second remembers nothing of its own.
        self.assertEqual(sum("another quorin-login is using" in shell.output() for shell in shells), 1)
        stores = [os.path.join(data, "cookies.sqlite")] + glob.glob(os.path.join(data, "localstorage", "*.localstorage"))
        self.assertEqual(len(stores), 2, sorted(os.listdir(os.path.join(data, "localstorage"))))
        for store in stores:
            with contextlib.closing(sqlite3.connect(store)) as db:
                self.assertEqual(db.execute("PRAGMA integrity_check").fetchall(), [("ok",)], store)
        self.start_shell()
        self.assertEqual(wait_until(lambda: [b["tag"] for b in self.demo.beacons()], what="the next run's report"),
                         ["cookie=42;storage=42"])

    def test_the_launcher_gets_the_users_environment(self):
        for name in ("GDK_SCALE", "GDK_DPI_SCALE", "WEBKIT_DISABLE_DMABUF_RENDERER"):
            self.display.env.pop(name, None)
        self.start_demo()
        self.start_shell(extra_env={"WEBKIT_DISABLE_COMPOSITING_MODE": "1", "QUORIN_USER_VARIABLE": "kept as set"})
        self.wait_for_login_page()
        self.display.click(*self.at(LOGIN_BUTTON))
        env = dict(e.split("=", 1) for e in self.record()["env"])
        self.assertEqual(env.get("WEBKIT_DISABLE_COMPOSITING_MODE"), "1")
        self.assertEqual(env.get("QUORIN_USER_VARIABLE"), "kept as set")
        for name in ("GDK_SCALE", "GDK_DPI_SCALE", "WEBKIT_DISABLE_DMABUF_RENDERER"):
            self.assertNotIn(name, env)
        self.assertIn("QUORIN_COMMAND_LINE", env)


if __name__ == "__main__":
    unittest.main()
