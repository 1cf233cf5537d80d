// The command line: help and version print to stdout and exit 0 without a
// display; --desktop runs the shell in the player's folder; anything else
// exits 2 with a short usage on stderr.
#include <gtest/gtest.h>

#include <vector>

#include "app/command_line.h"

TEST(CommandLine, Table) {
  const struct {
    std::vector<const char*> args;
    CommandLineAction::Kind kind;
    bool desktop;
    int exitCode;
    const char* outHas;  // substring of stdout, or "" for none
    const char* errHas;  // substring of stderr, or "" for none
  } cases[] = {
      {{}, CommandLineAction::kRun, false, 0, "", ""},
      {{"--desktop"}, CommandLineAction::kRun, true, 0, "", ""},
      {{"--help"}, CommandLineAction::kExit, false, 0, "Usage: quorin-login", ""},
      {{"-h"}, CommandLineAction::kExit, false, 0, "--desktop", ""},
      {{"--version"}, CommandLineAction::kExit, false, 0, "quorin-login 1.", ""},
      {{"--verbose"}, CommandLineAction::kExit, false, 2, "", "unrecognised argument '--verbose'"},
      {{"login"}, CommandLineAction::kExit, false, 2, "", "Usage: quorin-login"},
      {{""}, CommandLineAction::kExit, false, 2, "", "unrecognised argument ''"},
      {{"--help", "--bogus"}, CommandLineAction::kExit, false, 2, "", "'--bogus'"},
      {{"--version", "--help"}, CommandLineAction::kExit, false, 2, "", "'--help'"},
      {{"--desktop", "%u"}, CommandLineAction::kExit, false, 2, "", "unrecognised argument '%u'"},
  };
  for (const auto& c : cases) {
    std::vector<const char*> argv{"quorin-login"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    SCOPED_TRACE(c.args.empty() ? "(none)" : c.args[0]);
    CommandLineAction action = ParseCommandLine(static_cast<int>(argv.size()), argv.data());
    EXPECT_EQ(action.kind, c.kind);
    EXPECT_EQ(action.desktop, c.desktop);
    EXPECT_EQ(action.exitCode, c.exitCode);
    if (*c.outHas) EXPECT_NE(action.out.find(c.outHas), std::string::npos) << action.out;
    else EXPECT_EQ(action.out, "");
    if (*c.errHas) EXPECT_NE(action.err.find(c.errHas), std::string::npos) << action.err;
    else EXPECT_EQ(action.err, "");
  }
}
