#include "cef/browser/requests/load_error_answer.h"

#include "cef/browser/page/frame_impl.h"
#include "cef/browser/threads/thread_check.h"
#include "cef/common/net_error.h"
#include "cef/devtools/commands.h"
#include "include/cef_client.h"

namespace cefrt {

std::string LoadErrorAnswer(BrowserImpl& browser, const std::string& frame_id,
                            const std::string& error_name, const std::string& url) {
  CEFRT_REQUIRE_UI(browser.services().ui);
  CefRefPtr<FrameImpl> frame = browser.Frame(frame_id);
  CefRefPtr<CefClient> client = browser.client();
  CefRefPtr<CefLoadHandler> handler = client ? client->GetLoadHandler() : nullptr;
  if (!frame || !handler || !browser.created() || browser.closing() ||
      url == browser.services().placeholder_url) {
    return error_name;
  }
  const int loads_before = frame->load_requests();
  const int code = NetErrorCode(error_name);
  handler->OnLoadError(&browser, frame.get(), static_cast<cef_errorcode_t>(code),
                       NetErrorText(code), url);
  // The client's load is already queued behind this task, so it reaches the engine after the
  // abort. The abort is the runtime's own and is reported to nobody.
  return frame->load_requests() != loads_before ? devtools::commands::kAbortedReason : error_name;
}

}  // namespace cefrt
