/*
 * Declares the reference-counted string dictionary, a thin layer over one map without a lock, so
 * threads sharing an instance must coordinate their access.
 */
#ifndef CEF_COMMON_DICTIONARY_VALUE_IMPL_H_
#define CEF_COMMON_DICTIONARY_VALUE_IMPL_H_

#include <map>

#include "include/cef_values.h"

namespace cefrt {

// A dictionary as CefDictionaryValue::Create makes it.
class DictionaryValueImpl : public CefDictionaryValue {
 public:
  size_t GetSize() override { return values_.size(); }
  bool Clear() override;
  bool HasKey(const CefString& key) override { return values_.count(key) != 0; }
  bool GetKeys(KeyList& keys) override;
  // False when the key was absent, because erase returns the number of entries removed.
  bool Remove(const CefString& key) override { return values_.erase(key) != 0; }
  CefString GetString(const CefString& key) override;
  bool SetString(const CefString& key, const CefString& value) override;

 private:
  std::map<CefString, CefString> values_;

  IMPLEMENT_REFCOUNTING(DictionaryValueImpl);
};

}  // namespace cefrt

#endif  // CEF_COMMON_DICTIONARY_VALUE_IMPL_H_
