// SimpleHandler: the browser list and the quit rule, titles and the error page, capture
// blanking, key shielding and focus, the "Content-Id" relay, and the page's recovery from
// renderer faults and failed loads. The native window calls are in the platform source.

#include "handler/simple_handler.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "include/base/cef_logging.h"
#include "include/cef_app.h"
#include "include/cef_parser.h"
#include "include/views/cef_browser_view.h"
#include "include/views/cef_window.h"
#include "include/wrapper/cef_helpers.h"

namespace {

SimpleHandler* g_instance = nullptr;

// The response header whose last value is added to every later request, in this exact case.
constexpr char kContentIdHeader[] = "Content-Id";
// The one line the shell ever writes to standard output.
constexpr char kFocusLine[] = "FOCUS GOTTEN\n";

// A key-down any rule matches is swallowed; each looks only at the fields it names.
struct KeyRule {
  const char* what;
  bool (*matches)(const CefKeyEvent&);
};

bool HasAll(const CefKeyEvent& event, uint32_t flags) {
  return (event.modifiers & flags) == flags;
}

const KeyRule kSwallowedKeys[] = {
    {"F12", [](const CefKeyEvent& e) { return e.windows_key_code == 0x7B; }},
    {"F1", [](const CefKeyEvent& e) { return e.windows_key_code == 0x70; }},
    {"F7", [](const CefKeyEvent& e) { return e.windows_key_code == 0x76; }},
    {"X11 keysyms of F12, F1, F7",
     [](const CefKeyEvent& e) {
       return e.native_key_code == 0xFFC9 || e.native_key_code == 0xFFBE ||
              e.native_key_code == 0xFFC4;
     }},
    {"raw platform codes 123, 122, 118 of a key that types no character",
     [](const CefKeyEvent& e) {  // on Linux these codes are also the keysyms of {, z and v
       return e.character == 0 &&
              (e.native_key_code == 0x7B || e.native_key_code == 0x7A || e.native_key_code == 0x76);
     }},
    {"any key with Control",
     [](const CefKeyEvent& e) { return HasAll(e, EVENTFLAG_CONTROL_DOWN); }},
    {"Shift+S",
     [](const CefKeyEvent& e) {
       return HasAll(e, EVENTFLAG_SHIFT_DOWN) && e.windows_key_code == 0x53;
     }},
    {"Print Screen", [](const CefKeyEvent& e) { return e.windows_key_code == 0x2C; }},
    {"X11 keysyms of Print, Insert",
     [](const CefKeyEvent& e) {
       return e.native_key_code == 0xFF61 || e.native_key_code == 0xFF63;
     }},
    {"Command+Shift+3, Command+Shift+4",
     [](const CefKeyEvent& e) {
       return HasAll(e, EVENTFLAG_COMMAND_DOWN | EVENTFLAG_SHIFT_DOWN) &&
              (e.character == u'3' || e.character == u'4');
     }},
};

bool IsKeyDown(const CefKeyEvent& event) {
  return event.type == KEYEVENT_RAWKEYDOWN || event.type == KEYEVENT_KEYDOWN;
}

}  // namespace

SimpleHandler::SimpleHandler(bool is_alloy_style) : is_alloy_style_(is_alloy_style) {
  g_instance = this;
}

SimpleHandler::~SimpleHandler() {
  g_instance = nullptr;
}

// static
SimpleHandler* SimpleHandler::Instance() {
  return g_instance;
}

void SimpleHandler::OnAfterCreated(CefRefPtr<CefBrowser> browser) {
  CEF_REQUIRE_UI_THREAD();

  // clang-format off
  CHECK_EQ(is_alloy_style_ ? CEF_RUNTIME_STYLE_ALLOY : CEF_RUNTIME_STYLE_CHROME, browser->GetHost()->GetRuntimeStyle());  // NOLINT: every browser runs in the handler's style; one line, as compilers differ in the line a macro reports
  // clang-format on

  open_browsers_.push_back(browser);

  // A browser whose host has no native window yet has nothing to mark, but still takes focus.
  const CefWindowHandle handle = browser->GetHost()->GetWindowHandle();
  if (handle != kNullWindowHandle) {
    BlankCaptures(handle);
  }
  browser->GetHost()->SetFocus(true);
}

bool SimpleHandler::DoClose(CefRefPtr<CefBrowser> browser) {
  CEF_REQUIRE_UI_THREAD();
  // Let the standard close go ahead.
  return false;
}

void SimpleHandler::OnBeforeClose(CefRefPtr<CefBrowser> browser) {
  CEF_REQUIRE_UI_THREAD();

  for (auto it = open_browsers_.begin(); it != open_browsers_.end(); ++it) {
    if ((*it)->IsSame(browser)) {
      open_browsers_.erase(it);
      break;
    }
  }

  if (open_browsers_.empty()) {
    recovery_.OnBrowserClosed();
    load_retry_.Stop();
    // The last browser has closed: end the message loop, and with it the process.
    CefQuitMessageLoop();
  }
}

bool SimpleHandler::OnBeforePopup(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                  const CefString& target_url, const CefString& target_frame_name,
                                  cef_window_open_disposition_t target_disposition,
                                  bool user_gesture, const CefPopupFeatures& popupFeatures,
                                  CefWindowInfo& windowInfo, CefRefPtr<CefClient>& client,
                                  CefBrowserSettings& settings,
                                  CefRefPtr<CefDictionaryValue>& extra_info,
                                  bool* no_javascript_access) {
  CEF_REQUIRE_UI_THREAD();
  // No second window ever opens: the asking browser shows the address itself.
  browser->GetMainFrame()->LoadURL(target_url);
  return true;
}

void SimpleHandler::OnTitleChange(CefRefPtr<CefBrowser> browser, const CefString& title) {
  CEF_REQUIRE_UI_THREAD();

  if (CefRefPtr<CefBrowserView> browser_view = CefBrowserView::GetForBrowser(browser)) {
    if (CefRefPtr<CefWindow> window = browser_view->GetWindow()) {
      window->SetTitle(title);
    }
  } else if (is_alloy_style_) {
    SetNativeWindowTitle(browser, title);
  }
}

void SimpleHandler::OnLoadEnd(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                              int httpStatusCode) {
  CEF_REQUIRE_UI_THREAD();
  // Whichever frame finished, the keyboard goes back to the browser.
  browser->GetHost()->SetFocus(true);
  if (frame->IsMain()) load_retry_.OnMainFrameLoaded(frame->GetURL().ToString());
}

namespace {

// The failed address and the error text come from outside the shell: escaped, they stay text
// and can never add markup to the page.
std::string EscapeHtml(const std::string& text) {
  std::string escaped;
  escaped.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '&':
        escaped += "&amp;";
        break;
      case '<':
        escaped += "&lt;";
        break;
      case '>':
        escaped += "&gt;";
        break;
      case '"':
        escaped += "&quot;";
        break;
      case '\'':
        escaped += "&#39;";
        break;
      default:
        escaped += c;
    }
  }
  return escaped;
}

std::string ErrorPage(const CefString& failed_url, const CefString& error_text, int error_code) {
  return "<html><body bgcolor=\"white\"><h2>Failed to load URL " +
         EscapeHtml(failed_url.ToString()) + " with error " + EscapeHtml(error_text.ToString()) +
         " (" + std::to_string(error_code) + ").</h2></body></html>";
}

}  // namespace

std::string MakeDataUri(const std::string& data, const std::string& mime_type) {
  return "data:" + mime_type + ";base64," +
         CefURIEncode(CefBase64Encode(data.data(), data.size()), false).ToString();
}

void SimpleHandler::OnLoadError(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                cef_errorcode_t errorCode, const CefString& errorText,
                                const CefString& failedUrl) {
  CEF_REQUIRE_UI_THREAD();

  // In Chrome style the engine shows its own error page.
  if (!is_alloy_style_) return;
  // A load that was stopped, or that gave way to another, is no error to show.
  if (errorCode == ERR_ABORTED) return;

  frame->LoadURL(MakeDataUri(ErrorPage(failedUrl, errorText, errorCode), "text/html"));
  // A sub-frame's error page stays; the page's own address is tried again until it loads.
  if (frame->IsMain()) {
    load_retry_.OnMainFrameFailed(browser, failedUrl.ToString(),
                                  errorText.ToString() + " " + std::to_string(errorCode));
  }
}

void SimpleHandler::OnRenderProcessTerminated(CefRefPtr<CefBrowser> browser,
                                              cef_termination_status_t status, int error_code,
                                              const CefString& error_string) {
  CEF_REQUIRE_UI_THREAD();
  // The start page comes back in place of whatever was being tried.
  load_retry_.Stop();
  recovery_.OnRendererEnded(browser, error_string.ToString());
}

bool SimpleHandler::OnRenderProcessUnresponsive(
    CefRefPtr<CefBrowser> browser, CefRefPtr<CefUnresponsiveProcessCallback> callback) {
  CEF_REQUIRE_UI_THREAD();
  recovery_.OnUnresponsive(callback);
  return true;
}

void SimpleHandler::OnRenderProcessResponsive(CefRefPtr<CefBrowser> browser) {
  CEF_REQUIRE_UI_THREAD();
  recovery_.OnResponsive();
}

CefRefPtr<CefResourceRequestHandler> SimpleHandler::GetResourceRequestHandler(
    CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, CefRefPtr<CefRequest> request,
    bool is_navigation, bool is_download, const CefString& request_initiator,
    bool& disable_default_handling) {
  CEF_REQUIRE_IO_THREAD();
  return this;
}

cef_return_value_t SimpleHandler::OnBeforeResourceLoad(CefRefPtr<CefBrowser> browser,
                                                       CefRefPtr<CefFrame> frame,
                                                       CefRefPtr<CefRequest> request,
                                                       CefRefPtr<CefCallback> callback) {
  CEF_REQUIRE_IO_THREAD();
  if (content_id_.empty()) return RV_CONTINUE;

  // Added after whatever the request carries, a "Content-Id" of its own included.
  CefRequest::HeaderMap headers;
  request->GetHeaderMap(headers);
  headers.insert(std::make_pair(CefString(kContentIdHeader), CefString(content_id_)));
  request->SetHeaderMap(headers);
  return RV_CONTINUE;
}

bool SimpleHandler::OnResourceResponse(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                       CefRefPtr<CefRequest> request,
                                       CefRefPtr<CefResponse> response) {
  CEF_REQUIRE_IO_THREAD();

  CefResponse::HeaderMap headers;
  response->GetHeaderMap(headers);
  // The first of equal names is the first the server sent; an empty value clears the relay.
  const CefString name(kContentIdHeader);
  const auto first = headers.lower_bound(name);
  if (first != headers.end() && first->first == name) {
    content_id_ = first->second.ToString();
  }
  return false;
}

void SimpleHandler::OnBeforeContextMenu(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                        CefRefPtr<CefContextMenuParams> params,
                                        CefRefPtr<CefMenuModel> model) {
  CEF_REQUIRE_UI_THREAD();
  // An empty model shows no menu at all.
  model->Clear();
}

bool SimpleHandler::OnPreKeyEvent(CefRefPtr<CefBrowser> browser, const CefKeyEvent& event,
                                  CefEventHandle os_event, bool* is_keyboard_shortcut) {
  CEF_REQUIRE_UI_THREAD();
  // Key-ups and characters pass; |is_keyboard_shortcut| is left as the runtime set it.
  if (!IsKeyDown(event)) return false;
  return std::any_of(std::begin(kSwallowedKeys), std::end(kSwallowedKeys),
                     [&event](const KeyRule& rule) { return rule.matches(event); });
}

bool SimpleHandler::OnKeyEvent(CefRefPtr<CefBrowser> browser, const CefKeyEvent& event,
                               CefEventHandle os_event) {
  CEF_REQUIRE_UI_THREAD();
  // Whatever the page left unhandled, the engine gets no key for shortcuts of its own.
  return true;
}

void SimpleHandler::OnGotFocus(CefRefPtr<CefBrowser> browser) {
  CEF_REQUIRE_UI_THREAD();
  // Flushed at once, so that a reader of the pipe sees each line as it happens.
  std::fputs(kFocusLine, stdout);
  std::fflush(stdout);
}
