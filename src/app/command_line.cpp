/*
 * Turns the shell's arguments into one action: keep running, possibly as started from the desktop
 * entry, or print text and exit. Only a lone argument is accepted; any other argument, or more
 * than one, gives exit code 2 with the usage line on stderr.
 */
#include "app/command_line.h"

#include <cstring>

namespace {

// Appended after an error message; it is the same line kHelp opens with.
constexpr const char* kUsage = "Usage: quorin-login [--desktop | --help | --version]\n";

constexpr const char* kHelp =
    "Usage: quorin-login [--desktop | --help | --version]\n"
    "\n"
    "The Quorin login shell: shows the operator's login page and, after a\n"
    "login, starts the game launcher. The launcher is kept beside the program,\n"
    "or in the player's folder $XDG_DATA_HOME/quorin-login (default\n"
    "~/.local/share/quorin-login) when the program's folder is not writable.\n"
    "log.txt is written in the current directory.\n"
    "\n"
    "  --desktop   as the desktop entry starts it: work in the player's folder\n"
    "              instead of the current directory (log.txt goes there, and\n"
    "              the launcher starts there)\n"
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
  // With no arguments the default action stands: kRun, with desktop false.
  if (argc <= 1) return action;
  const char* first = argv[1];
  // Matching is exact and case-sensitive, and "-h" is the only short form.
  const bool help = std::strcmp(first, "--help") == 0 || std::strcmp(first, "-h") == 0;
  const bool version = std::strcmp(first, "--version") == 0;
  const bool desktop = std::strcmp(first, "--desktop") == 0;
  if (argc == 2 && desktop) {
    action.desktop = true;
    return action;
  }
  action.kind = CommandLineAction::kExit;
  if (argc == 2 && help) {
    action.out = kHelp;
  } else if (argc == 2 && version) {
    action.out = std::string("quorin-login ") + QUORIN_VERSION + "\n";
  } else {
    // One option at a time; anything else is a mistake worth naming.
    const char* wrong = help || version || desktop ? argv[2] : first;
    action.exitCode = 2;
    action.err = std::string("quorin-login: unrecognised argument '") + wrong + "'\n" + kUsage;
  }
  return action;
}
