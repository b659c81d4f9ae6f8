#include "cef/browser/browser_impl.h"

#include "cef/browser/browser_context.h"
#include "cef/browser/browser_host_impl.h"
#include "cef/browser/frame_impl.h"

namespace cefrt {

namespace {

void IgnoreReply(devtools::Reply) {}

}  // namespace

BrowserImpl::BrowserImpl(BrowserContext* context, int identifier, CefRefPtr<CefClient> client,
                         cef_runtime_style_t runtime_style, std::string start_url, bool is_popup,
                         BrowserOwner* owner)
    : context_(context),
      identifier_(identifier),
      client_(client),
      runtime_style_(runtime_style),
      start_url_(std::move(start_url)),
      is_popup_(is_popup),
      owner_(owner) {}

BrowserImpl::~BrowserImpl() = default;

CefRefPtr<CefBrowserHost> BrowserImpl::GetHost() {
  return new BrowserHostImpl(this);
}

void BrowserImpl::Reload() {
  CefRefPtr<BrowserImpl> self(this);
  context_->ui().Post([self] {
    if (self->session_ && !self->engine_closed_) {
      self->session_->Send("Page.reload", {}, IgnoreReply);
    }
  });
}

void BrowserImpl::StopLoad() {
  CefRefPtr<BrowserImpl> self(this);
  context_->ui().Post([self] {
    if (self->session_ && !self->engine_closed_) {
      self->session_->Send("Page.stopLoading", {}, IgnoreReply);
    }
  });
}

bool BrowserImpl::IsSame(CefRefPtr<CefBrowser> that) {
  return that && that->GetIdentifier() == identifier_;
}

CefRefPtr<CefFrame> BrowserImpl::GetMainFrame() {
  // Made on first use and kept until the browser closes; null afterwards.
  if (!main_frame_ && !closed_) main_frame_ = new FrameImpl(this, /*is_main=*/true);
  return main_frame_;
}

void BrowserImpl::AttachTarget(devtools::Session session, std::string target_id) {
  session_ = std::move(session);
  target_id_ = std::move(target_id);
}

void BrowserImpl::SetNativeWindow(x11::WindowId window) {
  native_window_ = window;
  if (owner_) owner_->OnNativeWindowFound(window);
}

void BrowserImpl::MaybeFinishCreation() {
  if (created_ || engine_closed_ || !session_ || native_window_ == 0) return;
  created_ = true;
  CefRefPtr<BrowserImpl> self(this);
  if (CefRefPtr<CefLifeSpanHandler> handler = client_ ? client_->GetLifeSpanHandler() : nullptr) {
    handler->OnAfterCreated(self);
  }
  if (owner_) owner_->OnBrowserCreated(self);
}

void BrowserImpl::OnMainFrameNavigated(const std::string& frame_id, const std::string& url) {
  has_document_ = true;
  CefRefPtr<CefFrame> frame = GetMainFrame();
  if (frame) static_cast<FrameImpl*>(frame.get())->SetDocument(frame_id, url);
}

void BrowserImpl::OnLoadingChanged(bool loading) {
  loading_ = loading;
}

void BrowserImpl::Navigate(const std::string& frame_id, const std::string& url) {
  if (!session_ || engine_closed_) return;
  nlohmann::json params = {{"url", url}};
  if (!frame_id.empty()) params["frameId"] = frame_id;
  session_->Send("Page.navigate", std::move(params), IgnoreReply);
}

void BrowserImpl::RequestClose(bool force) {
  if (engine_closed_) return;
  close_requested_ = true;
  devtools::Connection* connection = context_->connection();
  if (!session_ || !connection) {
    // Nothing of it exists in the engine yet: close it here.
    OnEngineClosed();
    return;
  }
  if (force) {
    connection->Send("Target.closeTarget", {{"targetId", target_id_}}, {}, IgnoreReply);
  } else {
    // Lets the page's beforeunload handlers run.
    session_->Send("Page.close", {}, IgnoreReply);
  }
}

bool BrowserImpl::TryClose() {
  if (engine_closed_) {
    EnsureDoClose();
    return true;
  }
  if (!close_requested_) RequestClose(/*force=*/false);
  return engine_closed_;
}

void BrowserImpl::SetFocus(bool focus) {
  if (!focus || engine_closed_) return;
  if (native_window_ != 0) context_->x11().Activate(native_window_);
  if (session_) session_->Send("Page.bringToFront", {}, IgnoreReply);
}

void BrowserImpl::OnNativeFocus() {
  if (!created_ || engine_closed_) return;
  if (CefRefPtr<CefFocusHandler> handler = client_ ? client_->GetFocusHandler() : nullptr) {
    handler->OnGotFocus(this);
  }
}

void BrowserImpl::EnsureDoClose() {
  if (do_close_called_) return;
  do_close_called_ = true;
  if (CefRefPtr<CefLifeSpanHandler> handler = client_ ? client_->GetLifeSpanHandler() : nullptr) {
    handler->DoClose(this);
  }
}

void BrowserImpl::OnEngineClosed() {
  if (engine_closed_) return;
  engine_closed_ = true;
  CefRefPtr<BrowserImpl> self(this);  // the context lets go of us below

  if (owner_) owner_->OnBrowserClosing(self);
  EnsureDoClose();
  closed_ = true;
  if (CefRefPtr<CefLifeSpanHandler> handler = client_ ? client_->GetLifeSpanHandler() : nullptr) {
    handler->OnBeforeClose(self);
  }
  DropFrames();
  if (BrowserOwner* owner = owner_) {
    owner_ = nullptr;
    owner->OnBrowserDestroyed(self);
  }
  context_->ForgetBrowser(this);
}

void BrowserImpl::DropFrames() {
  if (!main_frame_) return;
  main_frame_->Detach();
  main_frame_ = nullptr;
}

}  // namespace cefrt
