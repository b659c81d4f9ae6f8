#ifndef QUINTAR_APP_QUINTAR_MAIN_H_
#define QUINTAR_APP_QUINTAR_MAIN_H_

#include "include/internal/cef_types_wrappers.h"

// The whole life of the process: sub-process dispatch, start-up, the message loop and
// shutdown. Returns the process exit code. Runs on the main thread.
int RunQuintar(const CefMainArgs& main_args);

#endif  // QUINTAR_APP_QUINTAR_MAIN_H_
