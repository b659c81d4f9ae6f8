/*
 * Pairs the engine's first page and window with the first browser, in whichever order the three
 * turn up. Whatever comes early is stored, and Claim leaves the delivery to a HandOver call of its
 * own. Once the claimant is let go, claimed_ stays true, which turns away later browsers and later
 * offers alike.
 */
#include "cef/browser/page/engine_handover.h"

#include "cef/browser/page/browser_impl.h"
#include "cef/browser/targets/session_table.h"
#include "cef/browser/threads/thread_check.h"

namespace cefrt {

bool EngineHandover::Claim(CefRefPtr<BrowserImpl> browser) {
  if (claimed_) return false;
  claimed_ = true;
  claimant_ = browser;
  return true;
}

void EngineHandover::OfferPage(const devtools::Session& session, const std::string& target_id) {
  if (page_ || (claimant_ && claimant_->attached())) return;
  if (claimed_ && !claimant_) return;  // the first browser has its page already
  page_ = session;
  target_id_ = target_id;
  HandOver();
}

void EngineHandover::OfferWindow(x11::WindowId window) {
  if (window_ || (claimant_ && claimant_->native_window())) return;
  if (claimed_ && !claimant_) return;
  window_ = window;
  HandOver();
}

void EngineHandover::PageGone(const std::string& session_id) {
  if (page_ && page_->id() == session_id) page_.reset();
}

void EngineHandover::WindowGone(x11::WindowId window) {
  if (window == window_) window_ = 0;
}

void EngineHandover::HandOver() {
  if (!claimant_) return;
  CEFRT_REQUIRE_UI(claimant_->services().ui);
  if (claimant_->closing()) {
    claimant_ = nullptr;
    return;
  }
  // Keeps the browser alive for the final call, since claimant_ may be cleared before it.
  CefRefPtr<BrowserImpl> browser = claimant_;
  if (page_) {
    // Bound before attaching, so the session already leads to the browser while AttachPage runs.
    sessions_.Bind(page_->id(), browser.get());
    browser->AttachPage(*page_, target_id_);
    page_.reset();
  }
  // window_ is zeroed before the call, so Holds is already false inside it.
  if (window_) browser->SetNativeWindow(std::exchange(window_, 0));
  // With a page but no window yet, the claimant stays and the next OfferWindow completes the pair.
  if (browser->attached() && browser->native_window()) claimant_ = nullptr;
  browser->MaybeFinishCreation();
}

void EngineHandover::Clear() {
  claimant_ = nullptr;
  page_.reset();
  window_ = 0;
}

}  // namespace cefrt
