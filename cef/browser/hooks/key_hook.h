// The page's side of keys: an isolated-world listener in every frame stops the engine's own
// shortcuts and reports each key-down the page did not consume (keys/key_gate.h hands the
// reports to the client), and stops every key-up whose key-down the document never got. And
// the Keyboard Lock API is taken from every frame.
#ifndef CEF_BROWSER_HOOKS_KEY_HOOK_H_
#define CEF_BROWSER_HOOKS_KEY_HOOK_H_

#include <optional>
#include <string>

#include "cef/browser/hooks/hook_documents.h"
#include "cef/browser/hooks/report_channel.h"
#include "cef/devtools/events.h"
#include "cef/devtools/protocol.h"
#include "cef/devtools/session.h"
#include "include/cef_client.h"

namespace cefrt {

// True when |client| has a keyboard handler, and so wants the engine's shortcuts stopped.
bool WantsKeys(CefRefPtr<CefClient> client);

// Installs the after-the-page listener in an isolated world of every frame of the session's
// target, now and after each navigation, before any page script runs.
// |documents|: see HookDocuments.
// Its reports go through the channel it returns (report_channel.h).
ReportChannel InstallKeyHook(const devtools::Session& session, HookDocuments documents);

// Removes the Keyboard Lock API from every frame of the session's target, before any page
// script runs: a page holding the lock would get keys past the native filter.
void RefuseKeyboardLock(const devtools::Session& session, HookDocuments documents);

// The listener's script, as installed.
const std::string& KeyHookScript();

// The binding name of the hook's reports.
inline constexpr char kKeyHookBinding[] = "cefrtKey";

// One key-down the page did not consume, as the hook reports it: the DOM key code and the
// modifiers the page saw.
struct KeyReport {
  int key_code = 0;
  bool shift = false;
  bool ctrl = false;
  bool alt = false;
  bool meta = false;
  bool repeat = false;
};

// The key report of a Runtime.bindingCalled event, or nullopt for another binding's call or a
// report that is no report of ours (no integer key code among them).
std::optional<KeyReport> ReadKeyReport(const devtools::BindingCalled& binding);

}  // namespace cefrt

#endif  // CEF_BROWSER_HOOKS_KEY_HOOK_H_
