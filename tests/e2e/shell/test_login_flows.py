"""The whole shell against the operator demo site: logins by page and by
code callback, the close and minimise buttons, failed downloads."""

import os
import shutil
import tempfile
import unittest

import layout
from desktop import free_port, wait_until
from layout import CANCEL, CLOSE_BUTTON, CONFIRM, MINIMISE_BUTTON
from pictures import close_to, image_pixel
from shell_test import DEMO_AUTH, DEMO_LAUNCH_ARGS, ShellTestCase

LOGIN_BUTTON = layout.page(layout.LOGIN_BUTTON)
# What the demo's login page hands to window.external.AppLogin.
PAYLOAD = '{"uid":"player1001","token":"tok-13-42","server_id":"7","other":"lang=zh&client=desktop","sign":"sig 42"}'


class ShellFlows(ShellTestCase):
    def start(self, redirect=None, delay=None, download_host=None, launcher=None, window_manager=False, bin_name="bin", prepare=None,
              parent=None, extra_env=None):
        self.display = self.new_display(window_manager=window_manager)
        self.demo = self.new_demo(redirect=redirect, delay=delay)
        self.shell = self.new_shell(self.display, self.demo.host, download_host=download_host, launcher=launcher,
                                    bin_name=bin_name, prepare=prepare, parent=parent, extra_env=extra_env)
        self.shell.placed()
        self.window = self.shell.window

    def at(self, point):
        return self.shell.at(point)

    def record(self, timeout=30):
        return self.shell.launch_record(timeout)

    def log_lines(self):
        return self.shell.log_lines()

    def test_login_by_page_downloads_and_starts_the_launcher(self):
        self.start()
        self.assertFalse(os.path.exists(self.shell.launcher_path))
        self.shell.click_login()
        self.assertEqual(self.shell.wait_exit(60), 16)
        self.assertEqual(self.log_lines(), [PAYLOAD, DEMO_AUTH])
        self.assertTrue(os.access(self.shell.launcher_path, os.X_OK))
        rec = self.record()
        path = self.shell.launcher_path
        self.assertEqual(rec["argv"], [path, ",id^player1001,auth_key^tok-13-42&7&lang=zh&client=desktop&sig", "42"])
        self.assertEqual(rec["command_line"], '"%s" %s' % (path, DEMO_LAUNCH_ARGS))

    def test_program_directory_named_in_a_legacy_encoding_with_a_quote(self):
        # The launcher is fetched into that directory and started from it;
        # the program the command line's text names up to the quote
        # ("<dir>/\xd3\xce") must not run.
        self.start(bin_name=os.fsdecode(b"\xd3\xce\"\xff y"))
        impostor = os.path.join(self.shell.dir, os.fsdecode(b"\xd3\xce"))
        marker = self.shell.record_path + ".impostor"
        with open(impostor, "wb") as f:
            f.write(b"#!/bin/sh\ntouch '%s'\n" % os.fsencode(marker))
        os.chmod(impostor, 0o755)
        self.shell.click_login()
        self.assertEqual(self.shell.wait_exit(60), 16)
        self.assertEqual(self.log_lines(), [PAYLOAD, DEMO_AUTH])
        path = self.shell.launcher_path
        self.assertTrue(os.access(path, os.X_OK))
        rec = self.record()
        self.assertEqual(rec["exe"], path)
        self.assertEqual(rec["command_line"], '"%s" %s' % (path, DEMO_LAUNCH_ARGS))
        self.assertFalse(os.path.exists(marker))

    def test_whole_tree_under_a_folder_named_in_a_legacy_encoding(self):
        # The program, its browser and the page's extension all lie below a
        # folder whose name is not UTF-8: the page still has window.external,
        # with WebKit's sandbox and without it.
        root = tempfile.mkdtemp(prefix="quorin-legacy-")
        parent = os.path.join(root, os.fsdecode(b"Spiele-M\xfcller"))
        os.mkdir(parent)
        try:
            for name, env in (("sandboxed", {}), ("unsandboxed", {"QUORIN_WEB_SANDBOX": "0"})):
                with self.subTest(name):
                    self.start(parent=parent, extra_env=env)
                    self.shell.click_login()
                    self.assertEqual(self.shell.wait_exit(60), 16, self.shell.output())
                    self.assertEqual(self.log_lines(), [PAYLOAD, DEMO_AUTH])
                    rec = self.record()
                    self.assertEqual(rec["exe"], self.shell.launcher_path)
                    self.assertEqual(rec["command_line"], '"%s" %s' % (self.shell.launcher_path, DEMO_LAUNCH_ARGS))
                    self.assertNotIn("window.external) are unavailable", self.shell.output())
                    self.doCleanups()
        finally:
            shutil.rmtree(root, ignore_errors=True)

    def test_login_by_callback_passes_the_whole_address(self):
        self.start(redirect="/code-login?code=XYZ-1")
        rec = self.record(timeout=60)
        url = "http://%s/plandor/codeCallback.htm?code=XYZ-1" % self.demo.host
        path = self.shell.launcher_path
        self.assertEqual(rec["command_line"], '"%s"%s' % (path, url))
        self.assertEqual(rec["argv"], [path + url])  # joined to the quoted path, as a Windows launcher sees it
        self.assertEqual(self.shell.wait_exit(30), 16)

    def test_callback_in_a_frame_starts_the_launcher(self):
        self.start(redirect="/frame-callback?code=F7")
        rec = self.record(timeout=60)
        self.assertTrue(rec["command_line"].endswith("/plandor/codeCallback.htm?code=F7"))
        self.assertEqual(self.shell.wait_exit(30), 16)

    def test_callbacks_that_must_not_start_anything(self):
        for redirect in ("/code-login?code=A&extra=needCode%3D1", "/plandor/codecallback.htm?code=B"):
            with self.subTest(redirect=redirect):
                self.start(redirect=redirect)
                wait_until(lambda: any("allback.htm" in r for r in self.demo.requests()), what="the callback page")
                # The shell starts the game, when it does, as the navigation
                # completes, and shows the browser then; its answer to a
                # click afterwards shows it went on without starting it.
                self.shell.wait_browser_shown()
                self.shell.click(CLOSE_BUTTON)
                self.shell.confirmation()
                self.assertIsNone(self.shell.proc.poll(), "the shell keeps running")
                self.assertFalse(os.path.exists(self.shell.launcher_path))
                self.assertFalse(os.path.exists(self.shell.record_path))
                self.doCleanups()

    def close_asks_first(self, name):
        """Clicks close, checks the confirmation shows (its screenshot is
        kept as name), cancels it, then closes and confirms."""
        self.shell.controls()
        self.shell.click(CLOSE_BUTTON)
        self.shell.confirmation()
        self.display.screenshot(os.path.join(self.shell.dir, name))
        self.shell.answer_confirmation(CANCEL)
        self.shell.confirmation_gone()
        self.shell.click(CLOSE_BUTTON)
        self.shell.confirmation()  # a second time: the shell ran on
        self.assertIsNone(self.shell.proc.poll())
        self.shell.answer_confirmation(CONFIRM)
        self.assertEqual(self.shell.wait_exit(30), 16)

    def test_close_button_cancel_keeps_running_and_confirm_quits_with_16(self):
        self.start()
        self.shell.wait_login_page()
        self.close_asks_first("confirm.png")

    def test_close_before_the_page_is_there_still_asks(self):
        self.start(delay=30)  # the page answers long after the test is over
        self.close_asks_first("confirm-early.png")

    def test_without_its_browser_module_the_shell_says_so_once_and_still_closes(self):
        def break_module(tree):
            with open(os.path.join(tree, "lib", "quorin-login", "quorin-browser.module"), "w") as f:
                f.write("not a module\n")
        self.start(prepare=break_module)
        wait_until(lambda: "login page is unavailable" in self.shell.output(), what="the report on stderr")
        self.close_asks_first("confirm-no-browser.png")
        self.assertEqual(self.shell.output().count("login page is unavailable"), 1, self.shell.output())
        self.assertEqual([], [r for r in self.demo.requests() if "/client" in r])

    def test_minimise_hides_the_window_and_restore_brings_it_back_with_the_page(self):
        # Restoring is the window manager's business: through its task bar
        # on a desktop, through an activation request here.
        self.start(window_manager=True)
        self.shell.wait_login_page()
        self.shell.click(MINIMISE_BUTTON)
        wait_until(lambda: not self.display.is_mapped(self.window), what="the main window to go")
        wait_until(lambda: not self.shell.shows_page(layout.LOGIN_ONLY), what="the page to leave the screen")
        self.display.run("xdotool", "windowactivate", str(self.window))
        wait_until(lambda: self.display.is_mapped(self.window), what="the window back")
        self.shell.wait_login_page()
        self.assertEqual(self.shell.windows(), [self.window])
        self.assertIsNone(self.shell.proc.poll())

    def test_browser_is_not_on_screen_before_its_first_navigation_completes(self):
        self.start(delay=6)
        # The page is asked for (and answers six seconds later), the panel
        # is drawn: the browser exists and navigates.
        wait_until(lambda: "/client" in " ".join(self.demo.requests()), timeout=30, what="the page request")
        self.shell.controls()
        # The picture's own "connecting" plate shows where the page will be.
        inside = layout.page((300, 100))
        wait_until(lambda: close_to(self.display.pixel(*self.at(inside)), image_pixel(layout.PICTURE, *inside)),
                   what="the picture where the page will be")
        shot = self.display.screenshot(os.path.join(self.shell.dir, "loading.png"))
        self.assertLess(sum(self.display.pixel(*self.at(inside), shot=shot)), 3 * 80,
                        "dark picture, not a white browser page")
        self.shell.wait_login_page(timeout=30)

    def test_failed_downloads_leave_the_shell_on_the_page_until_a_login_succeeds(self):
        port = free_port()
        self.start(download_host="127.0.0.1:%d" % port)
        self.shell.click_login()  # download server down
        # The progress box shows while the download is tried (with its
        # retries), and goes when it has failed.
        wait_until(self.shell.shows_download, what="the download")
        wait_until(lambda: not self.shell.shows_download(), timeout=60, what="the download to fail")
        self.assertIsNone(self.shell.proc.poll())
        self.assertFalse(os.path.exists(self.shell.launcher_path))
        download = self.new_demo(port=port)
        download.set_download_status(404)
        self.display.click(*self.at(LOGIN_BUTTON))  # 404
        wait_until(lambda: any("tavrek_launch.exe" in r for r in download.requests()), what="the download attempt")
        wait_until(lambda: not self.shell.shows_download(), what="the download to fail")
        self.assertIsNone(self.shell.proc.poll())
        self.assertFalse(os.path.exists(self.shell.launcher_path))
        self.assertEqual(len(self.log_lines()), 4)
        download.set_download_status(200)
        self.display.click(*self.at(LOGIN_BUTTON))
        self.assertEqual(self.shell.wait_exit(60), 16)
        self.assertEqual(self.record()["argv"][2], "42")


if __name__ == "__main__":
    unittest.main()
