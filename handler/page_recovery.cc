#include "handler/page_recovery.h"

#include <algorithm>
#include <utility>

#include "handler/operator_log.h"
#include "include/cef_frame.h"

PageRecovery::PageRecovery() : start_url_(QUINTAR_START_URL) {}

void PageRecovery::OnRendererEnded(CefRefPtr<CefBrowser> browser, const std::string& why) {
  hang_.Stop();
  const std::string cause = std::exchange(ending_hung_renderer_, false)
                                ? "the page did not respond for " +
                                      std::to_string(kHangLimitMs / 1000) +
                                      " s and its renderer was ended"
                                : "the page's " + why;
  const int64_t wait = backoff_.Next();
  const int fault = backoff_.tries();
  TellOperator(cause + "; the start page loads again " + WhenText(wait) +
               (fault > 1 ? " (fault " + std::to_string(fault) + " in a row)" : ""));
  const std::string url = start_url_;
  reload_.Start(wait, [browser, url] {
    if (CefRefPtr<CefFrame> frame = browser->GetMainFrame()) frame->LoadURL(url);
  });
  quiet_.Start(wait + kQuietMs, [this] { backoff_.Reset(); });
}

void PageRecovery::OnUnresponsive(CefRefPtr<CefUnresponsiveProcessCallback> callback) {
  hang_.Start(std::max<int64_t>(0, kHangLimitMs - kUnresponsiveNoticeMs), [this, callback] {
    ending_hung_renderer_ = true;
    callback->Terminate();
  });
}

void PageRecovery::OnResponsive() {
  hang_.Stop();
}

void PageRecovery::OnBrowserClosed() {
  reload_.Stop();
  quiet_.Stop();
  hang_.Stop();
}
