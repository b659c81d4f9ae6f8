/*
 * Turns engine events into frame state first and client callbacks second. State is recorded even
 * while the browser is not created yet or is closing; the Reporting check then decides whether the
 * client hears of it. Page reports carry an execution context instead of a frame, so the context
 * events keep a map from session and context to frame id, which OnPageReport looks up. Titles from
 * the page and from the engine meet in title_, and ReportTitle sends them out.
 */
#include "cef/browser/page/frame_events.h"

#include "cef/browser/page/browser_impl.h"
#include "cef/common/net_error.h"

namespace cefrt {

std::vector<EventRoute> FrameEvents::Routes() {
  // Each handler parses its event, where it takes it.
  using Handler = void (*)(FrameEvents&, const devtools::Event&);
  // Handler is a plain function pointer, so the handlers below must not capture anything; the
  // browser's FrameEvents is found from the session owner for each event.
  auto ui = [](const char* method, Handler handler) {
    return EventRoute{method, RouteThread::kUi,
                      [handler](SessionOwner& owner, const devtools::Event& event) {
                        handler(BrowserImpl::Of(owner).frame_events(), event);
                      }};
  };
  return {
      ui("Runtime.executionContextCreated",
         [](FrameEvents& events, const devtools::Event& event) {
           events.OnContextCreated(event.session_id, devtools::ParseExecutionContextCreated(event));
         }),
      ui("Runtime.executionContextDestroyed",
         [](FrameEvents& events, const devtools::Event& event) {
           events.OnContextDestroyed(event.session_id,
                                     devtools::ParseExecutionContextDestroyed(event));
         }),
      ui("Runtime.executionContextsCleared",
         [](FrameEvents& events, const devtools::Event& event) {
           events.OnContextsCleared(event.session_id);
         }),
  };
}

FrameEvents::FrameEvents(BrowserImpl* browser, std::string placeholder_url)
    : browser_(browser), placeholder_url_(std::move(placeholder_url)) {}

bool FrameEvents::Reporting() const {
  return browser_->created() && !browser_->closing();
}

void FrameEvents::OnFrameNavigated(const devtools::FrameNavigated& navigated) {
  const std::string& url = navigated.url;
  if (url == placeholder_url_) return;
  // Null for a frame that has gone since.
  CefRefPtr<FrameImpl> frame = browser_->Frame(navigated.frame_id);
  if (!frame) return;
  // Done before the Reporting check, so a document that commits before creation is finished still
  // has its URL when its load event comes. It also drops the previous document's status, which
  // would otherwise be reported for this one.
  frame->SetDocument(url, navigated.name);
  if (!Reporting()) return;
  CefRefPtr<CefClient> client = browser_->client();
  if (CefRefPtr<CefLoadHandler> load = client ? client->GetLoadHandler() : nullptr) {
    load->OnLoadStart(browser_, frame.get(), frame->IsMain() ? TT_EXPLICIT : TT_AUTO_SUBFRAME);
  }
  if (CefRefPtr<CefDisplayHandler> display = client ? client->GetDisplayHandler() : nullptr) {
    display->OnAddressChange(browser_, frame.get(), url);
  }
  // A title that came before the first commit was held back because the main frame had no URL;
  // this is its chance to go out.
  if (frame->IsMain()) ReportTitle();
}

void FrameEvents::OnLifecycleEvent(const devtools::LifecycleEvent& lifecycle) {
  if (lifecycle.name != "load") return;
  CefRefPtr<FrameImpl> frame = browser_->Frame(lifecycle.frame_id);
  // Only documents this browser has seen commit: not the placeholder, nothing before.
  if (!frame || frame->url().empty() || !Reporting()) return;
  CefRefPtr<CefClient> client = browser_->client();
  if (CefRefPtr<CefLoadHandler> load = client ? client->GetLoadHandler() : nullptr) {
    // A document that reported no status gives 0; one that reported 404 gives 404.
    load->OnLoadEnd(browser_, frame.get(), frame->status().value_or(0));
  }
}

bool FrameEvents::AwaitsStatus(const std::string& frame_id) const {
  CefRefPtr<FrameImpl> frame = browser_->Frame(frame_id);
  // False for an unknown frame and for one without a document. After a commit it is true until
  // SetStatus runs, then false until the next commit clears the status.
  return frame && !frame->url().empty() && !frame->status();
}

void FrameEvents::OnContextCreated(const std::string& session_id,
                                   const devtools::ExecutionContextCreated& created) {
  if (created.name != PageObserverWorld() || created.frame_id.empty()) return;
  // The session is part of the key, so context 3 of one session is not taken for context 3 of
  // another.
  observer_contexts_[{session_id, created.context_id}] = created.frame_id;
}

void FrameEvents::OnContextDestroyed(const std::string& session_id,
                                     const devtools::ExecutionContextDestroyed& destroyed) {
  observer_contexts_.erase({session_id, destroyed.execution_context_id});
}

void FrameEvents::OnContextsCleared(const std::string& session_id) {
  // Keys sort by session first, so INT32_MIN gives the start of the session's range. With (A,5),
  // (B,1), (B,7) and (C,2), clearing B starts at (B,1), erases two entries and stops at (C,2).
  auto it = observer_contexts_.lower_bound({session_id, INT32_MIN});
  while (it != observer_contexts_.end() && it->first.first == session_id) {
    it = observer_contexts_.erase(it);
  }
}

void FrameEvents::OnPageReport(const std::string& session_id, const PageReport& report) {
  // Only contexts recorded by OnContextCreated count: a report from another world, or from a
  // context already destroyed, is dropped here.
  auto context = observer_contexts_.find({session_id, report.context_id});
  if (context == observer_contexts_.end()) return;
  CefRefPtr<FrameImpl> frame = browser_->Frame(context->second);
  if (report.kind == PageReport::Kind::kDocument) {
    // Kept without asking Reporting, so the status is there for OnLoadEnd even if it came before
    // the browser was created.
    if (frame) frame->SetStatus(report.status);
    return;
  }
  if (report.kind == PageReport::Kind::kInsecureForm) return ReportInsecureForm(frame, report.url);
  // A sub-frame's title never reaches the page's.
  if (!frame || !frame->IsMain()) return;
  // Stored before ReportTitle decides whether it may go out, so an early title is kept for the
  // commit.
  title_.SetDocumentTitle(report.title);
  ReportTitle();
}

void FrameEvents::ReportInsecureForm(CefRefPtr<FrameImpl> frame, const std::string& url) {
  if (!frame || !Reporting()) return;
  CefRefPtr<CefClient> client = browser_->client();
  CefRefPtr<CefLoadHandler> load = client ? client->GetLoadHandler() : nullptr;
  if (!load) return;
  // The engine's own code for it, which it would show its "not secure" page for.
  load->OnLoadError(browser_, frame.get(), ERR_BLOCKED_BY_CLIENT,
                    NetErrorText(ERR_BLOCKED_BY_CLIENT), url);
}

void FrameEvents::OnEngineTitle(const std::string& title, const std::string& url) {
  if (url == placeholder_url_) return;
  title_.SetEngineTitle(title);
  ReportTitle();
}

void FrameEvents::ReportTitle() {
  // Not before the first document this browser shows has committed.
  CefRefPtr<FrameImpl> main = browser_->main_frame();
  if (!main || main->url().empty() || !Reporting()) return;
  // Asked for only after the checks above, so a call that comes too early leaves the title in
  // title_.
  const std::optional<std::string> title = title_.Take();
  if (!title) return;
  CefRefPtr<CefClient> client = browser_->client();
  if (CefRefPtr<CefDisplayHandler> display = client ? client->GetDisplayHandler() : nullptr) {
    display->OnTitleChange(browser_, *title);
  }
}

void FrameEvents::OnSessionGone(const std::string& session_id) {
  OnContextsCleared(session_id);
}

}  // namespace cefrt
