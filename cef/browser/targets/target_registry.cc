#include "cef/browser/targets/target_registry.h"

#include "cef/devtools/commands.h"
#include "cef/devtools/events.h"

namespace cefrt {

namespace {

namespace commands = devtools::commands;

}  // namespace

TargetRegistry::TargetRegistry(devtools::Connection& connection, SessionTable& sessions,
                               TopLevelPages& pages, TargetAdmission& admission,
                               SessionSetUp& setup, TaskLoop& ui)
    : connection_(connection),
      sessions_(sessions),
      pages_(pages),
      admission_(admission),
      setup_(setup),
      ui_(ui) {}

void TargetRegistry::Register() {
  connection_.On("Target.attachedToTarget",
                 [this](const devtools::Event& event) { OnAttached(event); });
  connection_.On("Target.detachedFromTarget",
                 [this](const devtools::Event& event) { OnDetached(event); });
  connection_.On("Target.targetDestroyed",
                 [this](const devtools::Event& event) { OnDestroyed(event); });
  connection_.On("Target.targetCrashed",
                 [this](const devtools::Event& event) { OnCrashed(event); });
  connection_.On("Target.targetInfoChanged",
                 [this](const devtools::Event& event) { OnInfoChanged(event); });
  connection_.On("Page.frameAttached",
                 [this](const devtools::Event& event) { OnFrameAttached(event); });
  connection_.On("Page.frameDetached",
                 [this](const devtools::Event& event) { OnFrameDetached(event); });
  connection_.On("Page.frameNavigated",
                 [this](const devtools::Event& event) { OnFrameNavigated(event); });
}

void TargetRegistry::StartDiscovery() {
  commands::SetDiscoverTargets(connection_);
  commands::SetAutoAttach(connection_);
}

void TargetRegistry::OnAttached(const devtools::Event& event) {
  const devtools::AttachedToTarget attached = devtools::ParseAttachedToTarget(event);
  const std::string& session_id = attached.session_id;
  if (session_id.empty()) return;
  if (admission_.CloseIfUnasked(attached.target_info, session_id)) return;
  SessionEntry entry;
  entry.target_id = attached.target_info.target_id;
  entry.type = attached.target_info.type;
  entry.parent = event.session_id;
  const bool top_level_page = entry.type == "page" && entry.parent.empty();
  sessions_.Add(session_id, entry);
  devtools::Session session(connection_, session_id);
  if (!SessionSetUp::HasFrames(entry.type)) {
    // A worker waits for nothing of ours: it runs from here, with no hop to the UI thread.
    commands::RunIfWaitingForDebugger(session);
    return;
  }
  ui_.Post([this, session, entry, top_level_page] {
    setup_.Start(session, entry);
    if (top_level_page) pages_.OfferPage(session, entry.target_id);
  });
}

void TargetRegistry::OnDetached(const devtools::Event& event) {
  const std::string session_id = devtools::ParseDetachedFromTarget(event).session_id;
  // The owner is held before the session goes: after Remove no lookup leads to it.
  CefRefPtr<SessionOwner> owner = sessions_.OwnerOf(session_id);
  if (!sessions_.Remove(session_id)) return;
  ui_.Post([this, session_id, owner] {
    pages_.PageGone(session_id);
    if (!owner) return;
    if (owner->IsPageSession(session_id)) {
      owner->OnEngineClosed();
    } else {
      owner->OnFrameSessionGone(session_id);
    }
  });
}

void TargetRegistry::OnInfoChanged(const devtools::Event& event) {
  const devtools::TargetInfo info = devtools::ParseTargetInfoChanged(event).target_info;
  // Only a page's title is the browser's; a frame's never is.
  if (info.type != "page") return;
  const std::string session_id = sessions_.SessionOfTarget(info.target_id);
  CefRefPtr<SessionOwner> owner = session_id.empty() ? nullptr : sessions_.OwnerOf(session_id);
  if (!owner) return;
  ui_.Post([owner, session_id, title = info.title, url = info.url] {
    if (owner->IsPageSession(session_id) && owner->TakesEvents()) {
      owner->OnPageTitle(title, url);
    }
  });
}

void TargetRegistry::OnDestroyed(const devtools::Event& event) {
  const std::string session_id =
      sessions_.SessionOfTarget(devtools::ParseTargetDestroyed(event).target_id);
  if (session_id.empty()) return;
  CefRefPtr<SessionOwner> owner = sessions_.OwnerOf(session_id);
  if (!owner) return;
  ui_.Post([session_id, owner] {
    if (owner->IsPageSession(session_id)) owner->OnEngineClosed();
  });
}

void TargetRegistry::OnCrashed(const devtools::Event& event) {
  const devtools::TargetCrashed crashed = devtools::ParseTargetCrashed(event);
  const std::string session_id = sessions_.SessionOfTarget(crashed.target_id);
  CefRefPtr<SessionOwner> owner = session_id.empty() ? nullptr : sessions_.OwnerOf(session_id);
  if (!owner) return;
  ui_.Post([owner, session_id, crashed] {
    if (owner->IsPageSession(session_id))
      owner->OnRendererEnded(crashed.status, crashed.error_code);
  });
}

void TargetRegistry::OnFrameAttached(const devtools::Event& event) {
  const devtools::FrameAttached attached = devtools::ParseFrameAttached(event);
  sessions_.AddFrame(attached.frame_id, event.session_id, attached.parent_frame_id);
}

void TargetRegistry::OnFrameNavigated(const devtools::Event& event) {
  // The engine does not report the old document's frames detached when its page is kept for
  // going back; the new document's frames attach after this, in order on this thread.
  const devtools::FrameNavigated navigated = devtools::ParseFrameNavigated(event);
  // A frame that was there before its session was watched is known from its first commit.
  sessions_.AddFrame(navigated.frame_id, event.session_id, navigated.parent_id);
  if (!navigated.parent_id.empty()) return;
  sessions_.RemoveFramesBut(navigated.frame_id, event.session_id);
}

void TargetRegistry::OnFrameDetached(const devtools::Event& event) {
  // A swapped frame lives on in a target of its own, which takes it over when it attaches.
  const devtools::FrameDetached detached = devtools::ParseFrameDetached(event);
  if (detached.swapped()) return;
  sessions_.RemoveFrame(detached.frame_id, event.session_id);
}

}  // namespace cefrt
