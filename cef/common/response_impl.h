/*
 * Declares the response as a reference-counted value object with plain getters. The public setters
 * respect the read-only flag, while the lower-case accessors, which are not part of the overridden
 * interface, bypass it. An owner can therefore fill in the headers and still present the object as
 * read-only.
 */
#ifndef CEF_COMMON_RESPONSE_IMPL_H_
#define CEF_COMMON_RESPONSE_IMPL_H_

#include "include/cef_response.h"

namespace cefrt {

// A response as CefResponse::Create makes it: a plain value. Header names match without
// regard to letter case, as HTTP has it.
class ResponseImpl : public CefResponse {
 public:
  // Can be switched in both directions at any time; values already stored are kept.
  void set_read_only(bool read_only) { read_only_ = read_only; }
  // Gives direct access to the stored map, even while read-only. The reference is valid as long as
  // this object lives.
  HeaderMap& mutable_headers() { return headers_; }

  bool IsReadOnly() override { return read_only_; }
  cef_errorcode_t GetError() override { return error_; }
  void SetError(cef_errorcode_t error) override;
  int GetStatus() override { return status_; }
  void SetStatus(int status) override;
  CefString GetStatusText() override { return status_text_; }
  void SetStatusText(const CefString& statusText) override;
  CefString GetMimeType() override { return mime_type_; }
  void SetMimeType(const CefString& mimeType) override;
  CefString GetCharset() override { return charset_; }
  void SetCharset(const CefString& charset) override;
  CefString GetHeaderByName(const CefString& name) override;
  void SetHeaderByName(const CefString& name, const CefString& value, bool overwrite) override;
  // Replaces what the caller's map held with a copy; later edits to that copy do not reach the
  // response.
  void GetHeaderMap(HeaderMap& headerMap) override { headerMap = headers_; }
  void SetHeaderMap(const HeaderMap& headerMap) override;
  CefString GetURL() override { return url_; }
  void SetURL(const CefString& url) override;

 private:
  bool read_only_ = false;
  cef_errorcode_t error_ = ERR_NONE;
  // Stays 0 until SetStatus is called, so a new response carries no HTTP status yet.
  int status_ = 0;
  CefString status_text_;
  CefString mime_type_;
  CefString charset_;
  HeaderMap headers_;
  CefString url_;

  IMPLEMENT_REFCOUNTING(ResponseImpl);
};

}  // namespace cefrt

#endif  // CEF_COMMON_RESPONSE_IMPL_H_
