/*
 * Reads the host and URL settings from the environment, with build-time defaults, and checks their
 * form without any lookup. HostConfigurationError checks the login host, then the download host,
 * then the login URL, and returns the first message. Names are checked label by label, IPv4 and
 * bracketed IPv6 addresses are checked with inet_pton, ports must be decimal 1-65535, and URLs are
 * checked for scheme, authority and stray bytes. Shown values escape control bytes.
 */
#include "framework/system/hosts.h"

#include <arpa/inet.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace {

constexpr const char* kLoginHostVariable = "QUORIN_LOGIN_HOST";
constexpr const char* kDownloadHostVariable = "QUORIN_DOWNLOAD_HOST";
constexpr const char* kLoginUrlVariable = "QUORIN_LOGIN_URL";

std::string FromEnvironment(const char* name, const char* fallback) {
  const char* value = std::getenv(name);
  // A variable set to an empty string counts as unset.
  return value && *value ? value : fallback;
}

bool IsDigits(const std::string& text) {
  if (text.empty()) return false;
  for (char c : text)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

bool IsValidPort(const std::string& text) {
  // The length limit keeps atoi within range. "0" and "65536" fail, while "00080" passes as 80.
  return IsDigits(text) && text.size() <= 5 && std::atoi(text.c_str()) >= 1 && std::atoi(text.c_str()) <= 65535;
}

// Labels of 1-63 letters, digits and hyphens, not beginning or ending with
// a hyphen. A name made only of numeric labels must be a whole IPv4
// address: "1.2.3" or "300.1.1.1" is neither a name nor an address.
bool IsValidHostName(const std::string& host) {
  // 253 characters is the longest host name allowed.
  if (host.empty() || host.size() > 253) return false;
  bool allNumeric = true;
  size_t start = 0;
  for (;;) {
    size_t end = host.find('.', start);
    std::string label = host.substr(start, end == std::string::npos ? std::string::npos : end - start);
    // An empty label, from "a..b", a leading dot or a trailing dot, fails here.
    if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-') return false;
    for (char c : label)
      if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-') return false;
    allNumeric = allNumeric && IsDigits(label);
    if (end == std::string::npos) break;
    start = end + 1;
  }
  in_addr address;
  // "1.2.3" is all numeric and inet_pton rejects it, so it fails. "1.2.3.x" has a letter label and
  // passes as a name.
  return !allNumeric || inet_pton(AF_INET, host.c_str(), &address) == 1;
}

std::string CheckVariable(const char* name, const std::string& value) {
  if (IsValidHostPort(value)) return {};
  return std::string(name) + " is not host[:port] (a host name, an IPv4 address or an [IPv6] address; port 1-65535): '" +
         ShownConfigurationValue(value) + "'";
}

std::string CheckLoginUrl(const std::string& value) {
  if (IsValidLoginUrl(value)) return {};
  return std::string(kLoginUrlVariable) +
         " is not an http:// or https:// address with host[:port] and no spaces or control characters: '" +
         ShownConfigurationValue(value) + "'";
}

}  // namespace

std::string ShownConfigurationValue(const std::string& value) {
  static const char kHex[] = "0123456789abcdef";
  std::string out;
  // Bytes from 0x80 upward are kept as they are, and only C0 control bytes and DEL are escaped. A
  // newline becomes "\x0a".
  for (unsigned char c : value) {
    if (c < 0x20 || c == 0x7f)
      out += std::string("\\x") + kHex[c >> 4] + kHex[c & 15];
    else
      out += static_cast<char>(c);
  }
  return out;
}

std::string LoginHost() { return FromEnvironment(kLoginHostVariable, QUORIN_DEFAULT_LOGIN_HOST); }
std::string DownloadHost() { return FromEnvironment(kDownloadHostVariable, QUORIN_DEFAULT_DOWNLOAD_HOST); }

std::string LoginUrl() {
  const char* value = std::getenv(kLoginUrlVariable);
  if (value && *value) return value;
  // An empty build-time default falls through to the address built from the login host.
  if (*QUORIN_DEFAULT_LOGIN_URL) return QUORIN_DEFAULT_LOGIN_URL;
  return "http://" + LoginHost() + "/client";
}

bool IsValidLoginUrl(const std::string& text) {
  size_t start = 0;
  for (const char* scheme : {"http://", "https://"}) {
    size_t n = std::strlen(scheme);
    if (text.size() > n && strncasecmp(text.c_str(), scheme, n) == 0) start = n;
  }
  if (start == 0) return false;
  // The authority ends at the first '/', '?' or '#', or at the end of the text.
  size_t end = text.find_first_of("/?#", start);
  if (!IsValidHostPort(text.substr(start, end == std::string::npos ? std::string::npos : end - start))) return false;
  // The scan starts right after the scheme, so the authority is checked for spaces and control
  // bytes too.
  for (size_t i = start; i < text.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c <= 0x20 || c == 0x7f) return false;
  }
  return true;
}

bool IsValidHostPort(const std::string& text) {
  std::string host = text;
  std::string port;
  if (!text.empty() && text[0] == '[') {
    size_t close = text.find(']');
    if (close == std::string::npos) return false;
    std::string rest = text.substr(close + 1);
    // After ']' only nothing or ":port" may follow.
    if (!rest.empty() && (rest[0] != ':' || !IsValidPort(rest.substr(1)))) return false;
    in6_addr address;
    return inet_pton(AF_INET6, text.substr(1, close - 1).c_str(), &address) == 1;
  }
  // The first colon splits host from port, so an unbracketed IPv6 address such as "::1" leaves an
  // empty host and fails.
  size_t colon = text.find(':');
  if (colon != std::string::npos) {
    host = text.substr(0, colon);
    if (!IsValidPort(text.substr(colon + 1))) return false;
  }
  return IsValidHostName(host);
}

std::string HostConfigurationError() {
  // The checks stop at the first error, so the message names only one variable.
  std::string error = CheckVariable(kLoginHostVariable, LoginHost());
  if (error.empty()) error = CheckVariable(kDownloadHostVariable, DownloadHost());
  return error.empty() ? CheckLoginUrl(LoginUrl()) : error;
}
