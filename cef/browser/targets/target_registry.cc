#include "cef/browser/targets/target_registry.h"

#include <utility>

#include "cef/browser/hooks/client_hooks.h"
#include "cef/browser/hooks/exit_hook.h"
#include "cef/browser/hooks/key_hook.h"
#include "cef/browser/hooks/window_api_refusal.h"
#include "cef/browser/page/browser_impl.h"
#include "cef/devtools/commands.h"

namespace cefrt {

namespace {

namespace commands = devtools::commands;

bool HasFrames(const std::string& type) {
  return type == "page" || type == "iframe";
}

}  // namespace

TargetRegistry::TargetRegistry(devtools::Connection& connection, SessionTable& sessions,
                               EngineHandover& handover, PopupFolder& popups, TaskLoop& ui,
                               UserAgent user_agent)
    : connection_(connection),
      sessions_(sessions),
      handover_(handover),
      popups_(popups),
      ui_(ui),
      user_agent_(std::move(user_agent)) {}

void TargetRegistry::Register() {
  connection_.On("Target.attachedToTarget",
                 [this](const devtools::Event& event) { OnAttached(event); });
  connection_.On("Target.detachedFromTarget",
                 [this](const devtools::Event& event) { OnDetached(event); });
  connection_.On("Target.targetDestroyed",
                 [this](const devtools::Event& event) { OnDestroyed(event); });
  connection_.On("Target.targetInfoChanged",
                 [this](const devtools::Event& event) { OnInfoChanged(event); });
  connection_.On("Page.frameAttached",
                 [this](const devtools::Event& event) { OnFrameAttached(event); });
  connection_.On("Page.frameDetached",
                 [this](const devtools::Event& event) { OnFrameDetached(event); });
}

void TargetRegistry::StartDiscovery() {
  commands::SetDiscoverTargets(connection_);
  commands::SetAutoAttach(connection_);
}

void TargetRegistry::OnAttached(const devtools::Event& event) {
  const std::string session_id = devtools::StringField(event.params, "sessionId");
  if (session_id.empty()) return;
  const nlohmann::json& info = devtools::ObjectField(event.params, "targetInfo");
  if (popups_.CloseIfUnasked(info, session_id)) return;
  SessionEntry entry;
  entry.target_id = devtools::StringField(info, "targetId");
  entry.type = devtools::StringField(info, "type");
  entry.parent = event.session_id;
  const bool top_level_page = entry.type == "page" && entry.parent.empty();
  sessions_.Add(session_id, entry);
  devtools::Session session(connection_, session_id);
  if (!HasFrames(entry.type)) {
    // A worker waits for nothing of ours: it runs from here, with no hop to the UI thread.
    commands::RunIfWaitingForDebugger(session);
    return;
  }
  ui_.Post([this, session, entry, top_level_page] {
    StartSession(session, entry);
    if (top_level_page) handover_.OfferPage(session, entry.target_id);
  });
}

void TargetRegistry::LockDownContext(const devtools::Session& page) {
  if (std::exchange(context_locked_, true)) return;
  commands::DenyDownloads(page);
  // The engine's one off-the-record context is no context the protocol can name: this goes
  // to the default one, and the profile's preferences cover the rest.
  commands::DenyPermissions(connection_, std::string());
}

void TargetRegistry::StartSession(const devtools::Session& session, const SessionEntry& entry) {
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
    CefRefPtr<BrowserImpl> owner = sessions_.OwnerOf(session.id());
    if (owner) InstallClientHooks(session, owner->client(), HookDocuments::kAlsoCurrent);
    RefuseKeyboardLock(session, documents);
    RefuseWindowApis(session, documents);
  }
  if (placeholder) {
    // Behind this task, which offers the page to its browser and may navigate it.
    ui_.Post([this, session, entry] { FinishSession(session, entry); });
  } else {
    FinishSession(session, entry);
  }
  commands::RunIfWaitingForDebugger(session);
}

void TargetRegistry::FinishSession(const devtools::Session& session, const SessionEntry& entry) {
  // The profile already refuses downloads and permissions; these say it to the engine too.
  if (entry.type == "page") LockDownContext(session);
  if (!HasFrames(entry.type)) return;
  RefuseEngineDialogs(session);
  commands::EnableInspector(session);
}

void TargetRegistry::OnDetached(const devtools::Event& event) {
  const std::string session_id = devtools::StringField(event.params, "sessionId");
  // The owner is held before the session goes: after Remove no lookup leads to it.
  CefRefPtr<BrowserImpl> owner = sessions_.OwnerOf(session_id);
  if (!sessions_.Remove(session_id)) return;
  ui_.Post([this, session_id, owner] {
    handover_.PageGone(session_id);
    if (!owner) return;
    if (owner->IsPageSession(session_id)) {
      owner->OnEngineClosed();
    } else {
      owner->OnSessionGone(session_id);
    }
  });
}

void TargetRegistry::OnInfoChanged(const devtools::Event& event) {
  const nlohmann::json& info = devtools::ObjectField(event.params, "targetInfo");
  // Only a page's title is the browser's; a frame's never is.
  if (devtools::StringField(info, "type") != "page") return;
  const std::string session_id = sessions_.SessionOfTarget(devtools::StringField(info, "targetId"));
  CefRefPtr<BrowserImpl> owner = session_id.empty() ? nullptr : sessions_.OwnerOf(session_id);
  if (!owner) return;
  const std::string title = devtools::StringField(info, "title");
  const std::string url = devtools::StringField(info, "url");
  ui_.Post([owner, session_id, title, url] {
    if (owner->IsPageSession(session_id)) owner->OnTargetInfo(title, url);
  });
}

void TargetRegistry::OnDestroyed(const devtools::Event& event) {
  const std::string target_id = devtools::StringField(event.params, "targetId");
  const std::string session_id = sessions_.SessionOfTarget(target_id);
  if (session_id.empty()) return;
  CefRefPtr<BrowserImpl> owner = sessions_.OwnerOf(session_id);
  if (!owner) return;
  ui_.Post([session_id, owner] {
    if (owner->IsPageSession(session_id)) owner->OnEngineClosed();
  });
}

}  // namespace cefrt

namespace cefrt {

void TargetRegistry::OnFrameAttached(const devtools::Event& event) {
  sessions_.AddFrame(devtools::StringField(event.params, "frameId"), event.session_id);
}

void TargetRegistry::OnFrameDetached(const devtools::Event& event) {
  // A swapped frame lives on in a target of its own, which takes it over when it attaches.
  if (devtools::StringField(event.params, "reason") == "swap") return;
  sessions_.RemoveFrame(devtools::StringField(event.params, "frameId"), event.session_id);
}

}  // namespace cefrt
