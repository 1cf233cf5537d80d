// The certificate authorities of QUORIN_CA_FILE (a PEM bundle), trusted
// in addition to the system's: for tests and for networks with their own
// CA. WebKit's network process trusts only the system's store and can be
// given no other; what it can be given is one server certificate for one
// host. So a page whose load failed on its certificate is checked here,
// and a certificate that one of these authorities signed for that very
// host (and that is valid now) is then allowed for the host, and the page
// loaded again. Any other certificate error fails the load.
#pragma once

#include <gio/gio.h>

#include <string>

// The bundle, read once; null when QUORIN_CA_FILE is unset or empty, or
// when it cannot be read (logged once).
GTlsDatabase* ExtraCaDatabase();

// Whether certificate (with the chain the server sent) is signed by an
// authority of database for the host and port of address, and is valid
// now. The host WebKit keys the allowance on goes to *host.
bool SignedForAddress(GTlsDatabase* database, GTlsCertificate* certificate, const char* address, std::string* host);
