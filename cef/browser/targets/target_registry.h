// The engine's targets as they attach, detach and are destroyed: each attached session goes
// into the session table at once, with its parent session, and is set up on the UI thread.
#ifndef CEF_BROWSER_TARGETS_TARGET_REGISTRY_H_
#define CEF_BROWSER_TARGETS_TARGET_REGISTRY_H_

#include <string>

#include "cef/browser/targets/session_setup.h"
#include "cef/browser/targets/session_table.h"
#include "cef/browser/targets/target_admission.h"
#include "cef/browser/targets/top_level_pages.h"
#include "cef/browser/threads/task_loop.h"
#include "cef/devtools/connection.h"
#include "cef/devtools/session.h"

namespace cefrt {

class TargetRegistry {
 public:
  TargetRegistry(devtools::Connection& connection, SessionTable& sessions, TopLevelPages& pages,
                 TargetAdmission& admission, SessionSetUp& setup, TaskLoop& ui);

  // Registers the Target events with the connection; before it starts.
  void Register();
  // Asks the engine to report and attach every target; after the connection started.
  void StartDiscovery();

 private:
  // Reader thread: the table learns of the session before any of its events can arrive.
  void OnAttached(const devtools::Event& event);
  void OnDetached(const devtools::Event& event);
  void OnDestroyed(const devtools::Event& event);
  // A page target's renderer ended: its owner hears how, once per end.
  void OnCrashed(const devtools::Event& event);
  // The engine's title of a page target (and its address) changed.
  void OnInfoChanged(const devtools::Event& event);
  // Reader thread: frames are known by their target before their requests are paused.
  void OnFrameAttached(const devtools::Event& event);
  void OnFrameDetached(const devtools::Event& event);
  // A page's main frame committed a new document: the old document's frames go.
  void OnFrameNavigated(const devtools::Event& event);

  devtools::Connection& connection_;
  SessionTable& sessions_;
  TopLevelPages& pages_;
  TargetAdmission& admission_;
  SessionSetUp& setup_;
  TaskLoop& ui_;
};

}  // namespace cefrt

#endif  // CEF_BROWSER_TARGETS_TARGET_REGISTRY_H_
