/*
 * Declares an abstract string-to-string map for handing extra data to a new browser. Callers
 * obtain one from the static factory and fill it through the interface; copying its counted
 * pointer shares the same mutable object, not its entries.
 */
#ifndef CEF_INCLUDE_CEF_VALUES_H_
#define CEF_INCLUDE_CEF_VALUES_H_

#include <vector>

#include "include/cef_base.h"

// A string-keyed dictionary of string values, passed as a browser's extra information.
class CefDictionaryValue : public virtual CefBaseRefCounted {
 public:
  typedef std::vector<CefString> KeyList;

  static CefRefPtr<CefDictionaryValue> Create();

  virtual size_t GetSize() = 0;
  virtual bool Clear() = 0;
  virtual bool HasKey(const CefString& key) = 0;
  virtual bool GetKeys(KeyList& keys) = 0;
  virtual bool Remove(const CefString& key) = 0;
  virtual CefString GetString(const CefString& key) = 0;
  virtual bool SetString(const CefString& key, const CefString& value) = 0;
};

#endif  // CEF_INCLUDE_CEF_VALUES_H_
