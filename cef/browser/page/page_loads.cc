#include "cef/browser/page/page_loads.h"

#include <utility>

#include "cef/browser/page/browser_impl.h"
#include "cef/devtools/commands.h"
#include "cef/devtools/events.h"

namespace cefrt {

namespace {

namespace commands = devtools::commands;

}  // namespace

bool PageLoads::FromPage(const std::string& session_id) const {
  return !browser_.closing() && browser_.IsPageSession(session_id);
}

bool PageLoads::HeldBack(const devtools::Event& event) {
  if (!lifecycle_held_) return false;
  held_events_.push_back(event);
  return true;
}

void PageLoads::OnFrameNavigated(const devtools::Event& event) {
  if (HeldBack(event)) return;
  const devtools::FrameNavigated navigated = devtools::ParseFrameNavigated(event);
  const std::string& url = navigated.url;
  if (FromPage(event.session_id) && !navigated.has_parent_id &&
      url != browser_.services().placeholder_url) {
    main_frame_id_ = navigated.frame_id;
    if (CefRefPtr<FrameImpl> main = browser_.main_frame()) main->SetId(main_frame_id_);
    // The placeholder must not be reachable with Back: the history is reset once the first
    // document has loaded (before that the engine may refuse, the page being in transition).
    if (!has_document_.exchange(true)) history_reset_pending_ = true;
  }
  browser_.frame_events().OnFrameNavigated(navigated);
  if (url != browser_.services().placeholder_url) {
    browser_.hook_reports().OnDocument(
        devtools::Session(browser_.services().connection, event.session_id), navigated.frame_id);
  }
}

void PageLoads::OnLifecycleEvent(const devtools::Event& event) {
  if (HeldBack(event)) return;
  const devtools::LifecycleEvent lifecycle = devtools::ParseLifecycleEvent(event);
  const std::string& frame_id = lifecycle.frame_id;
  if (lifecycle.name != "load" || !browser_.frame_events().AwaitsStatus(frame_id)) {
    return TakeLifecycleEvent(event.session_id, lifecycle);
  }
  // The commits and lifecycle events after it wait too, so that each is taken in the state
  // the engine sent it in.
  lifecycle_held_ = true;
  browser_.hook_reports().AfterReports(
      devtools::Session(browser_.services().connection, event.session_id), frame_id,
      [this, session_id = event.session_id, lifecycle] {
        if (!browser_.closing()) TakeLifecycleEvent(session_id, lifecycle);
        lifecycle_held_ = false;
        TakeHeldEvents();
      });
}

void PageLoads::TakeHeldEvents() {
  while (!lifecycle_held_ && !held_events_.empty() && !browser_.closing()) {
    const devtools::Event next = std::move(held_events_.front());
    held_events_.pop_front();
    if (next.method == "Page.frameNavigated") {
      OnFrameNavigated(next);
    } else {
      OnLifecycleEvent(next);
    }
  }
}

void PageLoads::TakeLifecycleEvent(const std::string& session_id,
                                   const devtools::LifecycleEvent& lifecycle) {
  browser_.frame_events().OnLifecycleEvent(lifecycle);
  if (!FromPage(session_id)) return;
  // The browser's loading state is the main frame's; before its first commit its id is the
  // page's target id.
  const std::string& frame_id = lifecycle.frame_id;
  const std::string& main = main_frame_id_.empty() ? browser_.target_id() : main_frame_id_;
  if (!frame_id.empty() && frame_id != main) return;
  const std::string& name = lifecycle.name;
  if (name == "init" && !loading_.exchange(true)) ReportLoadingState(true);
  if (name != "load") return;
  if (loading_.exchange(false)) ReportLoadingState(false);
  if (std::exchange(history_reset_pending_, false))
    commands::ResetNavigationHistory(*browser_.session());
}

void PageLoads::ReportLoadingState(bool loading) {
  if (!browser_.created()) return;
  CefRefPtr<CefClient> client = browser_.client();
  if (CefRefPtr<CefLoadHandler> handler = client ? client->GetLoadHandler() : nullptr) {
    // The history is not asked of the engine here: going back and forth reports false.
    handler->OnLoadingStateChange(&browser_, loading, false, false);
  }
}

}  // namespace cefrt
