// Addresses a page wants in a new window (target="_blank", window.open)
// go to the user's default browser; the login page stays where it is.
#pragma once

#include <string>

// Whether the address is one the default browser is asked to open: http
// or https (the scheme in any case), nothing else.
bool IsWebAddress(const std::string& uri);

// Hands an http or https address to GIO's default handler for it; any
// other address is ignored. Each refusal or failure is one line in the log.
void OpenInDefaultBrowser(const std::string& uri);
