// What the target layer knows of the browser a session belongs to: whether it still takes
// events, and the target events it must hear. A browser is the one kind of owner.
#ifndef CEF_BROWSER_TARGETS_SESSION_OWNER_H_
#define CEF_BROWSER_TARGETS_SESSION_OWNER_H_

#include <string>

#include "cef/browser/hooks/hook_documents.h"
#include "cef/browser/targets/indexed_frame.h"
#include "cef/devtools/session.h"
#include "include/cef_base.h"

namespace cefrt {

// Held across threads by CefRefPtr; the calls below run on the UI thread, but for NewFrame.
class SessionOwner : public virtual CefBaseRefCounted {
 public:
  // Any thread, with the session table locked, so it only makes the object: the object of
  // the owner's frame |frame_id|. |parent| is its parent's object, null for the main frame
  // (|main|) or a frame whose parent is not known. Null once the owner makes no more.
  virtual CefRefPtr<IndexedFrame> NewFrame(const std::string& frame_id,
                                           CefRefPtr<IndexedFrame> parent, bool main) = 0;
  // False once the owner is closing: it takes no more events.
  virtual bool TakesEvents() const = 0;
  // Whether |session_id| is the session of the owner's page (not of one of its frames).
  virtual bool IsPageSession(const std::string& session_id) const = 0;
  // A frame's session of the owner started: it needs the hooks before it runs.
  virtual void InstallHooks(const devtools::Session& session, HookDocuments documents) = 0;
  // The engine closed the owner's page.
  virtual void OnEngineClosed() = 0;
  // An out-of-process frame's session of the owner went: its frames go with it.
  virtual void OnFrameSessionGone(const std::string& session_id) = 0;
  // The engine's title (and address) of the owner's page changed.
  virtual void OnPageTitle(const std::string& title, const std::string& url) = 0;
  // The page's renderer ended: |status| is the engine's word for how, |error_code| the exit
  // code or signal.
  virtual void OnRendererEnded(const std::string& status, int error_code) = 0;

 protected:
  virtual ~SessionOwner() = default;
};

}  // namespace cefrt

#endif  // CEF_BROWSER_TARGETS_SESSION_OWNER_H_
