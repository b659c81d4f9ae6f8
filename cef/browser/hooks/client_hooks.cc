#include "cef/browser/hooks/client_hooks.h"

#include "cef/browser/hooks/context_menu_hook.h"
#include "cef/browser/hooks/key_hook.h"
#include "cef/browser/hooks/page_observer_hook.h"
#include "cef/devtools/commands.h"

namespace cefrt {

void InstallClientHooks(const devtools::Session& session, CefRefPtr<CefClient> client,
                        HookDocuments documents) {
  const bool menus = WantsContextMenus(client);
  const bool reports = WantsPageReports(client);
  const bool keys = WantsKeys(client);
  if (!menus && !reports && !keys) return;
  // The engine delivers no binding call of the session until its runtime domain is on.
  devtools::commands::EnableRuntime(session);
  if (menus) InstallContextMenuHook(session, documents);
  if (reports) InstallPageObserver(session, documents);
  if (keys) InstallKeyHook(session, documents);
}

}  // namespace cefrt
