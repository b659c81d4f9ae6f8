#ifndef CEF_INCLUDE_CEF_UNRESPONSIVE_PROCESS_CALLBACK_H_
#define CEF_INCLUDE_CEF_UNRESPONSIVE_PROCESS_CALLBACK_H_

#include "include/cef_base.h"

// The answer to a renderer that stopped responding (CefRequestHandler::
// OnRenderProcessUnresponsive), given then or later. Any thread; only the first answer of a
// notice counts.
class CefUnresponsiveProcessCallback : public virtual CefBaseRefCounted {
 public:
  // Keeps waiting: if the renderer still does not respond after another full wait, the
  // handler is asked again.
  virtual void Wait() = 0;
  // Ends the renderer; its end is reported as OnRenderProcessTerminated.
  virtual void Terminate() = 0;
};

#endif  // CEF_INCLUDE_CEF_UNRESPONSIVE_PROCESS_CALLBACK_H_
