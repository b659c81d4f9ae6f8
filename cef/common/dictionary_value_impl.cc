/*
 * Keeps string pairs in a sorted map, so keys are listed in order and setting an existing key
 * replaces its value.
 */
#include "cef/common/dictionary_value_impl.h"

#include "cef/common/header_map.h"

namespace cefrt {

bool DictionaryValueImpl::Clear() {
  values_.clear();
  return true;
}

bool DictionaryValueImpl::GetKeys(KeyList& keys) {
  keys.clear();
  for (const auto& entry : values_) keys.push_back(entry.first);
  return true;
}

CefString DictionaryValueImpl::GetString(const CefString& key) {
  auto it = values_.find(key);
  // A missing key reads the same as an empty value; HasKey tells them apart.
  return it == values_.end() ? CefString() : it->second;
}

bool DictionaryValueImpl::SetString(const CefString& key, const CefString& value) {
  values_[key] = value;
  return true;
}

}  // namespace cefrt

CefRefPtr<CefDictionaryValue> CefDictionaryValue::Create() {
  return new cefrt::DictionaryValueImpl();
}
