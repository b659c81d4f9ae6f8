/*
 * Holds the setters of a response, its header lookup and its factory. Each setter silently does
 * nothing while the response is read-only, so a caller that must know asks IsReadOnly first.
 */
#include "cef/common/response_impl.h"

#include "cef/common/header_map.h"

namespace cefrt {

void ResponseImpl::SetError(cef_errorcode_t error) {
  if (!read_only_) error_ = error;
}

void ResponseImpl::SetStatus(int status) {
  if (!read_only_) status_ = status;
}

void ResponseImpl::SetStatusText(const CefString& statusText) {
  if (!read_only_) status_text_ = statusText;
}

void ResponseImpl::SetMimeType(const CefString& mimeType) {
  if (!read_only_) mime_type_ = mimeType;
}

void ResponseImpl::SetCharset(const CefString& charset) {
  if (!read_only_) charset_ = charset;
}

CefString ResponseImpl::GetHeaderByName(const CefString& name) {
  // Ignoring case lets "content-type" find a "Content-Type" header.
  return FirstHeaderValue(headers_, name, /*ignore_case=*/true);
}

void ResponseImpl::SetHeaderMap(const HeaderMap& headerMap) {
  if (!read_only_) headers_ = headerMap;
}

void ResponseImpl::SetURL(const CefString& url) {
  if (!read_only_) url_ = url;
}

void ResponseImpl::SetHeaderByName(const CefString& name, const CefString& value, bool overwrite) {
  // Uses the same case rule as the lookup, so that a value set under one spelling is found under
  // another.
  if (!read_only_) SetHeaderValue(headers_, name, value, overwrite, /*ignore_case=*/true);
}

}  // namespace cefrt

CefRefPtr<CefResponse> CefResponse::Create() {
  return new cefrt::ResponseImpl();
}
