// The launcher's expected SHA-256: a build-time default, overridden by the
// environment variable QUORIN_LAUNCHER_SHA256; empty when none is set.
#pragma once

#include <string>

#include <glib.h>

// Lower-case hex as configured (surrounding blanks dropped); "" for no pin.
std::string LauncherPin();
// Empty when the pin is unset or 64 hex digits; otherwise one line (without
// its newline) naming the variable. A pin no download can match would only
// show up at login time, as a launcher that is never accepted.
std::string LauncherPinConfigurationError();

// SHA-256 of bytes fed piece by piece, as lower-case hex.
class Sha256 {
 public:
  Sha256() : m_checksum(g_checksum_new(G_CHECKSUM_SHA256)) {}
  ~Sha256() { g_checksum_free(m_checksum); }
  Sha256(const Sha256&) = delete;
  Sha256& operator=(const Sha256&) = delete;
  void Add(const char* data, size_t size) {
    g_checksum_update(m_checksum, reinterpret_cast<const guchar*>(data), static_cast<gssize>(size));
  }
  void Reset() { g_checksum_reset(m_checksum); }
  std::string Hex() const { return g_checksum_get_string(m_checksum); }

 private:
  GChecksum* m_checksum;
};

// The file's SHA-256 as lower-case hex; "" when it is not a regular file
// (never waiting on a FIFO or a device) or cannot be read.
std::string FileSha256(const std::string& path);
