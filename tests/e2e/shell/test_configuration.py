"""Host settings that are not host[:port], a login address that is not an
http(s) address with one, and a launcher pin that is not a SHA-256, stop
the shell at start-up: one line naming the variable, exit status 2, no
window."""

import unittest

from shell_test import ShellTestCase


class HostConfiguration(ShellTestCase):
    def test_bad_host_values_exit_with_2_before_any_window(self):
        display = self.new_display()
        cases = [
            ("QUORIN_LOGIN_HOST", "127.0.0.1:8/404?"),
            ("QUORIN_LOGIN_HOST", "a b"),
            ("QUORIN_LOGIN_HOST", " "),
            ("QUORIN_DOWNLOAD_HOST", "127.0.0.1:99999"),
            ("QUORIN_DOWNLOAD_HOST", "[::1"),
            ("QUORIN_LOGIN_URL", "ftp://127.0.0.1/client"),
            ("QUORIN_LOGIN_URL", "https://127.0.0.1:1/a b"),
            ("QUORIN_LAUNCHER_SHA256", "0123456789abcdef"),
        ]
        for variable, value in cases:
            with self.subTest(variable=variable, value=value):
                hosts = {"QUORIN_LOGIN_HOST": "127.0.0.1:1", "QUORIN_DOWNLOAD_HOST": "127.0.0.1:1", variable: value}
                shell = self.new_shell(display, hosts["QUORIN_LOGIN_HOST"], download_host=hosts["QUORIN_DOWNLOAD_HOST"],
                                       extra_env={k: v for k, v in hosts.items() if not k.endswith("_HOST")})
                self.assertEqual(shell.wait_exit(30), 2)
                lines = shell.output().splitlines()
                self.assertEqual(len(lines), 1, lines)
                self.assertTrue(lines[0].startswith("quorin-login: " + variable + " "), lines[0])
                self.assertIn(repr(value)[1:-1], lines[0])
                self.assertIn(" 0 children", display.run("xwininfo", "-root", "-children").stdout)


if __name__ == "__main__":
    unittest.main()
