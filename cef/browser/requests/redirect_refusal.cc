#include "cef/browser/requests/redirect_refusal.h"

#include <cctype>
#include <string>

#include "cef/browser/requests/paused_request.h"
#include "cef/common/ascii.h"

namespace cefrt {

const char kUnsafeRedirect[] = "ERR_UNSAFE_REDIRECT";

namespace {

bool IsRedirectStatus(int status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

}  // namespace

std::string SchemeOf(std::string_view reference) {
  // Leading and trailing C0 controls and spaces do not count, as URL parsers strip them.
  size_t start = 0;
  while (start < reference.size() && static_cast<unsigned char>(reference[start]) <= 0x20) {
    ++start;
  }
  std::string scheme;
  for (size_t i = start; i < reference.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(reference[i]);
    // A colon in first place has no scheme before it. "MailTo:x" gives "mailto".
    if (c == ':') return i > start ? scheme : std::string();
    // Tabs and newlines inside a URL are dropped by its parser.
    if (c == '\t' || c == '\n' || c == '\r') continue;
    const bool letter = std::isalpha(c);
    // A scheme opens with a letter; digits, plus, minus and dot may only follow. "/a:b" ends at
    // its slash, so a colon inside a path is not taken for the end of a scheme.
    if (!letter && (scheme.empty() || !(std::isdigit(c) || c == '+' || c == '-' || c == '.'))) {
      return std::string();
    }
    scheme += static_cast<char>(std::tolower(c));
  }
  return std::string();
}

bool IsRefusedRedirect(const devtools::FetchPause& pause) {
  if (!pause.response_stage || !IsRedirectStatus(pause.response_status) ||
      !IsNavigation(pause.resource_type)) {
    return false;
  }
  for (const auto& [name, value] : pause.response_headers) {
    if (!EqualsIgnoringAsciiCase(name, "location")) continue;
    const std::string scheme = SchemeOf(value);
    return !scheme.empty() && scheme != "http" && scheme != "https";
  }
  return false;
}

}  // namespace cefrt
