// A client that counts the load and display callbacks per frame: one line on stdout per call,
// with its arguments, so that the test proves each delivery. On an error it shows a page of
// its own in the failed frame (PROBE_ERROR_PAGE), and it can load an address into the first
// sub-frame that finishes (PROBE_SUBFRAME_URL).
#include <stdio.h>
#include <stdlib.h>

#include <string>

#include "include/cef_app.h"
#include "include/cef_client.h"
#include "include/views/cef_browser_view.h"
#include "include/views/cef_window.h"
#include "tests/probes/probe_support.h"

using probe::Env;
using probe::Say;

namespace {

// Opens one browser window on PROBE_URL and writes its load and title events to stdout. main hands
// a ProbeApp to probe::Run; once the framework is up, OnContextInitialized creates the view with a
// client that is its own life-span, load and display handler. Frame lines share one format, with
// the frame's identifier and its parent's ("-" for none), so that the lines of one frame can be
// matched. Closing the browser quits the message loop, which lets Run shut the framework down and
// return 0.
std::string Describe(CefRefPtr<CefFrame> frame) {
  CefRefPtr<CefFrame> parent = frame->GetParent();
  return std::string(frame->IsMain() ? "main" : "sub") +
         " id=" + frame->GetIdentifier().ToString() +
         " parent=" + (parent ? parent->GetIdentifier().ToString() : "-") +
         " url=" + frame->GetURL().ToString();
}

class ProbeClient : public CefClient,
                    public CefLifeSpanHandler,
                    public CefLoadHandler,
                    public CefDisplayHandler {
 public:
  CefRefPtr<CefLifeSpanHandler> GetLifeSpanHandler() override { return this; }
  CefRefPtr<CefLoadHandler> GetLoadHandler() override { return this; }
  CefRefPtr<CefDisplayHandler> GetDisplayHandler() override { return this; }

  // Ends CefRunMessageLoop in probe::Run, which then goes on to CefShutdown; without it the
  // process would stay in the loop after the browser is gone.
  void OnBeforeClose(CefRefPtr<CefBrowser> browser) override { CefQuitMessageLoop(); }

  void OnLoadingStateChange(CefRefPtr<CefBrowser> browser, bool isLoading, bool canGoBack,
                            bool canGoForward) override {
    Say(std::string("OnLoadingStateChange ") + (isLoading ? "true" : "false"));
  }
  void OnLoadStart(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                   cef_transition_type_t transition_type) override {
    Say("OnLoadStart " + Describe(frame));
  }
  void OnLoadEnd(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                 int httpStatusCode) override {
    Say("OnLoadEnd " + Describe(frame) + " status=" + std::to_string(httpStatusCode));
    const std::string url = Env("PROBE_SUBFRAME_URL");
    // The flag is set before LoadURL because the new load ends in this callback too: without it
    // the frame would load the address over and over. If two sub-frames finish, the first gets the
    // address and the second stays as it is.
    if (!frame->IsMain() && !url.empty() && !subframe_loaded_) {
      subframe_loaded_ = true;
      Say("LoadURL id=" + frame->GetIdentifier().ToString());
      frame->LoadURL(url);
    }
  }
  void OnLoadError(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                   cef_errorcode_t errorCode, const CefString& errorText,
                   const CefString& failedUrl) override {
    Say("OnLoadError " + Describe(frame) + " code=" + std::to_string(errorCode) +
        " text=" + errorText.ToString() + " failed=" + failedUrl.ToString());
    const std::string page = Env("PROBE_ERROR_PAGE");
    // Loads into the frame that failed, so an error in a sub-frame leaves the main document in
    // place.
    if (!page.empty()) frame->LoadURL(page);
  }
  void OnTitleChange(CefRefPtr<CefBrowser> browser, const CefString& title) override {
    Say("OnTitleChange " + title.ToString());
  }

 private:
  // One flag for the whole client, not one per frame, and it is not reset.
  bool subframe_loaded_ = false;
  IMPLEMENT_REFCOUNTING(ProbeClient);
};

class ProbeApp : public CefApp, public CefBrowserProcessHandler {
 public:
  CefRefPtr<CefBrowserProcessHandler> GetBrowserProcessHandler() override { return this; }

  void OnContextInitialized() override {
    CefRefPtr<CefBrowserView> view = CefBrowserView::CreateBrowserView(
        new ProbeClient, Env("PROBE_URL"), CefBrowserSettings(), nullptr, nullptr, nullptr);
    CefWindow::CreateTopLevelWindow(new probe::WindowDelegate(view));
  }

 private:
  IMPLEMENT_REFCOUNTING(ProbeApp);
};

}  // namespace

int main(int argc, char* argv[]) {
  return probe::Run(argc, argv, new ProbeApp);
}
