#include "cef/common/request_impl.h"

#include "cef/common/header_map.h"

namespace cefrt {

void RequestImpl::SetURL(const CefString& url) {
  if (!read_only_) url_ = url;
}

void RequestImpl::SetMethod(const CefString& method) {
  if (!read_only_) method_ = method;
}

void RequestImpl::SetHeaderMap(const HeaderMap& headerMap) {
  if (!read_only_) headers_ = headerMap;
}

CefString RequestImpl::GetHeaderByName(const CefString& name) {
  return FirstHeaderValue(headers_, name, /*ignore_case=*/false);
}

void RequestImpl::SetHeaderByName(const CefString& name, const CefString& value, bool overwrite) {
  if (!read_only_) SetHeaderValue(headers_, name, value, overwrite, /*ignore_case=*/false);
}

}  // namespace cefrt

CefRefPtr<CefRequest> CefRequest::Create() {
  return new cefrt::RequestImpl();
}
