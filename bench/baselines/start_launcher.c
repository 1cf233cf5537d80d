/* The floor under login to launch: a bare program starting the stamp
 * launcher, as the shell does (posix_spawn), timed from just before the
 * start to the launcher's first instruction. Prints one figure in ms per
 * start; the launcher writes its stamp to QUORIN_BENCH_STAMP. */
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <time.h>

extern char **environ;

int main(int argc, char **argv) {
  const char *stamp = getenv("QUORIN_BENCH_STAMP");
  if (argc < 3 || !stamp) return 2;
  int runs = atoi(argv[2]);
  for (int i = 0; i < runs; ++i) {
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    double started = now.tv_sec * 1000.0 + now.tv_nsec / 1e6;
    pid_t pid;
    char *args[] = {argv[1], "x", NULL};
    if (posix_spawn(&pid, argv[1], NULL, NULL, args, environ) != 0) return 1;
    waitpid(pid, NULL, 0);
    FILE *f = fopen(stamp, "r");
    double first = 0;
    if (!f || fscanf(f, "%lf", &first) != 1) return 1;
    fclose(f);
    printf("%.1f\n", first - started);
  }
  return 0;
}
