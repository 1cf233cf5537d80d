// quorin-wine-prepare WINE ARG...: creates the wine prefix (WINEPREFIX,
// else ~/.wine) with "WINE wineboot.exe --init" while the Mono and Gecko
// install prompts are switched off (WINEDLLOVERRIDES=mscoree,mshtml=), waits
// for it, then becomes "WINE ARG..." with the environment it was given: the
// program that runs then may need those components. The shell starts it
// only for a prefix that does not exist yet, detached, so the wait is not
// the shell's.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

extern char** environ;

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: quorin-wine-prepare WINE ARG...\n");
    return 2;
  }
  const char* kOverrides = "WINEDLLOVERRIDES=";
  std::vector<char*> setupEnvironment;
  for (char** e = environ; *e; ++e)
    if (std::strncmp(*e, kOverrides, std::strlen(kOverrides)) != 0) setupEnvironment.push_back(*e);
  std::string overrides = std::string(kOverrides) + "mscoree,mshtml=";
  setupEnvironment.push_back(overrides.data());
  setupEnvironment.push_back(nullptr);

  char wineboot[] = "wineboot.exe", init[] = "--init";
  char* setup[] = {argv[1], wineboot, init, nullptr};
  pid_t pid = 0;
  int error = posix_spawn(&pid, argv[1], nullptr, nullptr, setup, setupEnvironment.data());
  if (error == 0) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  } else {
    // The run below still creates the prefix, only with the prompts.
    std::fprintf(stderr, "quorin-wine-prepare: cannot run %s: %s\n", argv[1], std::strerror(error));
  }
  execv(argv[1], argv + 1);
  std::fprintf(stderr, "quorin-wine-prepare: cannot run %s: %s\n", argv[1], std::strerror(errno));
  return 127;
}
