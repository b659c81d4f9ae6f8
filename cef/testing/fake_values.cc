/*
 * Stores requests, responses and string dictionaries in memory and has the Create functions of
 * CefRequest, CefResponse and CefDictionaryValue return them, so code that calls those factories
 * gets these plain objects. The overridden setters of a request or response test read_only_ first
 * and drop the write without any sign to the caller. Both classes share the header helpers at the
 * top and differ in one flag: a request compares names exactly, a response ignores letter case.
 */
#include "cef/testing/fake_values.h"

#include <string>

namespace cef_testing {

namespace {

typedef std::multimap<CefString, CefString> HeaderMap;

// Folds A to Z only. Other letters such as É stay as they are, which is enough for HTTP header
// names because those are ASCII.
std::u16string Lower(const CefString& s) {
  std::u16string out = s.ToString16();
  for (char16_t& c : out) {
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  }
  return out;
}

bool NamesMatch(const CefString& a, const CefString& b, bool ignore_case) {
  return ignore_case ? Lower(a) == Lower(b) : a == b;
}

// Walks the map instead of calling find, since the key order depends on letter case and can't
// serve an ignore_case lookup. A missing name and an entry with an empty value both give an empty
// string.
CefString FirstValue(const HeaderMap& headers, const CefString& name, bool ignore_case) {
  for (const auto& header : headers) {
    if (NamesMatch(header.first, name, ignore_case)) return header.second;
  }
  return CefString();
}

// With |overwrite| every entry of |name| gives way to the one new value; without it an
// existing entry is kept as it is.
void SetValue(HeaderMap& headers, const CefString& name, const CefString& value, bool overwrite,
              bool ignore_case) {
  for (auto it = headers.begin(); it != headers.end();) {
    if (!NamesMatch(it->first, name, ignore_case)) {
      ++it;
      continue;
    }
    // Nothing has been erased yet: without |overwrite| the first match ends the call and the new
    // value is dropped.
    if (!overwrite) return;
    // Going on after the erase removes every duplicate. With ignore_case, setting "ACCEPT" to "c"
    // over "Accept": "a" and "accept": "b" removes both and leaves the single entry "ACCEPT": "c".
    it = headers.erase(it);
  }
  headers.emplace(name, value);
}

}  // namespace

void FakeRequest::SetURL(const CefString& url) {
  if (!read_only_) url_ = url;
}

void FakeRequest::SetMethod(const CefString& method) {
  if (!read_only_) method_ = method;
}

void FakeRequest::SetHeaderMap(const HeaderMap& headerMap) {
  if (!read_only_) headers_ = headerMap;
}

CefString FakeRequest::GetHeaderByName(const CefString& name) {
  return FirstValue(headers_, name, /*ignore_case=*/false);
}

void FakeRequest::SetHeaderByName(const CefString& name, const CefString& value,
                                  bool overwrite) {
  if (!read_only_) SetValue(headers_, name, value, overwrite, /*ignore_case=*/false);
}

void FakeResponse::SetError(cef_errorcode_t error) {
  if (!read_only_) error_ = error;
}

void FakeResponse::SetStatus(int status) {
  if (!read_only_) status_ = status;
}

void FakeResponse::SetStatusText(const CefString& statusText) {
  if (!read_only_) status_text_ = statusText;
}

void FakeResponse::SetMimeType(const CefString& mimeType) {
  if (!read_only_) mime_type_ = mimeType;
}

void FakeResponse::SetCharset(const CefString& charset) {
  if (!read_only_) charset_ = charset;
}

CefString FakeResponse::GetHeaderByName(const CefString& name) {
  return FirstValue(headers_, name, /*ignore_case=*/true);
}

void FakeResponse::SetHeaderByName(const CefString& name, const CefString& value,
                                   bool overwrite) {
  if (!read_only_) SetValue(headers_, name, value, overwrite, /*ignore_case=*/true);
}

void FakeResponse::SetHeaderMap(const HeaderMap& headerMap) {
  if (!read_only_) headers_ = headerMap;
}

void FakeResponse::SetURL(const CefString& url) {
  if (!read_only_) url_ = url;
}

bool FakeDictionaryValue::Clear() {
  values_.clear();
  return true;
}

bool FakeDictionaryValue::GetKeys(KeyList& keys) {
  keys.clear();
  for (const auto& entry : values_) keys.push_back(entry.first);
  return true;
}

CefString FakeDictionaryValue::GetString(const CefString& key) {
  auto it = values_.find(key);
  // A lookup with operator[] would insert an empty entry for a missing key and so change GetSize
  // and HasKey.
  return it == values_.end() ? CefString() : it->second;
}

bool FakeDictionaryValue::SetString(const CefString& key, const CefString& value) {
  values_[key] = value;
  return true;
}

}  // namespace cef_testing

// The returned CefRefPtr takes the first reference to the new object, so nobody has to delete it.
CefRefPtr<CefRequest> CefRequest::Create() { return new cef_testing::FakeRequest(); }

CefRefPtr<CefResponse> CefResponse::Create() { return new cef_testing::FakeResponse(); }

CefRefPtr<CefDictionaryValue> CefDictionaryValue::Create() {
  return new cef_testing::FakeDictionaryValue();
}
