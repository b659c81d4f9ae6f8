// The executable's entry points: both hand over to RunQuintar.
#include "app/quintar_main.h"

#if defined(_WIN32)
#include <windows.h>

int APIENTRY wWinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int) {
  return RunQuintar(CefMainArgs(instance));
}
#else
int main(int argc, char* argv[]) {
  return RunQuintar(CefMainArgs(argc, argv));
}
#endif
