#ifndef QUINTAR_HANDLER_SIMPLE_HANDLER_H_
#define QUINTAR_HANDLER_SIMPLE_HANDLER_H_

#include <list>
#include <memory>
#include <string>

#include "handler/load_retry.h"
#include "handler/page_recovery.h"
#include "include/cef_client.h"

// The one client of the browser process: receives every browser event. Created once, on the
// UI thread, before any browser.
class SimpleHandler : public CefClient,
                      public CefDisplayHandler,
                      public CefLifeSpanHandler,
                      public CefLoadHandler,
                      public CefRequestHandler,
                      public CefResourceRequestHandler,
                      public CefContextMenuHandler,
                      public CefKeyboardHandler,
                      public CefFocusHandler {
 public:
  explicit SimpleHandler(bool is_alloy_style);
  ~SimpleHandler() override;

  // The registered instance, or null when there is none.
  static SimpleHandler* Instance();

  // CefClient: any thread.
  CefRefPtr<CefContextMenuHandler> GetContextMenuHandler() override { return this; }
  CefRefPtr<CefDisplayHandler> GetDisplayHandler() override { return this; }
  CefRefPtr<CefFocusHandler> GetFocusHandler() override { return this; }
  CefRefPtr<CefKeyboardHandler> GetKeyboardHandler() override { return this; }
  CefRefPtr<CefLifeSpanHandler> GetLifeSpanHandler() override { return this; }
  CefRefPtr<CefLoadHandler> GetLoadHandler() override { return this; }
  CefRefPtr<CefRequestHandler> GetRequestHandler() override { return this; }

  // CefDisplayHandler: UI thread.
  void OnTitleChange(CefRefPtr<CefBrowser> browser, const CefString& title) override;

  // CefLifeSpanHandler: UI thread.
  bool OnBeforePopup(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                     const CefString& target_url, const CefString& target_frame_name,
                     cef_window_open_disposition_t target_disposition, bool user_gesture,
                     const CefPopupFeatures& popupFeatures, CefWindowInfo& windowInfo,
                     CefRefPtr<CefClient>& client, CefBrowserSettings& settings,
                     CefRefPtr<CefDictionaryValue>& extra_info,
                     bool* no_javascript_access) override;
  void OnAfterCreated(CefRefPtr<CefBrowser> browser) override;
  bool DoClose(CefRefPtr<CefBrowser> browser) override;
  void OnBeforeClose(CefRefPtr<CefBrowser> browser) override;

  // CefLoadHandler: UI thread.
  void OnLoadEnd(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                 int httpStatusCode) override;
  void OnLoadError(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                   cef_errorcode_t errorCode, const CefString& errorText,
                   const CefString& failedUrl) override;

  // CefRequestHandler: IO thread.
  CefRefPtr<CefResourceRequestHandler> GetResourceRequestHandler(
      CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, CefRefPtr<CefRequest> request,
      bool is_navigation, bool is_download, const CefString& request_initiator,
      bool& disable_default_handling) override;

  // CefRequestHandler: UI thread. The page comes back by itself after its renderer ends or
  // hangs.
  void OnRenderProcessTerminated(CefRefPtr<CefBrowser> browser, cef_termination_status_t status,
                                 int error_code, const CefString& error_string) override;
  bool OnRenderProcessUnresponsive(CefRefPtr<CefBrowser> browser,
                                   CefRefPtr<CefUnresponsiveProcessCallback> callback) override;
  void OnRenderProcessResponsive(CefRefPtr<CefBrowser> browser) override;

  // CefResourceRequestHandler: IO thread.
  cef_return_value_t OnBeforeResourceLoad(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                          CefRefPtr<CefRequest> request,
                                          CefRefPtr<CefCallback> callback) override;
  bool OnResourceResponse(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                          CefRefPtr<CefRequest> request, CefRefPtr<CefResponse> response) override;

  // CefContextMenuHandler: UI thread.
  void OnBeforeContextMenu(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                           CefRefPtr<CefContextMenuParams> params,
                           CefRefPtr<CefMenuModel> model) override;

  // CefKeyboardHandler: UI thread.
  bool OnPreKeyEvent(CefRefPtr<CefBrowser> browser, const CefKeyEvent& event,
                     CefEventHandle os_event, bool* is_keyboard_shortcut) override;
  bool OnKeyEvent(CefRefPtr<CefBrowser> browser, const CefKeyEvent& event,
                  CefEventHandle os_event) override;

  // CefFocusHandler: UI thread.
  void OnGotFocus(CefRefPtr<CefBrowser> browser) override;

 private:
  typedef std::list<CefRefPtr<CefBrowser>> BrowserList;

  // What the platform source keeps between calls: on Windows the user32 functions, loaded on
  // first use; on Linux the X connection, opened on first use. Made and used on the UI thread.
  struct NativeCalls;
  static void DeleteNativeCalls(NativeCalls* calls);
  typedef std::unique_ptr<NativeCalls, void (*)(NativeCalls*)> NativeCallsPtr;

  // Platform parts (simple_handler_win.cc, simple_handler_linux.cc). UI thread.
  // Sets the caption of the browser's native window; nothing without a window handle.
  void SetNativeWindowTitle(CefRefPtr<CefBrowser> browser, const CefString& title);
  // Marks |handle| to show on the monitor only, so that screen captures show it blank.
  void BlankCaptures(CefWindowHandle handle);

  const bool is_alloy_style_;
  BrowserList open_browsers_;                                 // UI thread only
  std::string content_id_;                                    // IO thread only
  NativeCallsPtr native_calls_{nullptr, &DeleteNativeCalls};  // UI thread only
  PageRecovery recovery_;                                     // UI thread only
  LoadRetry load_retry_;                                      // UI thread only

  IMPLEMENT_REFCOUNTING(SimpleHandler);
  DISALLOW_COPY_AND_ASSIGN(SimpleHandler);
};

// "data:" + |mime_type| + ";base64," + the URI-encoded base64 form of every byte of |data|.
std::string MakeDataUri(const std::string& data, const std::string& mime_type);

#endif  // QUINTAR_HANDLER_SIMPLE_HANDLER_H_
