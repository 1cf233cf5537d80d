// Addresses a page wants in a new window (target="_blank", window.open)
// go to the user's default browser; the login page stays where it is.
#pragma once

#include <cstdint>
#include <string>

// Whether the address is one the default browser is asked to open: http
// or https (the scheme in any case), nothing else.
bool IsWebAddress(const std::string& uri);

// One address per user gesture (a press of a mouse button or a key in the
// page), and without one at most one a second, goes to the default
// browser: a click that follows many links at once, or a script that opens
// windows in a loop, opens one page. The first address refused after one
// that was opened is reported, the rest of that burst silently.
class ExternalOpenLimit {
 public:
  static constexpr int64_t kSpacingMs = 1000;

  void OnUserGesture() { m_gesture = true; }

  enum class Verdict { kOpen, kRefuseAndReport, kRefuse };
  Verdict Ask(int64_t nowMs);

 private:
  bool m_gesture = false;
  bool m_opened = false;
  int64_t m_lastOpenMs = 0;
  bool m_reported = false;
};

// An address as it is written to the log: control characters made '?', and
// one longer than kLoggedAddressBytes cut there (on a character's start)
// with its whole length after it.
constexpr size_t kLoggedAddressBytes = 200;
std::string AddressForLog(const std::string& uri);

// Hands an http or https address to GIO's default handler for it when limit
// allows; any other address is ignored. Each refusal or failure is one line
// in the log.
void OpenInDefaultBrowser(const std::string& uri, ExternalOpenLimit& limit);
