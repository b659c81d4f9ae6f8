/*
 * Keeps the state of in-memory CEF requests, responses and dictionaries in ordinary fields, which
 * the getters return directly. The lower-case set_ methods are meant for the test and ignore
 * read_only_, while the overridden setters obey it. A test can therefore fill an object, lock it
 * with set_read_only and still adjust, say, a request's identifier. The objects are
 * reference-counted and live until the last CefRefPtr lets go.
 */
#ifndef CEF_TESTING_FAKE_VALUES_H_
#define CEF_TESTING_FAKE_VALUES_H_

#include <cstdint>
#include <map>

#include "include/cef_request.h"
#include "include/cef_response.h"
#include "include/cef_values.h"

namespace cef_testing {

// The request that CefRequest::Create returns: a plain value. Header names match exactly.
// While read-only every setter does nothing, as for a request the runtime hands out.
class FakeRequest : public CefRequest {
 public:
  // A test that needs a URL or headers on a read-only request sets them first and passes true
  // last. Passing false makes the overridden setters work again.
  void set_read_only(bool read_only) { read_only_ = read_only; }
  void set_referrer_url(const CefString& url) { referrer_url_ = url; }
  void set_resource_type(cef_resource_type_t type) { resource_type_ = type; }
  void set_transition_type(cef_transition_type_t type) { transition_type_ = type; }
  void set_identifier(uint64_t identifier) { identifier_ = identifier; }

  bool IsReadOnly() override { return read_only_; }
  CefString GetURL() override { return url_; }
  void SetURL(const CefString& url) override;
  CefString GetMethod() override { return method_; }
  void SetMethod(const CefString& method) override;
  CefString GetReferrerURL() override { return referrer_url_; }
  // The assignment replaces whatever the caller's map held. The caller gets a copy, so edits to it
  // reach the request only through SetHeaderMap.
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
  // A multimap, so one name may occur several times. SetHeaderMap keeps such duplicates and
  // GetHeaderByName returns the first of them.
  HeaderMap headers_;
  cef_resource_type_t resource_type_ = RT_SUB_RESOURCE;
  cef_transition_type_t transition_type_ = TT_EXPLICIT;
  uint64_t identifier_ = 0;

  IMPLEMENT_REFCOUNTING(FakeRequest);
};

// The response that CefResponse::Create returns: a plain value. Header names match without
// regard to letter case, as HTTP has it.
class FakeResponse : public CefResponse {
 public:
  void set_read_only(bool read_only) { read_only_ = read_only; }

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
  void GetHeaderMap(HeaderMap& headerMap) override { headerMap = headers_; }
  void SetHeaderMap(const HeaderMap& headerMap) override;
  CefString GetURL() override { return url_; }
  void SetURL(const CefString& url) override;

 private:
  bool read_only_ = false;
  cef_errorcode_t error_ = ERR_NONE;
  // A new response reports status 0, not 200, so a test for a successful load has to set the
  // status itself.
  int status_ = 0;
  CefString status_text_;
  CefString mime_type_;
  CefString charset_;
  // SetHeaderMap may leave names that differ only in letter case as separate entries. They stay
  // apart until SetHeaderByName with overwrite merges them into one.
  HeaderMap headers_;
  CefString url_;

  IMPLEMENT_REFCOUNTING(FakeResponse);
};

// The dictionary that CefDictionaryValue::Create returns.
class FakeDictionaryValue : public CefDictionaryValue {
 public:
  size_t GetSize() override { return values_.size(); }
  bool Clear() override;
  bool HasKey(const CefString& key) override { return values_.count(key) != 0; }
  bool GetKeys(KeyList& keys) override;
  // erase returns the number of entries removed, here 0 or 1, so the result tells whether the key
  // was present.
  bool Remove(const CefString& key) override { return values_.erase(key) != 0; }
  CefString GetString(const CefString& key) override;
  bool SetString(const CefString& key, const CefString& value) override;

 private:
  // Holds one value per key, so SetString on an existing key replaces it. GetKeys lists the keys
  // in the map's sorted order, not in the order they were added.
  std::map<CefString, CefString> values_;

  IMPLEMENT_REFCOUNTING(FakeDictionaryValue);
};

}  // namespace cef_testing

#endif  // CEF_TESTING_FAKE_VALUES_H_
