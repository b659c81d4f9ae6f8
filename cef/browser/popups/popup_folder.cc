#include "cef/browser/popups/popup_folder.h"

#include <cstdio>

#include "cef/browser/page/browser_impl.h"
#include "cef/browser/popups/popup_folding.h"
#include "cef/browser/threads/thread_check.h"
#include "cef/common/complain.h"
#include "cef/devtools/commands.h"

namespace cefrt {

namespace {

namespace commands = devtools::commands;

// How long after an unasked page's close its window may still appear.
constexpr auto kPopupWindowDelay = std::chrono::seconds(3);
// Two announcements of one address this close together are one new window.
constexpr int64_t kSameAnnouncementMs = 200;

int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

std::vector<EventRoute> PopupFolder::Routes() {
  return {
      // A modified or middle click opens a tab without a window.open: announced only here.
      {"Page.frameRequestedNavigation", RouteThread::kUi,
       [this](SessionOwner& owner, const devtools::Event& event) {
         const devtools::FrameRequestedNavigation navigation =
             devtools::ParseFrameRequestedNavigation(event);
         if (navigation.disposition == "newTab" || navigation.disposition == "newWindow") {
           Offer(BrowserImpl::Of(owner), navigation.url, PopupRequestFrom(navigation));
         }
       }},
      {"Page.windowOpen", RouteThread::kUi,
       [this](SessionOwner& owner, const devtools::Event& event) {
         const devtools::WindowOpen open = devtools::ParseWindowOpen(event);
         Offer(BrowserImpl::Of(owner), open.url, PopupRequestFrom(open));
       }},
  };
}

bool PopupFolder::CloseIfUnasked(const devtools::TargetInfo& info, const std::string& session_id) {
  if (!IsUnaskedPage(info.type, info.opener_id, first_page_seen_.load())) {
    if (info.type == "page") first_page_seen_ = true;
    return false;
  }
  // Still paused (it waits for the debugger): it has run nothing and loaded nothing. A popup
  // that can reach its opener shares the opener's thread, which it holds while paused: it is
  // let go, with nothing to load, once its close is asked for.
  const devtools::Session session(connection_, session_id);
  const bool shares_opener = info.can_access_opener;
  if (shares_opener) commands::BlockAllRequests(session);
  commands::CloseTarget(connection_, info.target_id);
  if (shares_opener) commands::RunIfWaitingForDebugger(session);
  // Its window is expected to be kept away just after.
  ui_.Post([this] { last_unasked_page_ = std::chrono::steady_clock::now(); });
  return true;
}

void PopupFolder::OnWindowKeptAway(x11::WindowId window) {
  CEFRT_REQUIRE_UI(ui_);
  if (std::chrono::steady_clock::now() - last_unasked_page_ < kPopupWindowDelay) return;
  char id[32];
  snprintf(id, sizeof(id), "0x%lx", window);
  Complain(std::string("closed a window of the engine that no browser shows (") + id + ")");
  windows_.RequestClose(window);
}

void PopupFolder::Offer(BrowserImpl& browser, const std::string& url, const PopupRequest& request) {
  // From the page or any of its frames; the engine's window itself is closed as it attaches.
  if (browser.closing() || !browser.created()) return;
  const int64_t now = NowMs();
  if (url == offered_url_ && now - offered_at_ms_ < kSameAnnouncementMs) return;
  offered_url_ = url;
  offered_at_ms_ = now;
  if (!OfferPopup(&browser, browser.client(), request)) {
    popups_unshown_.Say("this runtime shows one browser window per process; the popup for " +
                        (url.empty() ? std::string("about:blank") : url) + " was not opened");
  }
}

}  // namespace cefrt
