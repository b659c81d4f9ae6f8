#include "handler/load_retry.h"

#include "handler/operator_log.h"
#include "include/cef_frame.h"

namespace {

bool IsShellPage(const std::string& url) {
  return url.rfind("data:", 0) == 0;
}

std::string Tries(int tries) {
  return std::to_string(tries) + (tries == 1 ? " try" : " tries");
}

}  // namespace

void LoadRetry::OnMainFrameFailed(CefRefPtr<CefBrowser> browser, const std::string& url,
                                  const std::string& error) {
  if (url != url_) {
    Stop();
    url_ = url;
  }
  const int64_t wait = backoff_.Next();
  if (wait > wait_said_) {
    TellOperator(url + " did not load (" + error + "); trying again " + WhenText(wait) +
                 (tries_ > 0 ? " after " + Tries(tries_) : ""));
    wait_said_ = wait;
  }
  timer_.Start(wait, [this, browser, url] {
    ++tries_;
    if (CefRefPtr<CefFrame> frame = browser->GetMainFrame()) frame->LoadURL(url);
  });
}

void LoadRetry::OnMainFrameLoaded(const std::string& url) {
  if (!retrying() || IsShellPage(url)) return;
  if (tries_ > 0) {
    const std::string tries = Tries(tries_);
    TellOperator(url == url_ ? url + " loaded again after " + tries
                             : url + " loaded; " + url_ + " is no longer tried (" + tries + ")");
  }
  Stop();
}

void LoadRetry::Stop() {
  timer_.Stop();
  url_.clear();
  backoff_.Reset();
  wait_said_ = -1;
  tries_ = 0;
}
