#include "cef/browser/page/frame_events.h"

#include "cef/browser/page/browser_impl.h"
#include "cef/common/net_error.h"

namespace cefrt {

std::vector<EventRoute> FrameEvents::Routes() {
  using Handler = void (FrameEvents::*)(const devtools::Event& event);
  auto ui = [](const char* method, Handler handler) {
    return EventRoute{method, RouteThread::kUi,
                      [handler](SessionOwner& owner, const devtools::Event& event) {
                        (BrowserImpl::Of(owner).frame_events().*handler)(event);
                      }};
  };
  return {
      ui("Page.frameAttached", &FrameEvents::OnFrameAttached),
      ui("Page.frameDetached", &FrameEvents::OnFrameDetached),
      ui("Runtime.executionContextCreated", &FrameEvents::OnContextCreated),
      ui("Runtime.executionContextDestroyed", &FrameEvents::OnContextDestroyed),
      ui("Runtime.executionContextsCleared", &FrameEvents::OnContextsCleared),
  };
}

namespace {

int IntField(const nlohmann::json& object, const char* key) {
  if (!object.is_object()) return 0;
  auto it = object.find(key);
  return it != object.end() && it->is_number_integer() ? it->get<int>() : 0;
}

}  // namespace

FrameEvents::FrameEvents(BrowserImpl* browser, FrameTable& frames, std::string placeholder_url)
    : browser_(browser), frames_(frames), placeholder_url_(std::move(placeholder_url)) {}

bool FrameEvents::Reporting() const {
  return browser_->created() && !browser_->closing();
}

void FrameEvents::OnFrameAttached(const devtools::Event& event) {
  frames_.Adopt(devtools::StringField(event.params, "frameId"),
                devtools::StringField(event.params, "parentFrameId"), event.session_id);
}

void FrameEvents::OnFrameNavigated(const devtools::Event& event) {
  const nlohmann::json& info = devtools::ObjectField(event.params, "frame");
  const std::string url = devtools::StringField(info, "url");
  if (url == placeholder_url_) return;
  CefRefPtr<FrameImpl> frame = frames_.Adopt(
      devtools::StringField(info, "id"), devtools::StringField(info, "parentId"), event.session_id);
  if (!frame) return;
  if (frame->IsMain()) {
    // The old document's frames in this process go with it: the engine says nothing of them
    // when it keeps the page for going back. The new document's frames attach after this.
    for (const CefRefPtr<FrameImpl>& gone : frames_.RemoveSession(event.session_id)) {
      status_.erase(gone->id());
    }
  }
  frame->SetDocument(url, devtools::StringField(info, "name"));
  status_.erase(frame->id());
  if (!Reporting()) return;
  CefRefPtr<CefClient> client = browser_->client();
  if (CefRefPtr<CefLoadHandler> load = client ? client->GetLoadHandler() : nullptr) {
    load->OnLoadStart(browser_, frame.get(), frame->IsMain() ? TT_EXPLICIT : TT_AUTO_SUBFRAME);
  }
  if (CefRefPtr<CefDisplayHandler> display = client ? client->GetDisplayHandler() : nullptr) {
    display->OnAddressChange(browser_, frame.get(), url);
  }
  if (frame->IsMain()) ReportTitle();
}

void FrameEvents::OnFrameDetached(const devtools::Event& event) {
  // A frame that moves into (or out of) a process of its own is "swapped": it lives on, and
  // the session that holds it now reports it next.
  if (devtools::StringField(event.params, "reason") == "swap") return;
  const std::string frame_id = devtools::StringField(event.params, "frameId");
  for (const CefRefPtr<FrameImpl>& gone : frames_.Remove(frame_id)) status_.erase(gone->id());
}

void FrameEvents::OnLifecycleEvent(const devtools::Event& event) {
  if (devtools::StringField(event.params, "name") != "load") return;
  CefRefPtr<FrameImpl> frame = frames_.Get(devtools::StringField(event.params, "frameId"));
  // Only documents this browser has seen commit: not the placeholder, nothing before.
  if (!frame || frame->url().empty() || !Reporting()) return;
  CefRefPtr<CefClient> client = browser_->client();
  if (CefRefPtr<CefLoadHandler> load = client ? client->GetLoadHandler() : nullptr) {
    auto status = status_.find(frame->id());
    load->OnLoadEnd(browser_, frame.get(), status != status_.end() ? status->second : 0);
  }
}

bool FrameEvents::AwaitsStatus(const std::string& frame_id) const {
  CefRefPtr<FrameImpl> frame = frames_.Get(frame_id);
  return frame && !frame->url().empty() && status_.count(frame_id) == 0;
}

void FrameEvents::OnContextCreated(const devtools::Event& event) {
  const nlohmann::json& context = devtools::ObjectField(event.params, "context");
  if (devtools::StringField(context, "name") != PageObserverWorld()) return;
  const std::string frame_id =
      devtools::StringField(devtools::ObjectField(context, "auxData"), "frameId");
  if (!frame_id.empty()) observer_contexts_[{event.session_id, IntField(context, "id")}] = frame_id;
}

void FrameEvents::OnContextDestroyed(const devtools::Event& event) {
  observer_contexts_.erase({event.session_id, IntField(event.params, "executionContextId")});
}

void FrameEvents::OnContextsCleared(const devtools::Event& event) {
  auto it = observer_contexts_.lower_bound({event.session_id, INT32_MIN});
  while (it != observer_contexts_.end() && it->first.first == event.session_id) {
    it = observer_contexts_.erase(it);
  }
}

void FrameEvents::OnPageReport(const devtools::Event& event, const PageReport& report) {
  auto context = observer_contexts_.find({event.session_id, report.context_id});
  if (context == observer_contexts_.end()) return;
  CefRefPtr<FrameImpl> frame = frames_.Get(context->second);
  if (report.kind == PageReport::Kind::kDocument) {
    status_[context->second] = report.status;
    return;
  }
  if (report.kind == PageReport::Kind::kInsecureForm) return ReportInsecureForm(frame, report.url);
  // A sub-frame's title never reaches the page's.
  if (!frame || !frame->IsMain()) return;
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
  CefRefPtr<FrameImpl> main = frames_.Main();
  if (!main || main->url().empty() || !Reporting()) return;
  const std::optional<std::string> title = title_.Take();
  if (!title) return;
  CefRefPtr<CefClient> client = browser_->client();
  if (CefRefPtr<CefDisplayHandler> display = client ? client->GetDisplayHandler() : nullptr) {
    display->OnTitleChange(browser_, *title);
  }
}

void FrameEvents::OnSessionGone(const std::string& session_id) {
  for (const CefRefPtr<FrameImpl>& gone : frames_.RemoveSession(session_id)) {
    status_.erase(gone->id());
  }
  OnContextsCleared(devtools::Event{std::string(), session_id, nullptr});
}

}  // namespace cefrt
