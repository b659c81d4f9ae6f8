// What every new session of a target with frames gets before it runs: the exit hook, the user
// agent, the page and lifecycle events, auto-attach of its own targets, the client's hooks, the
// keyboard-lock refusal; and, once, the refusals of the browser-wide context.
#ifndef CEF_BROWSER_TARGETS_SESSION_SETUP_H_
#define CEF_BROWSER_TARGETS_SESSION_SETUP_H_

#include <string>

#include "cef/browser/targets/session_table.h"
#include "cef/browser/targets/user_agent.h"
#include "cef/browser/threads/task_loop.h"
#include "cef/devtools/connection.h"
#include "cef/devtools/session.h"

namespace cefrt {

// UI thread.
class SessionSetUp {
 public:
  SessionSetUp(devtools::Connection& connection, const SessionTable& sessions, TaskLoop& ui,
               UserAgent user_agent);
  SessionSetUp(const SessionSetUp&) = delete;
  SessionSetUp& operator=(const SessionSetUp&) = delete;

  // Pages and frames; any thread.
  static bool HasFrames(const std::string& type);

  // Sets the session of a page or frame up and lets it run.
  void Start(const devtools::Session& session, const SessionEntry& entry);

 private:
  // The set-up a target's first document does not need: for the one top-level page it
  // follows the start address's navigation.
  void Finish(const devtools::Session& session, const SessionEntry& entry);
  // Downloads and permission prompts refused, once, from the first page.
  void LockDownContext(const devtools::Session& page);

  devtools::Connection& connection_;
  const SessionTable& sessions_;
  TaskLoop& ui_;
  const UserAgent user_agent_;
  bool context_locked_ = false;
};

}  // namespace cefrt

#endif  // CEF_BROWSER_TARGETS_SESSION_SETUP_H_
