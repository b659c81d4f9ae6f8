// The framework's request and response objects for a request the engine paused.
#ifndef CEF_BROWSER_REQUESTS_PAUSED_REQUEST_H_
#define CEF_BROWSER_REQUESTS_PAUSED_REQUEST_H_

#include <string>
#include <string_view>

#include "cef/common/request_impl.h"
#include "cef/common/response_impl.h"
#include "cef/devtools/fetch_pause.h"

namespace cefrt {

// The request as the engine will send it: url, method, headers in the engine's order (a
// multimap keeps that order within one name). Writable; the caller makes it read-only where
// the framework does.
CefRefPtr<RequestImpl> MakeRequest(const devtools::FetchPause& pause, bool main_frame);

// The server's answer: status, status text, headers in order with duplicates kept, MIME type
// and charset from Content-Type. Read-only, as the framework hands it out.
CefRefPtr<ResponseImpl> MakeResponse(const devtools::FetchPause& pause);

// The engine's resource type names, as the framework's types.
cef_resource_type_t ResourceTypeOf(std::string_view fetch_type, bool main_frame);
bool IsNavigation(std::string_view fetch_type);
// The origin that started the request: its Origin header, else the origin of its Referer;
// empty for the browser's own navigations.
std::string InitiatorOf(const devtools::HeaderList& headers);

// Whether |map| holds exactly |list| (as a multimap of it would).
bool SameHeaders(const CefRequest::HeaderMap& map, const devtools::HeaderList& list);
// The headers to send for |map|, one per name: the engine keeps one header per name, letter
// case aside, and the last of them. Where names differ only in case, an entry the handler
// wrote (one not in |reported|, the request as the engine paused it) wins over the engine's
// own; among several of those, the last in the map. The survivors keep the map's order.
devtools::HeaderList WireHeadersOf(const CefRequest::HeaderMap& map,
                                   const devtools::HeaderList& reported);

}  // namespace cefrt

#endif  // CEF_BROWSER_REQUESTS_PAUSED_REQUEST_H_
