#include "cef/browser/targets/session_setup.h"

#include <utility>

#include "cef/browser/hooks/exit_hook.h"
#include "cef/browser/hooks/key_hook.h"
#include "cef/browser/hooks/window_api_refusal.h"
#include "cef/devtools/commands.h"

namespace cefrt {

namespace {

namespace commands = devtools::commands;

}  // namespace

SessionSetUp::SessionSetUp(devtools::Connection& connection, const SessionTable& sessions,
                           TaskLoop& ui, UserAgent user_agent)
    : connection_(connection), sessions_(sessions), ui_(ui), user_agent_(std::move(user_agent)) {}

bool SessionSetUp::HasFrames(const std::string& type) {
  return type == "page" || type == "iframe";
}

void SessionSetUp::LockDownContext(const devtools::Session& page) {
  if (std::exchange(context_locked_, true)) return;
  commands::DenyDownloads(page);
  // The engine's one off-the-record context is no context the protocol can name: this goes
  // to the default one, and the profile's preferences cover the rest.
  commands::DenyPermissions(connection_, std::string());
}

void SessionSetUp::Start(const devtools::Session& session, const SessionEntry& entry) {
  // The one top-level page shows the placeholder until its browser navigates it: its hooks
  // are for the documents to come, and what the start address's first document does not need
  // follows the navigation. That still precedes, on the ordered pipe, our answer to the
  // document's first pause, so the engine has it before the document can load.
  const bool placeholder = entry.type == "page" && entry.parent.empty();
  const HookDocuments documents =
      placeholder ? HookDocuments::kNewOnly : HookDocuments::kAlsoCurrent;
  if (HasFrames(entry.type)) {
    InstallExitHook(session, documents);
    if (user_agent_.overridden()) {
      commands::SetUserAgentOverride(session, user_agent_.header, user_agent_.metadata);
    }
    commands::EnablePage(session);
    commands::EnableLifecycleEvents(session);
    // Out-of-process frames and workers of this target attach (and wait) as well.
    commands::SetAutoAttach(session);
    // A frame of a browser that shows context menus gets the hook before it runs; a page
    // gets it when a browser takes it over.
    CefRefPtr<SessionOwner> owner = sessions_.OwnerOf(session.id());
    if (owner) owner->InstallHooks(session, HookDocuments::kAlsoCurrent);
    RefuseKeyboardLock(session, documents);
    RefuseWindowApis(session, documents);
  }
  if (placeholder) {
    // Behind this task, which offers the page to its browser and may navigate it.
    ui_.Post([this, session, entry] { Finish(session, entry); });
  } else {
    Finish(session, entry);
  }
  commands::RunIfWaitingForDebugger(session);
}

void SessionSetUp::Finish(const devtools::Session& session, const SessionEntry& entry) {
  // The profile already refuses downloads and permissions; these say it to the engine too.
  if (entry.type == "page") LockDownContext(session);
  if (!HasFrames(entry.type)) return;
  RefuseEngineDialogs(session);
  commands::EnableInspector(session);
}

}  // namespace cefrt
