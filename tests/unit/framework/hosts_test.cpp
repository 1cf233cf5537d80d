// The configured hosts: what counts as host[:port], and the one-line
// message that names the variable holding a bad value.
#include <gtest/gtest.h>
#include <stdlib.h>

#include "framework/system/hosts.h"

namespace {

// Accepted are plain names, dotted IPv4, bracketed IPv6 and ports 1 to 65535; a scheme, path,
// query, fragment, user part, whitespace, non-ASCII byte, zone index, bracketed IPv4 or
// unbracketed IPv6 literal is rejected.
TEST(Hosts, HostPortTable) {
  const struct {
    const char* text;
    bool valid;
  } cases[] = {
      {"127.0.0.1", true},
      {"127.0.0.1:8700", true},
      {"localhost", true},
      {"downloads.example:80", true},
      {"a-b.c-d.example", true},
      {"xn--fsq.example:65535", true},
      {"host:1", true},
      {"[::1]", true},
      {"[::1]:8080", true},
      {"[2001:db8::8a2e:370:7334]:443", true},
      {"[::ffff:127.0.0.1]:1", true},
      {"", false},
      {" ", false},
      {"a b", false},
      {"127.0.0.1:P/404?", false},
      {"127.0.0.1/path", false},
      {"host?query", false},
      {"host#frag", false},
      {"user@host", false},
      {"http://host", false},
      {"127.0.0.1:99999", false},
      {"127.0.0.1:65536", false},
      {"127.0.0.1:0", false},
      {"127.0.0.1:", false},
      {"127.0.0.1:-1", false},
      {"127.0.0.1:+80", false},
      {"127.0.0.1:80:81", false},
      {"300.1.1.1", false},
      {"1.2.3", false},
      {"-host", false},
      {"host-", false},
      {"a..b", false},
      {".host", false},
      {"host.", false},
      {"ho_st", false},
      {"::1", false},
      {"[::1", false},
      {"[::1]x", false},
      {"[::1]:", false},
      {"[::1]:0", false},
      {"[127.0.0.1]", false},
      {"[fe80::1%eth0]", false},
      {"host\n", false},
      {"h\xc3\xa9te", false},
  };
  // The text is printed in brackets so that empty and whitespace-only cases show up in a failure
  // message.
  for (const auto& c : cases) EXPECT_EQ(IsValidHostPort(c.text), c.valid) << "[" << c.text << "]";
  // A label may be at most 63 characters: 64 letters fail, 63 pass.
  EXPECT_FALSE(IsValidHostPort(std::string(64, 'a') + ".example"));
  EXPECT_TRUE(IsValidHostPort(std::string(63, 'a') + ".example"));
}

TEST(Hosts, ConfigurationErrorNamesTheVariable) {
  // Restore unsets both variables whenever the test leaves its scope, passing or failing, so that
  // later tests see the build-time defaults.
  struct Restore {
    ~Restore() {
      unsetenv("QUORIN_LOGIN_HOST");
      unsetenv("QUORIN_DOWNLOAD_HOST");
    }
  } restore;
  // Both variables are cleared first so that values from the outer environment cannot affect the
  // check of the defaults.
  unsetenv("QUORIN_LOGIN_HOST");
  unsetenv("QUORIN_DOWNLOAD_HOST");
  EXPECT_EQ(HostConfigurationError(), "");  // the build-time defaults are valid

  setenv("QUORIN_DOWNLOAD_HOST", "bad\nline:1", 1);
  std::string error = HostConfigurationError();
  // rfind at position 0 checks that the message begins with the variable's name followed by a
  // space.
  EXPECT_EQ(error.rfind("QUORIN_DOWNLOAD_HOST ", 0), 0u) << error;
  EXPECT_EQ(error.find('\n'), std::string::npos) << error;
  // The newline in the bad value is shown as \x0a, which keeps the message on one line while still
  // naming the value.
  EXPECT_NE(error.find("bad\\x0aline:1"), std::string::npos) << error;

  // The download host is still bad here, yet the login host is the one named, so the login host is
  // checked first.
  setenv("QUORIN_LOGIN_HOST", "127.0.0.1:99999", 1);
  EXPECT_EQ(HostConfigurationError().rfind("QUORIN_LOGIN_HOST ", 0), 0u);

  setenv("QUORIN_LOGIN_HOST", "", 1);  // empty: the build-time default applies
  setenv("QUORIN_DOWNLOAD_HOST", "[::1]:8700", 1);
  EXPECT_EQ(HostConfigurationError(), "");
}

// Only the http and https schemes pass, in any letter case; a missing host, user part, port 0,
// space, control character or leading whitespace anywhere in the URL makes it fail.
TEST(Hosts, LoginUrlTable) {
  const struct {
    const char* text;
    bool valid;
  } cases[] = {
      {"http://127.0.0.1:8700/client", true},
      {"https://login.example/client", true},
      {"HTTPS://login.example", true},
      {"https://[::1]:8443/client?from=shell#top", true},
      {"https://login.example?x=1", true},
      {"https://login.example/a%20b", true},
      {"", false},
      {"login.example/client", false},
      {"ftp://login.example/client", false},
      {"https://", false},
      {"https:///client", false},
      {"https://user@login.example/client", false},
      {"https://login.example:0/client", false},
      {"https://login example/client", false},
      {"https://login.example/a b", false},
      {"https://login.example/a\nb", false},
      {"https://login.example/\x7f", false},
      {" https://login.example/", false},
      {"javascript:alert(1)", false},
  };
  // As in the host table, the text is bracketed so that empty input is visible when a case fails.
  for (const auto& c : cases) EXPECT_EQ(IsValidLoginUrl(c.text), c.valid) << "[" << c.text << "]";
}

TEST(Hosts, LoginUrlDefaultAndOverride) {
  struct Restore {
    ~Restore() {
      unsetenv("QUORIN_LOGIN_HOST");
      unsetenv("QUORIN_LOGIN_URL");
    }
  } restore;
  unsetenv("QUORIN_LOGIN_URL");
  setenv("QUORIN_LOGIN_HOST", "login.example:81", 1);
  EXPECT_EQ(LoginUrl(), "http://login.example:81/client");  // follows the login host
  EXPECT_EQ(HostConfigurationError(), "");

  // A valid QUORIN_LOGIN_URL replaces the built URL whole, scheme included, and the login host no
  // longer affects it.
  setenv("QUORIN_LOGIN_URL", "https://secure.example/client", 1);
  EXPECT_EQ(LoginUrl(), "https://secure.example/client");
  EXPECT_EQ(HostConfigurationError(), "");

  // A tab inside the override makes the configuration invalid, and the error shows it escaped as
  // \x09.
  setenv("QUORIN_LOGIN_URL", "https://secure.example/\tclient", 1);
  std::string error = HostConfigurationError();
  EXPECT_EQ(error.rfind("QUORIN_LOGIN_URL ", 0), 0u) << error;
  EXPECT_NE(error.find("\\x09"), std::string::npos) << error;
}

}  // namespace
