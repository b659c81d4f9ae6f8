#ifndef CEF_INCLUDE_CEF_PROCESS_MESSAGE_H_
#define CEF_INCLUDE_CEF_PROCESS_MESSAGE_H_

#include "include/cef_base.h"

// A message between the browser process and a renderer. This runtime runs no code of its own
// in the engine's renderers, so it never delivers one.
class CefProcessMessage : public virtual CefBaseRefCounted {
 public:
  virtual bool IsValid() = 0;
  virtual CefString GetName() = 0;
};

#endif  // CEF_INCLUDE_CEF_PROCESS_MESSAGE_H_
