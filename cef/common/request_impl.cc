/*
 * Holds the setters of a request and its factory. Each setter returns early on a read-only request
 * and otherwise stores the value and raises the change count.
 */
#include "cef/common/request_impl.h"

#include "cef/common/header_map.h"

namespace cefrt {

void RequestImpl::SetURL(const CefString& url) {
  if (read_only_) return;
  url_ = url;
  ++changes_;
}

void RequestImpl::SetMethod(const CefString& method) {
  if (read_only_) return;
  method_ = method;
  ++changes_;
}

void RequestImpl::SetHeaderMap(const HeaderMap& headerMap) {
  if (read_only_) return;
  headers_ = headerMap;
  ++changes_;
}

CefString RequestImpl::GetHeaderByName(const CefString& name) {
  return FirstHeaderValue(headers_, name, /*ignore_case=*/false);
}

void RequestImpl::SetHeaderByName(const CefString& name, const CefString& value, bool overwrite) {
  if (read_only_) return;
  SetHeaderValue(headers_, name, value, overwrite, /*ignore_case=*/false);
  // Counts the call, not the outcome: it goes up even if the headers end up the same.
  ++changes_;
}

}  // namespace cefrt

CefRefPtr<CefRequest> CefRequest::Create() {
  return new cefrt::RequestImpl();
}
