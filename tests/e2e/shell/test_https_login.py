"""The login page over https (QUORIN_LOGIN_URL) from an operator site whose
certificate a test CA signed: with that CA in QUORIN_CA_FILE the page
loads and a login starts the launcher; with another CA the page fails to
load, the offline page says why and nothing starts; a sub-frame whose
certificate is not trusted does not load."""

import os
import shutil
import tempfile
import unittest
from urllib.parse import quote

from desktop import make_certificates, wait_until
from shell_test import TEST_LAUNCHER, ShellTestCase


class HttpsLogin(ShellTestCase):
    @classmethod
    def setUpClass(cls):
        cls.certs = tempfile.mkdtemp(prefix="quorin-certs-")
        cls.operator = make_certificates(cls.certs, "operator")
        cls.stranger = make_certificates(cls.certs, "stranger")
        # The operator's CA, but for another address than the one served.
        cls.elsewhere = make_certificates(cls.certs, "elsewhere", "127.0.0.2", ca=cls.operator[2:])

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.certs, ignore_errors=True)

    def start(self, ca_file, path="/client", served=None):
        self.display = self.new_display()
        self.demo = self.new_demo(launcher=False, tls=served or self.operator)
        # The launcher is in place: the download host plays no part here.
        self.shell = self.new_shell(self.display, "127.0.0.1:1", launcher=TEST_LAUNCHER,
                                    extra_env={"QUORIN_LOGIN_URL": "https://%s%s" % (self.demo.host, path),
                                               "QUORIN_CA_FILE": ca_file})

    def test_page_from_the_trusted_ca_loads_and_logs_in(self):
        self.start(self.operator[2])
        self.log_in_by_page()

    def test_untrusted_page_fails_closed(self):
        cases = [
            ("signed by another CA", self.stranger[2], None),
            ("signed for another address", self.operator[2], self.elsewhere),
        ]
        for name, ca_file, served in cases:
            with self.subTest(name):
                self.start(ca_file, served=served)
                wait_until(lambda: any(r.startswith("!tls") for r in self.demo.requests()), what="a refused handshake")
                failed = "https://%s/client got no answer" % self.demo.host
                wait_until(lambda: failed in self.shell.output(), what="the failed load")
                # The offline page stands in its place; the page itself never
                # got to the server, and nothing started.
                self.assertNotIn("/client", self.demo.requests())
                self.assertIsNone(self.shell.proc.poll())
                self.assertFalse(os.path.exists(self.shell.record_path))
                self.doCleanups()

    def test_frame_with_an_untrusted_certificate_does_not_load(self):
        stranger = self.new_demo(launcher=False, tls=self.stranger)
        good = "/frame?trusted"
        bad = "https://%s/frame?untrusted" % stranger.host
        self.start(self.operator[2], "/framed?src=%s&src=%s" % (quote(good, safe=""), quote(bad, safe="")))
        wait_until(lambda: good in self.demo.requests(), what="the trusted frame")
        wait_until(lambda: any(r.startswith("!tls") for r in stranger.requests()), what="the untrusted frame's handshake")
        self.assertEqual([r for r in stranger.requests() if r.startswith("/frame")], [])


if __name__ == "__main__":
    unittest.main()
