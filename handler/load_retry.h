#ifndef QUINTAR_HANDLER_LOAD_RETRY_H_
#define QUINTAR_HANDLER_LOAD_RETRY_H_

#include <cstdint>
#include <string>

#include "handler/backoff.h"
#include "handler/ui_timer.h"
#include "include/cef_browser.h"

// Tries a main-frame address again after the error page replaced it: 3 s, then twice as long
// each time, up to a minute, until it loads or another address loads or fails. One line on
// stderr when the retrying starts, again only when its wait grows, and one when it ends with
// the site back. UI thread.
class LoadRetry {
 public:
  void OnMainFrameFailed(CefRefPtr<CefBrowser> browser, const std::string& url,
                         const std::string& error);
  // The main frame finished loading |url|: unless that is a page of the shell's own (a data:
  // address), the retrying is over.
  void OnMainFrameLoaded(const std::string& url);
  void Stop();
  bool retrying() const { return !url_.empty(); }

 private:
  std::string url_;  // the address being tried again; empty when none
  Backoff backoff_{3000, 6000, 60000};
  int64_t wait_said_ = -1;
  int tries_ = 0;
  UiTimer timer_;
};

#endif  // QUINTAR_HANDLER_LOAD_RETRY_H_
