// A client of the runtime with request handlers of its own: it prints one line per
// GetResourceRequestHandler, OnBeforeResourceLoad, OnResourceResponse and
// OnRenderProcessTerminated call, saying the thread, whether browser and frame were set, and
// the address, so that a test counts the calls instead of inferring them. Paths named in the
// environment are cancelled, answered later from another thread, or restarted once with a header of
// the handler's.
#include <stdio.h>
#include <stdlib.h>

#include <mutex>
#include <set>
#include <string>
#include <thread>

#include "include/cef_app.h"
#include "include/cef_client.h"
#include "include/cef_request_handler.h"
#include "include/cef_resource_request_handler.h"
#include "include/cef_task.h"
#include "include/views/cef_browser_view.h"
#include "include/views/cef_window.h"
#include "tests/probes/probe_support.h"

using probe::Env;
using probe::Say;

namespace {

// Matches on the end of the whole address, so the value "/a.js" fits a URL ending in "/a.js" but
// not one ending in "/a.js?v=1". An unset or empty variable matches no request, which leaves its
// behaviour switched off.
bool PathIs(CefRefPtr<CefRequest> request, const char* variable) {
  const std::string path = Env(variable);
  const std::string url = request->GetURL().ToString();
  // The size test must come before the subtraction: the sizes are unsigned, so a URL shorter than
  // the path would wrap to a huge position and compare would throw. With 20 characters of URL and
  // 5 of path, the comparison starts at index 15.
  return !path.empty() && url.size() >= path.size() &&
         url.compare(url.size() - path.size(), path.size(), path) == 0;
}

// Starts with a space so that callers can append it straight to the callback's name. Browser and
// frame may be null here; the frame is asked for IsMain only after its null test.
std::string Where(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                  CefRefPtr<CefRequest> request) {
  return std::string(" io=") + (CefCurrentlyOn(TID_IO) ? "1" : "0") +
         " browser=" + (browser ? "1" : "0") +
         " frame=" + (frame ? (frame->IsMain() ? "main" : "sub") : "none") +
         " url=" + request->GetURL().ToString();
}

class ProbeClient : public CefClient,
                    public CefLifeSpanHandler,
                    public CefRequestHandler,
                    public CefResourceRequestHandler {
 public:
  CefRefPtr<CefLifeSpanHandler> GetLifeSpanHandler() override { return this; }
  CefRefPtr<CefRequestHandler> GetRequestHandler() override { return this; }

  // Handing out this same object for each request brings the later OnBeforeResourceLoad and
  // OnResourceResponse calls here too, where they share restarted_.
  CefRefPtr<CefResourceRequestHandler> GetResourceRequestHandler(
      CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, CefRefPtr<CefRequest> request,
      bool is_navigation, bool is_download, const CefString& request_initiator,
      bool& disable_default_handling) override {
    Say("GetResourceRequestHandler" + Where(browser, frame, request) + " navigation=" +
        (is_navigation ? "1" : "0") + " initiator=" + request_initiator.ToString());
    return this;
  }

  cef_return_value_t OnBeforeResourceLoad(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                          CefRefPtr<CefRequest> request,
                                          CefRefPtr<CefCallback> callback) override {
    // The restarted value is empty on a first pass and "again" once OnResourceResponse has set the
    // header, so the output tells the two passes apart.
    Say("OnBeforeResourceLoad" + Where(browser, frame, request) +
        " restarted=" + request->GetHeaderByName("X-Probe-Restart").ToString());
    // Cancelling is tested first, so a request that fits both variables is cancelled and starts no
    // thread.
    if (PathIs(request, "PROBE_CANCEL_PATH")) return RV_CANCEL;
    if (PathIs(request, "PROBE_ASYNC_PATH")) {
      // Answered later from a thread of the client's own: only this request waits.
      request->SetHeaderByName("X-Probe-Async", "1", true);
      // The callback is captured by value, so its reference keeps it alive after this method has
      // returned. The line is printed before Continue, which puts it ahead of the output of
      // callbacks that the continued request leads to.
      std::thread([callback] {
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        Say("Continue");
        callback->Continue();
      }).detach();
      return RV_CONTINUE_ASYNC;
    }
    return RV_CONTINUE;
  }

  bool OnResourceResponse(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                          CefRefPtr<CefRequest> request, CefRefPtr<CefResponse> response) override {
    Say("OnResourceResponse" + Where(browser, frame, request) +
        " status=" + std::to_string(response->GetStatus()));
    // The URL is recorded before true asks for the restart. Without that record the restarted
    // response would match again and the request would loop: the first response finds a count of 0
    // and restarts, the second finds 1 and goes on. The key is the full URL, so two addresses with
    // the same ending get one restart each.
    if (PathIs(request, "PROBE_RESTART_PATH") && !restarted_.count(request->GetURL())) {
      restarted_.insert(request->GetURL());
      request->SetHeaderByName("X-Probe-Restart", "again", true);
      return true;
    }
    return false;
  }

  // UI thread.
  void OnRenderProcessTerminated(CefRefPtr<CefBrowser> browser, cef_termination_status_t status,
                                 int error_code, const CefString& error_string) override {
    Say(std::string("OnRenderProcessTerminated ui=") + (CefCurrentlyOn(TID_UI) ? "1" : "0") +
        " browser=" + (browser ? "1" : "0") + " status=" + std::to_string(status));
  }

  void OnAfterCreated(CefRefPtr<CefBrowser> browser) override { Say("OnAfterCreated"); }
  // Lets go of the window and ends the message loop, so that Run can go on to CefShutdown.
  void OnBeforeClose(CefRefPtr<CefBrowser> browser) override {
    window_ = nullptr;
    CefQuitMessageLoop();
  }
  void set_window(CefRefPtr<CefWindow> window) { window_ = window; }

 private:
  CefRefPtr<CefWindow> window_;
  std::set<CefString> restarted_;  // IO thread
  IMPLEMENT_REFCOUNTING(ProbeClient);
};

class ProbeApp : public CefApp, public CefBrowserProcessHandler {
 public:
  CefRefPtr<CefBrowserProcessHandler> GetBrowserProcessHandler() override { return this; }
  // The order follows the dependencies: the view needs the client, the window's delegate needs the
  // view, and the client is given the window last.
  void OnContextInitialized() override {
    CefRefPtr<ProbeClient> client(new ProbeClient);
    CefRefPtr<CefBrowserView> view = CefBrowserView::CreateBrowserView(
        client, Env("PROBE_URL"), CefBrowserSettings(), nullptr, nullptr, nullptr);
    client->set_window(CefWindow::CreateTopLevelWindow(new probe::WindowDelegate(view)));
  }

 private:
  IMPLEMENT_REFCOUNTING(ProbeApp);
};

}  // namespace

// Child processes enter here too; in them Run returns the code from CefExecuteProcess before the
// app is put to use.
int main(int argc, char* argv[]) {
  return probe::Run(argc, argv, new ProbeApp);
}
