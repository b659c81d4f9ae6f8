#ifndef CEF_INCLUDE_CEF_REQUEST_H_
#define CEF_INCLUDE_CEF_REQUEST_H_

#include <cstdint>
#include <map>

#include "include/cef_base.h"
#include "include/internal/cef_types.h"

// An HTTP request. Objects handed to a handler may be read-only outside the callback that
// received them.
class CefRequest : public virtual CefBaseRefCounted {
 public:
  // Ordered by CefString comparison; several entries may share a name.
  typedef std::multimap<CefString, CefString> HeaderMap;

  static CefRefPtr<CefRequest> Create();

  virtual bool IsReadOnly() = 0;
  virtual CefString GetURL() = 0;
  virtual void SetURL(const CefString& url) = 0;
  virtual CefString GetMethod() = 0;
  virtual void SetMethod(const CefString& method) = 0;
  virtual CefString GetReferrerURL() = 0;
  virtual void GetHeaderMap(HeaderMap& headerMap) = 0;
  // Replaces every header with those of |headerMap|.
  virtual void SetHeaderMap(const HeaderMap& headerMap) = 0;
  // The first value of the header |name| (exact match), or empty.
  virtual CefString GetHeaderByName(const CefString& name) = 0;
  // Sets |name| to |value|; with |overwrite| an existing value is replaced, else kept.
  virtual void SetHeaderByName(const CefString& name, const CefString& value, bool overwrite) = 0;
  virtual cef_resource_type_t GetResourceType() = 0;
  virtual cef_transition_type_t GetTransitionType() = 0;
  // A runtime-unique identifier of the request; 0 for one made with Create.
  virtual uint64_t GetIdentifier() = 0;
};

#endif  // CEF_INCLUDE_CEF_REQUEST_H_
