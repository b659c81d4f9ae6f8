#ifndef CEF_INCLUDE_CEF_REQUEST_CONTEXT_H_
#define CEF_INCLUDE_CEF_REQUEST_CONTEXT_H_

#include "include/cef_base.h"

// Handler for a request context's events. This runtime has one off-the-record context and
// asks for no handler.
class CefRequestContextHandler : public virtual CefBaseRefCounted {};

// A browsing context. Browsers are created in the global off-the-record context; pass null.
class CefRequestContext : public virtual CefBaseRefCounted {
 public:
  // True when this is the global context.
  virtual bool IsGlobal() = 0;
};

#endif  // CEF_INCLUDE_CEF_REQUEST_CONTEXT_H_
