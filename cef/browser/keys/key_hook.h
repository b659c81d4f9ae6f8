// Keys on their way through a browser: before the page, the client's OnPreKeyEvent decides
// each event the native filter holds; after the page, an isolated-world listener in every
// frame stops the engine's own shortcuts and reports each key-down the page did not consume
// to the client's OnKeyEvent. Ctrl+wheel zoom is stopped there too.
#ifndef CEF_BROWSER_KEYS_KEY_HOOK_H_
#define CEF_BROWSER_KEYS_KEY_HOOK_H_

#include <deque>
#include <vector>

#include "cef/browser/hooks/hook_documents.h"
#include "cef/devtools/protocol.h"
#include "cef/devtools/session.h"
#include "cef/x11/x11_types.h"
#include "include/cef_browser.h"
#include "include/cef_client.h"

namespace cefrt {

// The framework's key event for a native one.
CefKeyEvent ToCefKeyEvent(const x11::KeyEvent& event);

// True when |client| has a keyboard handler, and so wants the engine's shortcuts stopped.
bool WantsKeys(CefRefPtr<CefClient> client);

// Installs the after-the-page listener in an isolated world of every frame of the session's
// target, now and after each navigation, before any page script runs.
// |documents|: see HookDocuments.
// Its binding reports only once the session's runtime domain is on (InstallClientHooks).
void InstallKeyHook(const devtools::Session& session, HookDocuments documents);

// Removes the Keyboard Lock API from every frame of the session's target, before any page
// script runs: a page holding the lock would get keys past the native filter.
void RefuseKeyboardLock(const devtools::Session& session, HookDocuments documents);

// True for the hook's reports (Runtime.bindingCalled).
bool IsKeyReport(const devtools::Event& event);

// The key-downs that went to the engine, kept so that a report from the page finds the
// native event it came from. UI thread.
class PassedKeys {
 public:
  void Add(const CefKeyEvent& event);
  // The native key-down the page reported (by its key code), or one made from the report.
  CefKeyEvent Take(int windows_key_code, uint32_t modifiers);

 private:
  std::deque<CefKeyEvent> keys_;
};

// Offers |events| (one native key event) to the client's OnPreKeyEvent; true swallows it.
// Without a keyboard handler everything passes. UI thread.
bool RunPreKeyEvent(CefRefPtr<CefBrowser> browser, const std::vector<CefKeyEvent>& events);

// True for a key-down the engine binds as a shortcut of its own.
bool IsEngineShortcut(const CefKeyEvent& event);

// For the keys the engine acts on whatever the page does (measured: Ctrl+K, which opens a
// browser window), and for every shortcut while the page cannot run (a JavaScript dialog is
// up: |page_blocked|), the page cannot be asked first: the client's OnKeyEvent is asked at
// once and true drops the key before the engine sees it. Returns true to drop it. UI thread.
bool RunKeyEventBeforePage(CefRefPtr<CefBrowser> browser, const std::vector<CefKeyEvent>& events,
                           bool page_blocked);

// Hands a report to the client's OnKeyEvent. UI thread.
void DispatchKeyReport(CefRefPtr<CefBrowser> browser, const devtools::Event& event,
                       PassedKeys& passed);

}  // namespace cefrt

#endif  // CEF_BROWSER_KEYS_KEY_HOOK_H_
