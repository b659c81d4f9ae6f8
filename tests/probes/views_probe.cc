// A client of the runtime other than the shell, with its own show state, size and close path,
// so that the runtime's windows are checked beyond what the shell asks of them. It prints each
// callback it gets on stdout, one line each.
#include <stdio.h>
#include <stdlib.h>

#include <string>

#include "include/cef_app.h"
#include "include/cef_client.h"
#include "include/cef_task.h"
#include "include/views/cef_browser_view.h"
#include "include/views/cef_window.h"
#include "tests/probes/probe_support.h"

using probe::Env;
using probe::Say;

namespace {

// Read from the environment at each call, so the window's initial state and the decision to show
// it rest on the same value. The match is exact: an unset variable, an empty one or "Hidden" with
// a capital all give the normal state.
cef_show_state_t ShowState() {
  const std::string state = Env("PROBE_SHOW_STATE", "normal");
  if (state == "hidden") return CEF_SHOW_STATE_HIDDEN;
  if (state == "maximized") return CEF_SHOW_STATE_MAXIMIZED;
  if (state == "minimized") return CEF_SHOW_STATE_MINIMIZED;
  return CEF_SHOW_STATE_NORMAL;
}

// Holds its own reference to the window, so the window object outlives the delay even if the
// client has dropped its reference by then.
class CloseTask : public CefTask {
 public:
  explicit CloseTask(CefRefPtr<CefWindow> window) : window_(window) {}
  void Execute() override {
    Say("Close");
    window_->Close();
  }

 private:
  CefRefPtr<CefWindow> window_;
  IMPLEMENT_REFCOUNTING(CloseTask);
};

// Its line proves that the task really ran, whereas the result of CefPostTask says just whether
// the task was accepted.
class NoteTask : public CefTask {
 public:
  void Execute() override { Say("IO task ran"); }

 private:
  IMPLEMENT_REFCOUNTING(NoteTask);
};

// With PROBE_KEYS=pass: a keyboard handler that lets every key through to the page and takes
// every key the page leaves, and a focus handler; each call is one line.
class ProbeKeys : public CefKeyboardHandler, public CefFocusHandler {
 public:
  bool OnPreKeyEvent(CefRefPtr<CefBrowser> browser, const CefKeyEvent& event,
                     CefEventHandle os_event, bool* is_keyboard_shortcut) override {
    // The shortcut flag is read through its pointer and left unchanged; it prints as 0 or 1.
    Say("OnPreKeyEvent type=" + std::to_string(event.type) +
        " code=" + std::to_string(event.windows_key_code) + " native=" +
        std::to_string(event.native_key_code) + " modifiers=" + std::to_string(event.modifiers) +
        " shortcut=" + std::to_string(*is_keyboard_shortcut));
    return false;
  }
  bool OnKeyEvent(CefRefPtr<CefBrowser> browser, const CefKeyEvent& event,
                  CefEventHandle os_event) override {
    Say("OnKeyEvent code=" + std::to_string(event.windows_key_code) +
        " native=" + std::to_string(event.native_key_code));
    return true;
  }
  void OnGotFocus(CefRefPtr<CefBrowser> browser) override { Say("OnGotFocus"); }

 private:
  IMPLEMENT_REFCOUNTING(ProbeKeys);
};

class ProbeClient : public CefClient, public CefLifeSpanHandler, public CefContextMenuHandler {
 public:
  // Runs when the last reference to the client goes, so whatever still holds one decides how late
  // in the shutdown the post is tried.
  ~ProbeClient() override {
    // A client object released at shutdown may still post to the IO thread.
    if (!Env("PROBE_POST_IO_ON_RELEASE").empty()) {
      // The task is posted while the text is being built, before Say prints it. "IO task ran" can
      // therefore appear ahead of "taken".
      Say(std::string("post to IO on release: ") +
          (CefPostTask(TID_IO, new NoteTask) ? "taken" : "refused"));
    }
  }

  CefRefPtr<CefLifeSpanHandler> GetLifeSpanHandler() override { return this; }
  CefRefPtr<CefContextMenuHandler> GetContextMenuHandler() override { return this; }
  // Null unless PROBE_KEYS is "pass", which leaves keys and focus to the framework's default
  // handling. The focus getter returns the same object.
  CefRefPtr<CefKeyboardHandler> GetKeyboardHandler() override { return keys_; }
  CefRefPtr<CefFocusHandler> GetFocusHandler() override { return keys_; }

  // Counted by the test, one line per call; the model is left empty so that nothing is
  // reported as unshown.
  void OnBeforeContextMenu(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                           CefRefPtr<CefContextMenuParams> params,
                           CefRefPtr<CefMenuModel> model) override {
    Say("OnBeforeContextMenu frame=" + params->GetFrameUrl().ToString());
    model->Clear();
  }

  // Counted by the test with its arguments; cancelled without loading anything.
  bool OnBeforePopup(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                     const CefString& target_url, const CefString& target_frame_name,
                     cef_window_open_disposition_t target_disposition, bool user_gesture,
                     const CefPopupFeatures& features, CefWindowInfo& window_info,
                     CefRefPtr<CefClient>& client, CefBrowserSettings& settings,
                     CefRefPtr<CefDictionaryValue>& extra_info,
                     bool* no_javascript_access) override {
    // A width is printed only when the features say one was given, and "-" stands for none. A null
    // frame counts as "other", as a subframe does.
    Say("OnBeforePopup url=" + target_url.ToString() + " name=" + target_frame_name.ToString() +
        " disposition=" + std::to_string(target_disposition) +
        " gesture=" + (user_gesture ? "1" : "0") + " popup=" + std::to_string(features.is_popup) +
        " width=" + (features.has_width ? std::to_string(features.width) : "-") +
        " frame=" + (frame && frame->IsMain() ? "main" : "other"));
    return true;
  }

  void OnAfterCreated(CefRefPtr<CefBrowser> browser) override {
    Say(std::string("OnAfterCreated window=") +
        (browser->GetHost()->GetWindowHandle() ? "set" : "none") +
        " style=" + std::to_string(browser->GetHost()->GetRuntimeStyle()));
    // An unset or empty variable means no timed close, and so does a window not yet handed over by
    // set_window. A value of "500" posts the close for 500 ms later; text without a leading number
    // becomes 0 through atoi.
    const std::string close_ms = Env("PROBE_CLOSE_MS");
    if (!close_ms.empty() && window_) {
      CefPostDelayedTask(TID_UI, new CloseTask(window_), atoi(close_ms.c_str()));
    }
  }
  // False lets the runtime carry on with its own close, which leads to OnBeforeClose.
  bool DoClose(CefRefPtr<CefBrowser> browser) override {
    Say("DoClose");
    return false;
  }
  // The reference is dropped before the loop is told to quit, so the client no longer holds the
  // window when Run reaches CefShutdown.
  void OnBeforeClose(CefRefPtr<CefBrowser> browser) override {
    Say("OnBeforeClose");
    window_ = nullptr;
    CefQuitMessageLoop();
  }

  // Called after CreateTopLevelWindow has returned, so callbacks raised during the window's
  // creation still find window_ null.
  void set_window(CefRefPtr<CefWindow> window) { window_ = window; }

 private:
  CefRefPtr<CefWindow> window_;
  // Decided once, when the client is constructed; a later change of the variable has no effect on
  // it.
  CefRefPtr<ProbeKeys> keys_ = Env("PROBE_KEYS") == "pass" ? new ProbeKeys : nullptr;
  IMPLEMENT_REFCOUNTING(ProbeClient);
};

class ProbeWindowDelegate : public CefWindowDelegate {
 public:
  explicit ProbeWindowDelegate(CefRefPtr<CefBrowserView> view) : view_(view) {}

  CefSize GetPreferredSize(CefRefPtr<CefView> view) override { return CefSize(640, 480); }
  cef_show_state_t GetInitialShowState(CefRefPtr<CefWindow> window) override { return ShowState(); }
  void OnWindowCreated(CefRefPtr<CefWindow> window) override {
    Say("OnWindowCreated");
    window->AddChildView(view_);
    // Show would reveal a window that was asked to start hidden, so that state skips it.
    if (ShowState() != CEF_SHOW_STATE_HIDDEN) window->Show();
    // Any non-empty value turns this on, "0" included. The view is added beforehand, so CanClose
    // has a browser view to ask when the close comes this early.
    if (!Env("PROBE_CLOSE_AT_ONCE").empty()) {
      Say("Close");
      window->Close();
    }
  }
  // Without a view or a browser there is nothing to wait for and the close is allowed. Otherwise
  // TryCloseBrowser starts the browser's own close and returns false until that may proceed, so
  // one close can print "CanClose false" and later "CanClose true".
  bool CanClose(CefRefPtr<CefWindow> window) override {
    CefRefPtr<CefBrowser> browser = view_ ? view_->GetBrowser() : nullptr;
    const bool can = !browser || browser->GetHost()->TryCloseBrowser();
    Say(std::string("CanClose ") + (can ? "true" : "false"));
    return can;
  }
  void OnWindowClosing(CefRefPtr<CefWindow> window) override { Say("OnWindowClosing"); }
  // Dropping the view releases the delegate's hold on it, and a CanClose after this would find no
  // browser.
  void OnWindowDestroyed(CefRefPtr<CefWindow> window) override {
    Say("OnWindowDestroyed");
    view_ = nullptr;
  }

 private:
  CefRefPtr<CefBrowserView> view_;
  IMPLEMENT_REFCOUNTING(ProbeWindowDelegate);
};

class ProbeViewDelegate : public CefBrowserViewDelegate {
 public:
  // Asks for this style explicitly instead of the runtime's default; OnAfterCreated prints the
  // style the browser really got.
  cef_runtime_style_t GetBrowserRuntimeStyle() override { return CEF_RUNTIME_STYLE_ALLOY; }

 private:
  IMPLEMENT_REFCOUNTING(ProbeViewDelegate);
};

class ProbeApp : public CefApp, public CefBrowserProcessHandler {
 public:
  CefRefPtr<CefBrowserProcessHandler> GetBrowserProcessHandler() override { return this; }

  void OnContextInitialized() override {
    CefRefPtr<ProbeClient> client(new ProbeClient);
    CefRefPtr<CefBrowserView> view = CefBrowserView::CreateBrowserView(
        client, Env("PROBE_URL"), CefBrowserSettings(), nullptr, nullptr, new ProbeViewDelegate);
    client->set_window(CefWindow::CreateTopLevelWindow(new ProbeWindowDelegate(view)));
  }

 private:
  IMPLEMENT_REFCOUNTING(ProbeApp);
};

}  // namespace

// The flag stays false in child processes and when CefInitialize fails, so "exit" is printed only
// by the browser process, after its loop has ended and CefShutdown has returned.
int main(int argc, char* argv[]) {
  bool ran = false;
  const int code = probe::Run(argc, argv, new ProbeApp, &ran);
  if (ran) Say("exit");
  return code;
}
