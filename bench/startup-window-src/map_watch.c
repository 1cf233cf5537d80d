/* map_watch TITLE PROGRAM [ARG...]: starts the program and prints the
 * milliseconds from its start until the X server maps a top-level window
 * titled TITLE, then ends the program. The map is seen as the server's
 * MapNotify on the root window, so nothing polls while the program starts
 * (a polling watcher would take processor time from the program it
 * measures). Exits 1 when the program ends or 60 s pass without it. */
#include <X11/Xlib.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static double NowMs(void) {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

/* A window may be gone by the time its name is asked for. */
static int IgnoreError(Display *display, XErrorEvent *error) {
  (void)display;
  (void)error;
  return 0;
}

static int Titled(Display *display, Window window, const char *title) {
  char *name = NULL;
  int match = XFetchName(display, window, &name) && name && strcmp(name, title) == 0;
  if (name) XFree(name);
  return match;
}

int main(int argc, char **argv) {
  if (argc < 3) {
    fprintf(stderr, "usage: map_watch TITLE PROGRAM [ARG...]\n");
    return 2;
  }
  Display *display = XOpenDisplay(NULL);
  if (!display) {
    fprintf(stderr, "map_watch: no X display\n");
    return 2;
  }
  XSetErrorHandler(IgnoreError);
  XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
  XSync(display, False);
  const double start = NowMs();
  pid_t child = fork();
  if (child == 0) {
    execvp(argv[2], argv + 2);
    _exit(127);
  }
  int status = 1;
  while (NowMs() - start < 60000) {
    while (XPending(display)) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type == MapNotify && Titled(display, event.xmap.window, argv[1])) {
        printf("%.0f\n", NowMs() - start);
        status = 0;
        goto done;
      }
    }
    if (waitpid(child, NULL, WNOHANG) == child) {
      fprintf(stderr, "map_watch: %s ended before mapping \"%s\"\n", argv[2], argv[1]);
      return 1;
    }
    struct pollfd connection = {ConnectionNumber(display), POLLIN, 0};
    poll(&connection, 1, 100);
  }
  fprintf(stderr, "map_watch: no window \"%s\" within 60 s\n", argv[1]);
done:
  kill(child, SIGTERM);
  waitpid(child, NULL, 0);
  XCloseDisplay(display);
  return status;
}
