#include "cef/browser/requests/paused_request.h"

#include <cstdlib>
#include <set>
#include <unordered_map>
#include <utility>

#include "cef/browser/requests/header_bytes.h"

namespace cefrt {

namespace {

struct TypeName {
  const char* fetch;
  cef_resource_type_t type;
};

// Document is the one that depends on the frame; Other and anything new are sub-resources.
constexpr TypeName kTypes[] = {
    {"Stylesheet", RT_STYLESHEET},
    {"Script", RT_SCRIPT},
    {"Image", RT_IMAGE},
    {"Font", RT_FONT_RESOURCE},
    {"Media", RT_MEDIA},
    {"XHR", RT_XHR},
    {"Fetch", RT_XHR},
    {"Prefetch", RT_PREFETCH},
    {"Ping", RT_PING},
    {"CSPViolationReport", RT_CSP_REPORT},
};

void Fill(CefRequest::HeaderMap& map, const devtools::HeaderList& list) {
  map.clear();
  // A multimap inserts after equal keys, so one name keeps the engine's order.
  for (const auto& [name, value] : list) map.emplace(HeaderText(name), HeaderText(value));
}

// "scheme://host[:port]" of |url|, or empty.
std::string OriginOf(std::string_view url) {
  const size_t scheme = url.find("://");
  if (scheme == std::string_view::npos) return std::string();
  const size_t end = url.find_first_of("/?#", scheme + 3);
  return std::string(url.substr(0, end));
}

// Changes A to Z only, whatever the locale; bytes of non-ASCII text pass through as they are.
std::string LowerAscii(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

uint64_t RequestNumber(const std::string& request_id) {
  // "interception-job-17.0": the job number.
  const size_t dash = request_id.rfind('-');
  // strtoull stops at the dot, so "17.0" after the last dash gives 17. An id without a dash gives
  // 0, as does one with no number after it.
  return dash == std::string::npos ? 0 : std::strtoull(request_id.c_str() + dash + 1, nullptr, 10);
}

}  // namespace

CefRefPtr<RequestImpl> MakeRequest(const devtools::FetchPause& pause, bool main_frame) {
  CefRefPtr<RequestImpl> request(new RequestImpl());
  request->InitURL(pause.url, pause.method.empty() ? std::string("GET") : pause.method);
  Fill(request->mutable_headers(), pause.request_headers);
  request->set_resource_type(ResourceTypeOf(pause.resource_type, main_frame));
  request->set_identifier(RequestNumber(pause.request_id));
  // The referrer is a field of its own in the request; the header it is copied from stays in the
  // map too.
  for (const auto& [name, value] : pause.request_headers) {
    if (name == "Referer") request->set_referrer_url(value);
  }
  return request;
}

CefRefPtr<ResponseImpl> MakeResponse(const devtools::FetchPause& pause) {
  CefRefPtr<ResponseImpl> response(new ResponseImpl());
  response->SetStatus(pause.response_status);
  response->SetStatusText(pause.response_status_text);
  response->SetURL(pause.url);
  CefResponse::HeaderMap& headers = response->mutable_headers();
  for (const auto& [name, value] : pause.response_headers) {
    headers.emplace(HeaderText(name), HeaderText(value));
  }
  // "text/html; charset=utf-8": the MIME type and the charset, as the framework splits them.
  const std::string type = response->GetHeaderByName("Content-Type").ToString();
  const size_t semicolon = type.find(';');
  response->SetMimeType(type.substr(0, semicolon));
  const size_t charset =
      type.find("charset=", semicolon == std::string::npos ? type.size() : semicolon);
  if (charset != std::string::npos) response->SetCharset(type.substr(charset + 8));
  response->set_read_only(true);
  return response;
}

cef_resource_type_t ResourceTypeOf(std::string_view fetch_type, bool main_frame) {
  if (IsNavigation(fetch_type)) return main_frame ? RT_MAIN_FRAME : RT_SUB_FRAME;
  for (const TypeName& entry : kTypes) {
    if (fetch_type == entry.fetch) return entry.type;
  }
  return RT_SUB_RESOURCE;
}

bool IsNavigation(std::string_view fetch_type) {
  return fetch_type == "Document";
}

std::string InitiatorOf(const devtools::HeaderList& headers) {
  std::string from_referer;
  for (const auto& [name, value] : headers) {
    // A usable Origin ends the search wherever it stands, while a Referer is only remembered,
    // since an Origin may still follow. "null" is an opaque origin that identifies nobody, so the
    // Referer decides then.
    if (name == "Origin" && value != "null") return value;
    if (name == "Referer") from_referer = OriginOf(value);
  }
  return from_referer;
}

bool SameHeaders(const CefRequest::HeaderMap& map, const devtools::HeaderList& list) {
  if (map.size() != list.size()) return false;
  // Building a second map takes the order between different names out of the comparison; the order
  // of values under one name still counts.
  CefRequest::HeaderMap other;
  Fill(other, list);
  return map == other;
}

devtools::HeaderList WireHeadersOf(const CefRequest::HeaderMap& map,
                                   const devtools::HeaderList& reported) {
  std::set<std::pair<std::string, std::string>> engines(reported.begin(), reported.end());
  devtools::HeaderList list;
  list.reserve(map.size());
  // Position in |list| of each name, in lower case, and whether its entry is the engine's.
  std::unordered_map<std::string, std::pair<size_t, bool>> by_name;
  for (const auto& [name_text, value_text] : map) {
    std::pair<std::string, std::string> entry(HeaderBytes(name_text), HeaderBytes(value_text));
    const bool from_engine = engines.count(entry) != 0;
    const auto [it, added] = by_name.try_emplace(LowerAscii(entry.first), list.size(), from_engine);
    if (added) {
      list.push_back(std::move(entry));
    } else if (!from_engine || it->second.second) {
      list[it->second.first] = std::move(entry);
      it->second.second = from_engine;
    }
  }
  return list;
}

}  // namespace cefrt
