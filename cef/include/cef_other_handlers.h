#ifndef CEF_INCLUDE_CEF_OTHER_HANDLERS_H_
#define CEF_INCLUDE_CEF_OTHER_HANDLERS_H_

#include "include/cef_base.h"

// Handler areas that a client may offer but that this runtime leaves to the engine's own
// behaviour: their getters on CefClient return null and the runtime never calls them.
class CefAudioHandler : public virtual CefBaseRefCounted {};
class CefCommandHandler : public virtual CefBaseRefCounted {};
class CefDialogHandler : public virtual CefBaseRefCounted {};
class CefDownloadHandler : public virtual CefBaseRefCounted {};
class CefDragHandler : public virtual CefBaseRefCounted {};
class CefFindHandler : public virtual CefBaseRefCounted {};
class CefFrameHandler : public virtual CefBaseRefCounted {};
class CefPermissionHandler : public virtual CefBaseRefCounted {};
class CefJSDialogHandler : public virtual CefBaseRefCounted {};
class CefPrintHandler : public virtual CefBaseRefCounted {};
class CefRenderHandler : public virtual CefBaseRefCounted {};
class CefResourceBundleHandler : public virtual CefBaseRefCounted {};
class CefRenderProcessHandler : public virtual CefBaseRefCounted {};
class CefSchemeRegistrar {
 public:
  virtual ~CefSchemeRegistrar() = default;
};
class CefPreferenceRegistrar {
 public:
  virtual ~CefPreferenceRegistrar() = default;
};

#endif  // CEF_INCLUDE_CEF_OTHER_HANDLERS_H_
