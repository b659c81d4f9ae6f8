#ifndef CEF_COMMON_REQUEST_IMPL_H_
#define CEF_COMMON_REQUEST_IMPL_H_

#include <cstdint>

#include "include/cef_request.h"

namespace cefrt {

// A request as CefRequest::Create makes it: a plain value. Header names match exactly.
// While read-only every setter does nothing, as for a request the runtime hands out.
class RequestImpl : public CefRequest {
 public:
  void set_read_only(bool read_only) { read_only_ = read_only; }
  void set_referrer_url(const CefString& url) { referrer_url_ = url; }
  void set_resource_type(cef_resource_type_t type) { resource_type_ = type; }
  void set_transition_type(cef_transition_type_t type) { transition_type_ = type; }
  void set_identifier(uint64_t identifier) { identifier_ = identifier; }
  // Filled by the runtime without counting as a change.
  void InitURL(const CefString& url, const CefString& method) {
    url_ = url;
    method_ = method;
  }
  HeaderMap& mutable_headers() { return headers_; }
  // How many times a setter changed the request; the runtime compares it around a callback.
  uint32_t changes() const { return changes_; }

  bool IsReadOnly() override { return read_only_; }
  CefString GetURL() override { return url_; }
  void SetURL(const CefString& url) override;
  CefString GetMethod() override { return method_; }
  void SetMethod(const CefString& method) override;
  CefString GetReferrerURL() override { return referrer_url_; }
  void GetHeaderMap(HeaderMap& headerMap) override { headerMap = headers_; }
  void SetHeaderMap(const HeaderMap& headerMap) override;
  CefString GetHeaderByName(const CefString& name) override;
  void SetHeaderByName(const CefString& name, const CefString& value, bool overwrite) override;
  cef_resource_type_t GetResourceType() override { return resource_type_; }
  cef_transition_type_t GetTransitionType() override { return transition_type_; }
  uint64_t GetIdentifier() override { return identifier_; }

 private:
  bool read_only_ = false;
  CefString url_;
  CefString method_ = "GET";
  CefString referrer_url_;
  HeaderMap headers_;
  cef_resource_type_t resource_type_ = RT_SUB_RESOURCE;
  cef_transition_type_t transition_type_ = TT_EXPLICIT;
  uint64_t identifier_ = 0;
  uint32_t changes_ = 0;

  IMPLEMENT_REFCOUNTING(RequestImpl);
};

}  // namespace cefrt

#endif  // CEF_COMMON_REQUEST_IMPL_H_
