// A browser: one page target of the engine, with its window and frames.
#ifndef CEF_BROWSER_PAGE_BROWSER_IMPL_H_
#define CEF_BROWSER_PAGE_BROWSER_IMPL_H_

#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "cef/browser/hooks/hook_documents.h"
#include "cef/browser/hooks/hook_reports.h"
#include "cef/browser/hooks/report_routes.h"
#include "cef/browser/page/browser_owner.h"
#include "cef/browser/page/browser_services.h"
#include "cef/browser/page/frame_events.h"
#include "cef/browser/page/frame_impl.h"
#include "cef/browser/page/page_loads.h"
#include "cef/browser/page/renderer_health.h"
#include "cef/browser/targets/event_router.h"
#include "cef/browser/targets/session_owner.h"
#include "cef/common/complain.h"
#include "cef/devtools/session.h"
#include "cef/x11/x11_types.h"
#include "include/cef_browser.h"
#include "include/cef_client.h"

namespace cefrt {

class FrameImpl;

// A browser's life, in the order it goes through. Set on the UI thread, read on any.
enum class BrowserLife {
  kWaiting,         // made; the engine's page or window is not known yet
  kWaitingToClose,  // asked to close before it was created: closes as soon as it exists
  kOpen,            // created: the client has had OnAfterCreated
  kCloseAsked,      // the engine was asked to close it; a cancelled "Leave site?" undoes that
  kEngineClosed,    // the engine closed the page: DoClose is being asked
  kAwaitingOwner,   // the client answered DoClose with true and closes the window itself
  kClosed,          // the client has had OnBeforeClose
  kDiscarded,       // gone without ever being created: no OnAfterCreated, no OnBeforeClose
};

// State lives on the UI thread; the immutable parts (identifier, client, style) and the
// atomics are read from any thread. Life: made by the window that shows it; created (the
// client's OnAfterCreated) once the engine's page and window are both known; then its first
// load; closed when the engine's page goes.
class BrowserImpl : public CefBrowser, public SessionOwner {
 public:
  BrowserImpl(BrowserServices& services, int identifier, CefRefPtr<CefClient> client,
              cef_runtime_style_t runtime_style, std::string start_url, BrowserOwner* owner);
  ~BrowserImpl() override;

  // The engine events a browser handles, by method, with the thread each runs on.
  static std::vector<EventRoute> Routes();
  // The browser a routed event's session belongs to: browsers are the only owners of sessions.
  static BrowserImpl& Of(SessionOwner& owner) { return static_cast<BrowserImpl&>(owner); }

  // CefBrowser; any thread.
  bool IsValid() override { return !Ended(life_.load()); }
  CefRefPtr<CefBrowserHost> GetHost() override;
  bool IsLoading() override { return loads_.loading(); }
  void Reload() override;
  void StopLoad() override;
  int GetIdentifier() override { return identifier_; }
  bool IsSame(CefRefPtr<CefBrowser> that) override;
  bool IsPopup() override { return false; }
  bool HasDocument() override { return loads_.has_document(); }
  CefRefPtr<CefFrame> GetMainFrame() override;

  BrowserServices& services() const { return services_; }
  // UI thread.
  FrameEvents& frame_events() { return frame_events_; }
  HookReports& hook_reports() { return *hook_reports_; }
  // Installs the hooks the client's handlers need into |session|'s frames, and takes their
  // reports. UI thread.
  void InstallHooks(const devtools::Session& session, HookDocuments documents) override;
  CefRefPtr<CefClient> client() const { return client_; }
  cef_runtime_style_t runtime_style() const { return runtime_style_; }
  BrowserOwner* owner() const { return owner_; }
  x11::WindowId native_window() const { return native_window_.load(); }

  // Any thread, the session table locked: makes the object of one of this browser's frames.
  CefRefPtr<IndexedFrame> NewFrame(const std::string& frame_id, CefRefPtr<IndexedFrame> parent,
                                   bool main) override;

  // UI thread from here on.
  // The frame |frame_id|; null for one that is not this browser's, or has gone.
  CefRefPtr<FrameImpl> Frame(const std::string& frame_id);
  // Null once the frames are let go.
  CefRefPtr<FrameImpl> main_frame() const;

  const std::string& target_id() const { return target_id_; }
  // The page's session, once the browser has its page.
  const std::optional<devtools::Session>& session() const { return session_; }
  RendererHealth& renderer_health() { return renderer_health_; }
  bool attached() const { return session_.has_value(); }
  bool IsPageSession(const std::string& session_id) const override;
  bool TakesEvents() const override { return !closing(); }
  BrowserLife life() const { return life_.load(); }
  // Created, also when closed since.
  bool created() const;
  // The engine has closed the page (or the browser never was created and has gone).
  bool closing() const { return life_.load() >= BrowserLife::kEngineClosed; }
  // The client answered DoClose with true and closes the window itself.
  bool awaiting_owner_close() const { return life_.load() == BrowserLife::kAwaitingOwner; }

  // The engine's page target, attached as |session|, is this browser's.
  void AttachPage(const devtools::Session& session, std::string target_id);
  // The engine's top-level window for this browser appeared.
  void SetNativeWindow(x11::WindowId window);
  // When both the page and the window are known: OnAfterCreated, once, then the first load.
  void MaybeFinishCreation();

  // Navigates the frame |frame_id| (the main frame when empty) to |url|.
  void Navigate(const std::string& frame_id, const std::string& url);
  // The start address, once the page has taken every set-up command sent to it: a navigation
  // sent earlier could commit its first document without the hooks and the page events.
  void LoadStartAddressOnceSetUp();
  // Navigates |frame| to |url|, in the session that holds the frame now.
  void NavigateFrame(CefRefPtr<FrameImpl> frame, const std::string& url);
  // Host operations.
  void RequestClose(bool force);
  // True once the close may go on: the engine has closed the page.
  bool TryClose();
  void SetFocus(bool focus);
  // A JavaScript dialog is up: the page's scripts, and so its key hook, cannot run.
  bool page_blocked() const { return dialogs_open_ > 0; }

  // From the window system.
  // The window gained or lost keyboard focus; a gain before creation is told at creation.
  void OnNativeFocus();
  void OnNativeFocusLost() {
    window_focused_ = false;
    page_in_front_ = false;
  }
  void OnNativeWindowDestroyed();

  // The engine closed the page or its window, or ended: DoClose, then (unless the client
  // closes the window itself) OnBeforeClose. A browser never created gets neither.
  void OnEngineClosed() override;
  // An out-of-process frame's session went: its frames and its hooks' worlds go with it.
  void OnFrameSessionGone(const std::string& session_id) override;
  // The engine's title of the page target.
  void OnPageTitle(const std::string& title, const std::string& url) override;
  // The client closed the window after answering DoClose with true: OnBeforeClose.
  void OnOwnerClosed();
  // Lets go of the frames.
  void DropFrames();

  // The engine says the page's renderer ended: |status| is its word for how ("killed",
  // "crashed", ...), |error_code| the exit code or signal. The client's
  // OnRenderProcessTerminated, once per end.
  void OnRendererEnded(const std::string& status, int error_code) override;
  // The client's answer to the unresponsive notice |notice|: ends the renderer or waits again.
  void OnUnresponsiveAnswer(uint64_t notice, bool terminate);

 private:
  // Engine events, UI thread, while the browser is not closing (the router sees to that).
  void OnFrameNavigated(const devtools::Event& event);
  void OnLifecycleEvent(const devtools::Event& event);
  // What the hooks' reports bring: reports, and the worlds they come from.
  void OnHookEvent(const devtools::Event& event);
  // A hook's report, to the hook's taker by its binding name.
  void OnBindingCalled(const devtools::Event& event);
  ReportRoutes MakeReportRoutes();
  void OnDialogOpening(const devtools::Event& event);
  void OnDialogClosed(const devtools::Event& event);

  static bool Ended(BrowserLife life) {
    return life == BrowserLife::kClosed || life == BrowserLife::kDiscarded;
  }
  bool FromPage(const devtools::Event& event) const;
  void TellGotFocus();
  // Returns the client's DoClose answer.
  bool RunDoClose();
  void FinishClose(bool before_close);
  void WindowDestroyedFromOutside();

  BrowserServices& services_;
  const int identifier_;
  const CefRefPtr<CefClient> client_;
  const cef_runtime_style_t runtime_style_;
  const std::string start_url_;
  BrowserOwner* owner_;  // cleared once destroyed

  std::optional<devtools::Session> session_;
  std::string target_id_;
  // Made with the browser; its id is learned when the page attaches.
  const CefRefPtr<FrameImpl> main_frame_;
  std::atomic<bool> frames_dropped_{false};
  FrameEvents frame_events_;
  std::shared_ptr<HookReports> hook_reports_;
  const ReportRoutes report_routes_;
  PageLoads loads_;
  std::atomic<x11::WindowId> native_window_{0};
  std::atomic<BrowserLife> life_{BrowserLife::kWaiting};
  bool unload_dialog_open_ = false;
  bool window_focused_ = false;
  bool page_in_front_ = false;  // asked of the engine since the window last lost the focus
  int dialogs_open_ = 0;        // JavaScript dialogs of any frame
  RendererHealth renderer_health_;

  IMPLEMENT_REFCOUNTING(BrowserImpl);
};

}  // namespace cefrt

#endif  // CEF_BROWSER_PAGE_BROWSER_IMPL_H_
