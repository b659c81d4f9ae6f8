#include "cef/browser/page/renderer_health.h"

#include <functional>
#include <utility>

#include "cef/browser/page/browser_impl.h"
#include "cef/browser/page/renderer_end.h"
#include "cef/browser/page/unresponsive_callback_impl.h"
#include "cef/browser/threads/thread_check.h"
#include "cef/common/complain.h"
#include "cef/devtools/commands.h"

namespace cefrt {

namespace {

namespace commands = devtools::commands;

CefRefPtr<CefRequestHandler> RequestHandlerOf(const BrowserImpl& browser) {
  CefRefPtr<CefClient> client = browser.client();
  return client ? client->GetRequestHandler() : nullptr;
}

}  // namespace

RendererHealth::RendererHealth(BrowserImpl& browser)
    : browser_(browser),
      hang_watch_(browser.services().ui, HangHooks(), browser.services().unresponsive_after_ms,
                  browser.services().hang_probe_interval_ms) {}

HangWatch::Hooks RendererHealth::HangHooks() {
  HangWatch::Hooks hooks;
  hooks.probe = [this](std::function<void()> answered) {
    if (browser_.session() && !browser_.closing()) {
      commands::PingRenderer(*browser_.session(), std::move(answered));
    }
  };
  hooks.may_answer = [this] { return !browser_.page_blocked(); };
  hooks.unresponsive = [this] { TellUnresponsive(); };
  hooks.responsive = [this] { TellResponsive(); };
  return hooks;
}

void RendererHealth::TellUnresponsive() {
  if (browser_.closing()) return;
  CefRefPtr<BrowserImpl> browser(&browser_);
  // No handler, or false: the framework's default, an indefinite wait.
  if (CefRefPtr<CefRequestHandler> handler = RequestHandlerOf(browser_)) {
    handler->OnRenderProcessUnresponsive(browser, new UnresponsiveCallbackImpl(browser, ++notice_));
  }
}

void RendererHealth::TellResponsive() {
  ++notice_;  // a late answer to the notice no longer acts
  if (browser_.closing()) return;
  if (CefRefPtr<CefRequestHandler> handler = RequestHandlerOf(browser_)) {
    handler->OnRenderProcessResponsive(&browser_);
  }
}

void RendererHealth::OnUnresponsiveAnswer(uint64_t notice, bool terminate) {
  CEFRT_REQUIRE_UI(browser_.services().ui);
  if (notice != notice_ || browser_.closing()) return;
  if (terminate) {
    ++notice_;
    EndRenderer();
  } else {
    hang_watch_.Rearm();
  }
}

void RendererHealth::EndRenderer() {
  if (!browser_.session()) return;
  // Page.crash: the engine carries it out even while the page's script spins. A renderer
  // that has not ended after the grace is killed by its processes.
  commands::CrashRenderer(*browser_.session());
  CefRefPtr<BrowserImpl> browser(&browser_);
  const uint64_t ends_before = renderer_ends_;
  browser_.services().ui.PostDelayed(
      [browser, ends_before] { browser->renderer_health().KillIfNotEnded(ends_before); },
      browser_.services().renderer_end_grace_ms);
}

void RendererHealth::KillIfNotEnded(uint64_t ends_before) {
  if (renderer_ends_ != ends_before || browser_.closing()) return;
  if (!browser_.services().end_renderers) return;
  Complain("the page's renderer did not end when asked to; its processes are killed");
  browser_.services().end_renderers();
}

void RendererHealth::OnEnded(const std::string& status, int error_code) {
  CEFRT_REQUIRE_UI(browser_.services().ui);
  if (!browser_.created() || browser_.closing()) return;
  ++renderer_ends_;
  ++notice_;
  hang_watch_.RendererEnded();
  // The engine would draw its own page over the crashed one, with links out: a blank page
  // takes its place.
  commands::Navigate(*browser_.session(), "about:blank");
  const RendererEnd end = ReadRendererEnd(status, error_code);
  if (CefRefPtr<CefRequestHandler> handler = RequestHandlerOf(browser_)) {
    handler->OnRenderProcessTerminated(&browser_, end.status, end.error_code, end.description);
  }
}

}  // namespace cefrt
