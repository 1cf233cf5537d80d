// Runs a program with the WebKit settings the shell gives itself on this
// machine (its rendering work-arounds), and nothing else of the shell: the
// minimal WebKitGTK program run this way shows what WebKit's own start
// costs with every choice the shell makes, without the shell's windows and
// sandbox.
#include <unistd.h>

#include <cstdio>

#include "browser/webkit_environment.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s PROGRAM [ARG...]\n", argv[0]);
    return 2;
  }
  PrepareWebKitEnvironment();
  ::execvp(argv[1], argv + 1);
  std::perror(argv[1]);
  return 127;
}
