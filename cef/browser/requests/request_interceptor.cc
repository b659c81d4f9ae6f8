#include "cef/browser/requests/request_interceptor.h"

#include <algorithm>
#include <utility>

#include "cef/browser/page/browser_impl.h"
#include "cef/browser/page/frame_impl.h"
#include "cef/browser/requests/load_error_answer.h"
#include "cef/browser/requests/paused_request.h"
#include "cef/browser/requests/redirect_refusal.h"
#include "cef/browser/requests/request_callback_impl.h"
#include "cef/browser/threads/thread_check.h"
#include "cef/common/complain.h"
#include "cef/devtools/commands.h"
#include "cef/devtools/events.h"
#include "include/cef_request_handler.h"

namespace cefrt {

namespace {

namespace commands = devtools::commands;

using devtools::commands::kAbortedReason;
using devtools::commands::kFailedReason;

}  // namespace

RequestInterceptor::RequestInterceptor(devtools::Connection& connection, SessionTable& sessions,
                                       TaskLoop& ui, TaskLoop& io)
    : connection_(connection), sessions_(sessions), ui_(ui), io_(io), sweep_at_(kFirstSweep) {}

void RequestInterceptor::Register() {
  // Reader thread: straight on to the IO thread, the text moved, not parsed.
  std::weak_ptr<RequestInterceptor> weak = weak_from_this();
  connection_.OnRaw("Fetch.requestPaused", [this, weak](std::string message) {
    io_.Post([weak, message = std::move(message)] {
      if (auto self = weak.lock()) self->OnPause(message);
    });
  });
  // Reader thread. The framework's clients get no login prompt of the engine's; this runtime
  // asks no client for credentials, so every challenge is cancelled.
  connection_.On("Fetch.authRequired", [this](const devtools::Event& event) {
    commands::CancelAuth(connection_, devtools::ParseAuthRequired(event).request_id);
  });
}

void RequestInterceptor::Start() {
  commands::EnableFetch(connection_);
}

void RequestInterceptor::OnPause(const std::string& message) {
  CEFRT_REQUIRE_IO(io_);
  devtools::FetchPause pause;
  if (!devtools::ParseFetchPause(message, &pause)) {
    Complain("a paused request could not be read and stays paused: " + PrintableExcerpt(message));
    return;
  }
  if (!pause.response_stage) return OnRequestStage(pause);
  if (!pause.response_error_reason.empty()) return OnLoadError(pause);
  if (IsRefusedRedirect(pause)) return OnRefusedRedirect(pause);
  OnResponseStage(pause);
}

RequestInterceptor::Origin RequestInterceptor::OriginOf(const std::string& frame_id) const {
  Origin origin;
  const RequestOwner found = sessions_.OwnerOfRequest(frame_id);
  // A worker's own request, or one of a target no browser has claimed: the client of the
  // browser it belongs to, else of any, with no browser or frame.
  CefRefPtr<SessionOwner> holder = found.owner ? found.owner : sessions_.AnyOwner();
  if (!holder) return origin;
  origin.owner = &BrowserImpl::Of(*holder);
  origin.client = origin.owner->client();
  if (found.owner && found.from_frame) {
    origin.browser = origin.owner;
    origin.frame = FrameImpl::Of(found.frame).get();
  }
  return origin;
}

void RequestInterceptor::OnRequestStage(devtools::FetchPause& pause) {
  const Origin origin = OriginOf(pause.frame_id);
  CefRefPtr<RequestImpl> request;
  CefRefPtr<CefResourceRequestHandler> handler = ResourceHandlerFor(origin, pause, &request);
  if (!handler) return;
  Before before{request->changes()};
  CefRefPtr<RequestCallbackImpl> callback(
      new RequestCallbackImpl(weak_from_this(), io_, pause.request_id));
  const cef_return_value_t answer =
      handler->OnBeforeResourceLoad(origin.browser, origin.frame, request, callback.get());
  Tracked tracked{handler, origin.browser, origin.frame, request};
  if (answer == RV_CONTINUE_ASYNC) {
    tracked.waiting = true;
    tracked.before = std::move(before);
    KeepOriginal(pause, &tracked.before);
    Track(pause.request_id, std::move(tracked));
    return;
  }
  callback->Disarm();
  if (answer == RV_CANCEL) {
    commands::FailRequest(connection_, pause.request_id, kAbortedReason);
    return;
  }
  KeepOriginal(pause, &before);
  Finish(pause.request_id, *request, before);
  Track(pause.request_id, std::move(tracked));
}

CefRefPtr<CefResourceRequestHandler> RequestInterceptor::ResourceHandlerFor(
    const Origin& origin, const devtools::FetchPause& pause, CefRefPtr<RequestImpl>* request) {
  CefRefPtr<CefRequestHandler> request_handler =
      origin.client ? origin.client->GetRequestHandler() : nullptr;
  if (!request_handler) {
    commands::ContinueRequest(connection_, pause.request_id);
    return nullptr;
  }
  const bool main_frame = origin.frame && origin.frame->IsMain();
  *request = MakeRequest(pause, main_frame);
  (*request)->set_read_only(true);
  bool disable_default_handling = false;
  CefRefPtr<CefResourceRequestHandler> handler = request_handler->GetResourceRequestHandler(
      origin.browser, origin.frame, *request, IsNavigation(pause.resource_type),
      /*is_download=*/false, InitiatorOf(pause.request_headers), disable_default_handling);
  (*request)->set_read_only(false);
  if (disable_default_handling) {
    // This runtime has no resource handlers to take the request over.
    commands::FailRequest(connection_, pause.request_id, kAbortedReason);
    return nullptr;
  }
  if (!handler) commands::ContinueRequest(connection_, pause.request_id);
  return handler;
}

void RequestInterceptor::KeepOriginal(devtools::FetchPause& pause, Before* before) {
  before->headers = std::move(pause.request_headers);
  before->url = std::move(pause.url);
  before->method = std::move(pause.method);
}

void RequestInterceptor::Finish(const std::string& request_id, RequestImpl& request,
                                const Before& before) {
  // The common case costs one round trip and no rewrite.
  const bool touched = request.changes() != before.changes;
  CefRequest::HeaderMap headers;
  if (touched) request.GetHeaderMap(headers);
  const bool same_headers = !touched || SameHeaders(headers, before.headers);
  devtools::HeaderList written;
  if (!same_headers) written = WireHeadersOf(headers, before.headers);
  std::string url = touched ? request.GetURL().ToString() : std::string();
  std::string method = touched ? request.GetMethod().ToString() : std::string();
  if (url == before.url) url.clear();
  if (method == before.method || (before.method.empty() && method == "GET")) method.clear();
  commands::ContinueRequest(connection_, request_id, same_headers ? nullptr : &written, url,
                            method);
}

void RequestInterceptor::Resume(const std::string& request_id, bool allow) {
  CEFRT_REQUIRE_IO(io_);
  auto it = tracked_.find(request_id);
  if (it == tracked_.end() || !it->second->waiting) return;
  Tracked& tracked = *it->second;
  tracked.waiting = false;
  if (!allow) {
    commands::FailRequest(connection_, request_id, kAbortedReason);
    tracked_.erase(it);
    return;
  }
  Finish(request_id, *tracked.request, tracked.before);
  tracked.before = Before();
}

void RequestInterceptor::OnResponseStage(devtools::FetchPause& pause) {
  std::unique_ptr<Tracked> tracked = Untrack(pause.request_id);
  if (!tracked || !tracked->handler) {
    commands::ContinueRequest(connection_, pause.request_id);
    return;
  }
  CefRefPtr<ResponseImpl> response = MakeResponse(pause);
  const bool send_again = tracked->handler->OnResourceResponse(tracked->browser, tracked->frame,
                                                               tracked->request, response.get());
  // The engine cannot send a paused request again (a redirect to itself, fulfilled at this
  // stage, is not followed): the response goes on either way, and the client hears of it once.
  if (send_again) {
    no_restart_.Say(
        "this runtime cannot send a request again from OnResourceResponse; the response "
        "to " +
        tracked->request->GetURL().ToString() + " went on");
  }
  commands::ContinueRequest(connection_, pause.request_id);
}

void RequestInterceptor::OnLoadError(const devtools::FetchPause& pause) {
  Untrack(pause.request_id);
  const Origin origin = OriginOf(pause.frame_id);
  if (!IsNavigation(pause.resource_type) || !origin.browser) {
    commands::FailRequest(connection_, pause.request_id, pause.response_error_reason);
    return;
  }
  FailDocument(origin, pause, pause.response_error_reason, pause.response_error_reason);
}

void RequestInterceptor::OnRefusedRedirect(const devtools::FetchPause& pause) {
  // The engine would refuse it with its own error page (or, for another program's scheme, try
  // to start that program): it goes to the frame's load error path with the engine's code.
  Untrack(pause.request_id);
  const Origin origin = OriginOf(pause.frame_id);
  if (!origin.browser) {
    commands::FailRequest(connection_, pause.request_id, kFailedReason);
    return;
  }
  // The protocol has no name for this error: unless the client showed a page, it fails.
  FailDocument(origin, pause, kUnsafeRedirect, kFailedReason);
}

void RequestInterceptor::FailDocument(const Origin& origin, const devtools::FetchPause& pause,
                                      const std::string& error_name,
                                      const std::string& engine_reason) {
  CefRefPtr<BrowserImpl> browser = origin.owner;
  devtools::Connection& connection = connection_;
  ui_.Post([&connection, browser, frame_id = pause.frame_id, request_id = pause.request_id,
            url = pause.url, error_name, engine_reason] {
    const std::string answer = LoadErrorAnswer(*browser, frame_id, error_name, url);
    commands::FailRequest(connection, request_id, answer == error_name ? engine_reason : answer);
  });
}

void RequestInterceptor::Track(const std::string& request_id, Tracked tracked) {
  tracked_[request_id] = std::make_unique<Tracked>(std::move(tracked));
  if (tracked_.size() >= sweep_at_) Sweep();
}

std::unique_ptr<RequestInterceptor::Tracked> RequestInterceptor::Untrack(
    const std::string& request_id) {
  auto it = tracked_.find(request_id);
  if (it == tracked_.end()) return nullptr;
  std::unique_ptr<Tracked> tracked = std::move(it->second);
  tracked_.erase(it);
  return tracked;
}

void RequestInterceptor::Sweep() {
  // The next sweep waits for twice what is there now, so that a request that stays (a long
  // poll) is asked about a bounded number of times per request that comes.
  sweep_at_ = std::max(kFirstSweep, 2 * tracked_.size());
  std::weak_ptr<RequestInterceptor> weak = weak_from_this();
  for (auto& [request_id, tracked] : tracked_) {
    if (tracked->asked) continue;
    tracked->asked = true;
    commands::AskRequestKnown(connection_, request_id, [this, weak, id = request_id](bool known) {
      // Reader thread.
      io_.Post([weak, id, known] {
        if (auto self = weak.lock()) self->OnSweepAnswer(id, known);
      });
    });
  }
}

void RequestInterceptor::OnSweepAnswer(const std::string& request_id, bool known) {
  CEFRT_REQUIRE_IO(io_);
  auto it = tracked_.find(request_id);
  if (it == tracked_.end()) return;
  if (known) {
    it->second->asked = false;
    return;
  }
  tracked_.erase(it);
  sweep_at_ = std::max(kFirstSweep, std::min(sweep_at_, 2 * tracked_.size()));
}

}  // namespace cefrt
