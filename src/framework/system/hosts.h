// The two hosts the shell talks to ("host" or "host:port"): build-time
// defaults, overridden by the environment variables QUORIN_LOGIN_HOST and
// QUORIN_DOWNLOAD_HOST.
#pragma once

#include <string>

std::string LoginHost();
std::string DownloadHost();
// The login page's whole address: QUORIN_LOGIN_URL (environment, else the
// build-time default); when neither is set, "http://" + LoginHost() +
// "/client".
std::string LoginUrl();

// Whether text is host[:port] and nothing else: a host name (dot-separated
// labels of letters, digits and inner hyphens), an IPv4 address in dotted
// decimal, or an IPv6 address in brackets; a port is 1-65535 in decimal.
bool IsValidHostPort(const std::string& text);

// Whether text is an http:// or https:// address whose authority is
// host[:port] (as above: no user part) and whose path, query and fragment
// hold no spaces or control characters.
bool IsValidLoginUrl(const std::string& text);

// A configured value as a message shows it: control characters as \xNN,
// so the message stays one line.
std::string ShownConfigurationValue(const std::string& value);

// Empty when the configured hosts and login address are valid; otherwise one line (without
// its newline) naming the first variable whose value is not.
std::string HostConfigurationError();
