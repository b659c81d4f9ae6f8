// Context menus: the engine's own menu is stopped in the page, and the request is handed to
// the client's handler instead.
#ifndef CEF_BROWSER_HOOKS_CONTEXT_MENU_HOOK_H_
#define CEF_BROWSER_HOOKS_CONTEXT_MENU_HOOK_H_

#include "cef/browser/hooks/hook_documents.h"
#include "cef/browser/hooks/report_channel.h"
#include "cef/browser/hooks/report_routes.h"
#include "cef/devtools/events.h"
#include "cef/devtools/protocol.h"
#include "cef/devtools/session.h"
#include "include/cef_browser.h"
#include "include/cef_client.h"

namespace cefrt {

// Installs, in an isolated world of every frame of the session's target (now and after each
// navigation), a capture-phase listener that stops the engine's menu and reports the request.
// The listener is registered before any page script runs, so pages cannot get ahead of it.
// |documents| says whether the documents already there get it too: a page still on the
// runtime's placeholder needs it only from its next document on.
// Its reports go through the channel it returns (report_channel.h).
ReportChannel InstallContextMenuHook(const devtools::Session& session, HookDocuments documents);

// The binding name of the hook's reports.
inline constexpr char kContextMenuHookBinding[] = "cefrtContextMenu";

// Offers the report to |browser|'s context-menu handler with the menu the engine would have
// shown. This runtime draws no menu of its own: returns true when the handler left items in
// the model, which then go unshown. UI thread.
bool DispatchContextMenu(CefRefPtr<CefBrowser> browser, const devtools::BindingCalled& binding);
// The route of the hook's reports, to DispatchContextMenu; the first menu that goes unshown
// is said once.
ReportRoute ContextMenuReports();

// True when |browser|'s client wants to see context menus (and so the engine's must stop).
bool WantsContextMenus(CefRefPtr<CefClient> client);

}  // namespace cefrt

#endif  // CEF_BROWSER_HOOKS_CONTEXT_MENU_HOOK_H_
