#include "app/command_line.h"

#include <cstring>

namespace {

constexpr const char* kUsage = "Usage: quorin-login [--help | --version]\n";

constexpr const char* kHelp =
    "Usage: quorin-login [--help | --version]\n"
    "\n"
    "The Quorin login shell: shows the operator's login page and, after a\n"
    "login, starts the game launcher.\n"
    "\n"
    "  --help      show this text and exit\n"
    "  --version   show the version and exit\n"
    "\n"
    "Environment:\n"
    "  QUORIN_LOGIN_HOST     host[:port] of the login page\n"
    "  QUORIN_DOWNLOAD_HOST  host[:port] serving the launcher download\n"
    "  QUORIN_LOGIN_URL      the login page's address (default http://<login host>/client)\n"
    "  QUORIN_DOWNLOAD_URL   the launcher's download address (default from the download host)\n"
    "  QUORIN_LAUNCHER_SHA256  the launcher's expected SHA-256, checked before it runs\n"
    "  QUORIN_CA_FILE        PEM certificates trusted in addition to the system's\n"
    "  QUORIN_WEB_SANDBOX    0: run the page without WebKit's sandbox\n";

}  // namespace

CommandLineAction ParseCommandLine(int argc, const char* const* argv) {
  CommandLineAction action;
  if (argc <= 1) return action;
  action.kind = CommandLineAction::kExit;
  const char* first = argv[1];
  if (argc == 2 && (std::strcmp(first, "--help") == 0 || std::strcmp(first, "-h") == 0)) {
    action.out = kHelp;
  } else if (argc == 2 && std::strcmp(first, "--version") == 0) {
    action.out = std::string("quorin-login ") + QUORIN_VERSION + "\n";
  } else {
    // One option at a time; anything else is a mistake worth naming.
    const char* wrong = first;
    if (argc > 2 && (std::strcmp(first, "--help") == 0 || std::strcmp(first, "-h") == 0 ||
                     std::strcmp(first, "--version") == 0))
      wrong = argv[2];
    action.exitCode = 2;
    action.err = std::string("quorin-login: unrecognised argument '") + wrong + "'\n" + kUsage;
  }
  return action;
}
