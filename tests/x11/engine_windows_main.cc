// Plays the engine for the window guard's tests, in a process of its own: reads one command a
// line on stdin, makes and maps the window asked for, and answers its id in hex on stdout.
//   managed [second]   a managed top-level window, on the first or on a second connection
//   menu [second]      an override-redirect one
//   child-process      a managed window made by a child process (on its own connection)
//   reparented-helper  a managed window made by a grandchild whose parent has exited, so
//                      that it is reparented (to PID 1 or a subreaper), in the same group
// It exits at the end of stdin; its child goes with it.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <signal.h>
#include <stdio.h>
#include <string.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

Window MakeWindow(Display* display, bool override_redirect) {
  XSetWindowAttributes attributes;
  attributes.override_redirect = override_redirect ? True : False;
  const Window window =
      XCreateWindow(display, DefaultRootWindow(display), 10, 10, 200, 100, 0, CopyFromParent,
                    InputOutput, CopyFromParent, CWOverrideRedirect, &attributes);
  const unsigned long pid = static_cast<unsigned long>(getpid());
  XChangeProperty(display, window, XInternAtom(display, "_NET_WM_PID", False), XA_CARDINAL, 32,
                  PropModeReplace, reinterpret_cast<const unsigned char*>(&pid), 1);
  // Like the engine: made, then mapped at once, with no round trip between.
  XMapWindow(display, window);
  XSync(display, False);
  return window;
}

void Answer(Window window) {
  printf("0x%lx\n", window);
  fflush(stdout);
}

// A child on a connection of its own; it lives until its parent ends.
void MakeInChildProcess() {
  fflush(stdout);
  if (fork() != 0) return;
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  Display* display = XOpenDisplay(nullptr);
  if (!display) _exit(1);
  Answer(MakeWindow(display, false));
  for (;;) pause();
}

// Forks twice and lets the middle process exit, as a daemon does short of setsid(): the
// grandchild keeps the process group and session. It ends at end of file on alive[0], once
// this process, which holds the write end, has ended.
void MakeInReparentedHelper(const int alive[2]) {
  fflush(stdout);
  const pid_t middle = fork();
  if (middle != 0) {
    waitpid(middle, nullptr, 0);
    return;
  }
  if (fork() != 0) _exit(0);
  close(alive[1]);
  while (getppid() == middle) usleep(1000);  // the middle process is gone
  Display* display = XOpenDisplay(nullptr);
  if (!display) _exit(1);
  Answer(MakeWindow(display, false));
  char byte;
  while (read(alive[0], &byte, 1) != 0) {
  }
  XCloseDisplay(display);
  _exit(0);
}

}  // namespace

int main() {
  Display* first = XOpenDisplay(nullptr);
  Display* second = XOpenDisplay(nullptr);
  if (!first || !second) return 1;
  int alive[2];
  if (pipe(alive) != 0) return 1;
  char line[64];
  while (fgets(line, sizeof(line), stdin)) {
    line[strcspn(line, "\n")] = 0;
    if (strcmp(line, "managed") == 0) Answer(MakeWindow(first, false));
    if (strcmp(line, "managed second") == 0) Answer(MakeWindow(second, false));
    if (strcmp(line, "menu") == 0) Answer(MakeWindow(first, true));
    if (strcmp(line, "menu second") == 0) Answer(MakeWindow(second, true));
    if (strcmp(line, "child-process") == 0) MakeInChildProcess();
    if (strcmp(line, "reparented-helper") == 0) MakeInReparentedHelper(alive);
  }
  // Closed, not left to the exit: a connection left open is a leak to LeakSanitizer.
  XCloseDisplay(second);
  XCloseDisplay(first);
  return 0;
}
