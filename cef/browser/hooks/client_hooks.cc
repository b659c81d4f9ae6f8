#include "cef/browser/hooks/client_hooks.h"

#include "cef/browser/hooks/context_menu_hook.h"
#include "cef/browser/hooks/key_hook.h"
#include "cef/browser/hooks/page_observer_hook.h"

namespace cefrt {

std::vector<ReportChannel> InstallClientHooks(const devtools::Session& session,
                                              CefRefPtr<CefClient> client,
                                              HookDocuments documents) {
  // No runtime domain: with it on, the engine would send every console call of the page, and
  // a page that logs without pause would grow the engine's queue for the pipe without bound.
  std::vector<ReportChannel> channels;
  if (WantsContextMenus(client)) channels.push_back(InstallContextMenuHook(session, documents));
  if (WantsPageReports(client)) channels.push_back(InstallPageObserver(session, documents));
  if (WantsKeys(client)) channels.push_back(InstallKeyHook(session, documents));
  return channels;
}

}  // namespace cefrt
