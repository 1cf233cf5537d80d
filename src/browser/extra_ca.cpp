/*
 * Loads extra certificate authorities from a file named by an environment variable, and checks a
 * server certificate against them for one https address. ExtraCaDatabase builds the database once
 * per process. SignedForAddress parses the address, verifies the chain for server authentication
 * against its host and port, and reports the host only on full success.
 */
#include "browser/extra_ca.h"

#include <cstdlib>

#include "framework/core/log.h"

GTlsDatabase* ExtraCaDatabase() {
  // The static is initialised only once. An unset or empty variable, or an unreadable file, caches
  // null for the life of the process.
  static GTlsDatabase* database = [] () -> GTlsDatabase* {
    const char* path = std::getenv("QUORIN_CA_FILE");
    if (!path || !*path) return nullptr;
    GError* error = nullptr;
    GTlsDatabase* made = g_tls_file_database_new(path, &error);
    if (!made) {
      LogWarning(LogDomain::kBrowser, "the certificates of QUORIN_CA_FILE (%s) cannot be used: %s", path,
                 error ? error->message : "unknown error");
      g_clear_error(&error);
    }
    return made;
  }();
  return database;
}

bool SignedForAddress(GTlsDatabase* database, GTlsCertificate* certificate, const char* address, std::string* host) {
  if (!database || !certificate || !address) return false;
  GUri* uri = g_uri_parse(address, G_URI_FLAGS_NONE, nullptr);
  if (!uri) return false;
  bool secure = g_strcmp0(g_uri_get_scheme(uri), "https") == 0;
  const char* name = g_uri_get_host(uri);
  // An address without a port is checked as port 443.
  int port = g_uri_get_port(uri) > 0 ? g_uri_get_port(uri) : 443;
  std::string hostName = name ? name : "";
  g_uri_unref(uri);
  if (!secure || hostName.empty()) return false;
  GSocketConnectable* identity = g_network_address_new(hostName.c_str(), static_cast<guint16>(port));
  GError* error = nullptr;
  GTlsCertificateFlags flags =
      g_tls_database_verify_chain(database, certificate, G_TLS_DATABASE_PURPOSE_AUTHENTICATE_SERVER, identity, nullptr,
                                  G_TLS_DATABASE_VERIFY_NONE, nullptr, &error);
  g_object_unref(identity);
  // Any verification flag, or any error, counts as not signed, and host is then left unchanged.
  bool trusted = !error && flags == 0;
  g_clear_error(&error);
  if (trusted) *host = hostName;
  return trusted;
}
