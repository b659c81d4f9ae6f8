#ifndef QUINTAR_APP_SIMPLE_APP_H_
#define QUINTAR_APP_SIMPLE_APP_H_

#include "include/cef_app.h"

// The application object of the browser process: creates the client handler and the first
// browser once the context is ready.
class SimpleApp : public CefApp, public CefBrowserProcessHandler {
 public:
  SimpleApp() = default;

  // CefApp: any thread.
  CefRefPtr<CefBrowserProcessHandler> GetBrowserProcessHandler() override { return this; }

  // CefBrowserProcessHandler: UI thread.
  void OnContextInitialized() override;
  CefRefPtr<CefClient> GetDefaultClient() override;

 private:
  IMPLEMENT_REFCOUNTING(SimpleApp);
  DISALLOW_COPY_AND_ASSIGN(SimpleApp);
};

#endif  // QUINTAR_APP_SIMPLE_APP_H_
