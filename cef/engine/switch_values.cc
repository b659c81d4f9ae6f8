/*
 * Checks the values of command-line switches before they are used, by form only: nothing is
 * resolved, fetched or opened. A table pairs each switch name with a check that returns "" for a
 * good value or a phrase saying what was expected. SwitchValueError finds the check and builds the
 * whole message around that phrase; DeploymentValuesError does so for a set of switches and stops
 * at the first error. The checks share small parsers for lists, hosts and ports, and keep no
 * state.
 */
#include "cef/engine/switch_values.h"

#include <cstdlib>
#include <cstring>
#include <sstream>
#include <vector>

#include "cef/common/ascii.h"

namespace cefrt {

namespace {

// What a switch's value must be; each check returns what was expected, or "" when it is.
using Check = std::string (*)(const std::string& value);

// Both bounds are allowed values; the message in Scale spells them out again, so change them
// together.
constexpr double kMinScale = 0.5;
constexpr double kMaxScale = 4;

bool IsAsciiAlnum(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// True for an empty string, so callers that need text test for that themselves.
bool OnlyOf(const std::string& s, const char* extra) {
  for (char c : s) {
    // strchr also finds the terminating NUL of |extra|, so a NUL byte in the value has to be ruled
    // out first.
    if (!IsAsciiAlnum(c) && (c == '\0' || !std::strchr(extra, c))) return false;
  }
  return true;
}

// Every item, empty ones too: "" is one empty item.
std::vector<std::string> Split(const std::string& s, char separator) {
  if (s.empty()) return {std::string()};
  std::vector<std::string> items;
  std::string item;
  std::istringstream in(s);
  while (std::getline(in, item, separator)) items.push_back(item);
  // getline gives nothing after a final separator: "a," yields "a", and this adds the empty item
  // that lets callers refuse the trailing comma.
  if (s.back() == separator) items.emplace_back();
  return items;
}

std::string Trimmed(const std::string& s) {
  const size_t begin = s.find_first_not_of(" \t");
  if (begin == std::string::npos) return std::string();
  return s.substr(begin, s.find_last_not_of(" \t") - begin + 1);
}

std::vector<std::string> Words(const std::string& s) {
  std::vector<std::string> words;
  std::istringstream in(s);
  std::string word;
  while (in >> word) words.push_back(word);
  return words;
}

bool IsPort(const std::string& s) {
  // At most five digits also keeps strtol far from overflow; signs and spaces fail here, while
  // leading zeros pass.
  if (s.empty() || s.size() > 5 || s.find_first_not_of("0123456789") != std::string::npos) {
    return false;
  }
  const long port = std::strtol(s.c_str(), nullptr, 10);
  return port >= 1 && port <= 65535;
}

// "host", "host:port", "[v6]" or "[v6]:port"; |pattern| lets '*' stand in the host.
bool IsHostAndPort(const std::string& s, bool pattern) {
  std::string host = s, port;
  if (!s.empty() && s[0] == '[') {
    const size_t close = s.find(']');
    // For "[::1]:80", |close| is 4 and the text checked is "::1"; only its characters are checked,
    // not whether it is a well-formed address.
    if (close == std::string::npos || !OnlyOf(s.substr(1, close - 1), ":.")) return false;
    // "[]" has |close| at 1 and is refused.
    if (close + 1 == s.size()) return close > 1;
    if (s[close + 1] != ':') return false;
    return close > 1 && IsPort(s.substr(close + 2));
  }
  // Splits at the first colon, so an IPv6 address without brackets fails: "::1" leaves ":1" as the
  // port.
  const size_t colon = s.find(':');
  if (colon != std::string::npos) {
    host = s.substr(0, colon);
    port = s.substr(colon + 1);
    if (!IsPort(port)) return false;
  }
  return !host.empty() && OnlyOf(host, pattern ? ".-_*" : ".-_");
}

// The value as one line: control characters, quotes and backslashes escaped.
std::string Shown(const std::string& value) {
  std::string out = "\"";
  // Unsigned, so that bytes from 0x80 up are not negative: they would pass for control characters
  // and index kHex out of range.
  for (unsigned char c : value) {
    if (c == '\r') {
      out += "\\r";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '"' || c == '\\') {
      out += std::string("\\") + static_cast<char>(c);
    } else if (c < 0x20 || c == 0x7f) {
      static const char kHex[] = "0123456789abcdef";
      // One hex digit for each half of the byte: 0x1b becomes \x1b.
      out += std::string("\\x") + kHex[c >> 4] + kHex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

std::string NoValue(const std::string& value) {
  return value.empty() ? "" : "no value";
}

// A language tag as the engine and the Accept-Language header take it: letters, digits and
// hyphens, such as de-CH.
bool IsLanguageTag(const std::string& tag) {
  if (tag.empty() || tag.size() > 35 || !OnlyOf(tag, "-_")) return false;
  // Empty parts catch a leading, trailing or doubled hyphen, as in "de--CH".
  for (const std::string& part : Split(tag, '-')) {
    if (part.empty() || part.size() > 8) return false;
  }
  return true;
}

std::string Language(const std::string& value) {
  return IsLanguageTag(value) ? "" : "a language tag such as de-CH";
}

std::string LanguageList(const std::string& value) {
  // Items are not trimmed, so "de, en" is refused for its space.
  for (const std::string& tag : Split(value, ',')) {
    if (!IsLanguageTag(tag)) return "language tags separated by commas, such as de-CH,de,en";
  }
  return "";
}

std::string Scale(const std::string& value) {
  const std::string expected = "a number from 0.5 to 4, such as 1.5";
  const size_t dot = value.find('.');
  const std::string whole = value.substr(0, dot);
  const std::string fraction = dot == std::string::npos ? "0" : value.substr(dot + 1);
  // Digits are required on both sides of a dot, which keeps out forms strtod would take, such as
  // ".5", "1e0", "+1" or "inf".
  for (const std::string& digits : {whole, fraction}) {
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos) {
      return expected;
    }
  }
  const double scale = std::strtod(value.c_str(), nullptr);
  return scale >= kMinScale && scale <= kMaxScale ? "" : expected;
}

// "MAP <pattern> <address>" or "EXCLUDE <pattern>", separated by commas; the address is a
// host with an optional port, or ~NOTFOUND.
bool IsResolverRule(const std::string& rule) {
  const std::vector<std::string> words = Words(rule);
  if (words.empty()) return false;
  // The keywords match in any case, but ~NOTFOUND below only as written.
  if (EqualsIgnoringAsciiCase(words[0], "EXCLUDE")) {
    return words.size() == 2 && IsHostAndPort(words[1], true);
  }
  return EqualsIgnoringAsciiCase(words[0], "MAP") && words.size() == 3 &&
         IsHostAndPort(words[1], true) &&
         (words[2] == "~NOTFOUND" || IsHostAndPort(words[2], false));
}

std::string ResolverRules(const std::string& value) {
  bool any = false;
  for (const std::string& rule : Split(value, ',')) {
    if (Trimmed(rule).empty()) continue;  // the engine skips empty rules
    if (!IsResolverRule(rule)) {
      return "rules such as \"MAP host 127.0.0.1:8443, EXCLUDE other\"; " + Shown(Trimmed(rule)) +
             " is none";
    }
    // Remembers that a real rule was seen, so that a value of nothing but commas and blanks is
    // still refused.
    any = true;
  }
  return any ? "" : "at least one rule, such as \"MAP host 127.0.0.1:8443\"";
}

// [scheme://]host[:port], or direct://.
bool IsProxy(const std::string& proxy) {
  const size_t sep = proxy.find("://");
  if (sep == std::string::npos) return IsHostAndPort(proxy, false);
  const std::string scheme = proxy.substr(0, sep);
  const std::string rest = proxy.substr(sep + 3);
  if (scheme == "direct") return rest.empty();
  for (const char* known : {"http", "https", "socks", "socks4", "socks5", "quic"}) {
    if (scheme == known) return IsHostAndPort(rest, false);
  }
  return false;
}

// Proxies separated by commas, or such lists by URL scheme ("http=a:3128;https=b:3128").
std::string ProxyServer(const std::string& value) {
  const std::string expected =
      "proxies such as http://proxy:3128 or \"http=proxy:3128;https=proxy:3129\"";
  // An empty entry is no proxy, so a trailing ';' is refused, unlike an empty resolver rule.
  for (const std::string& entry : Split(value, ';')) {
    std::string proxies = Trimmed(entry);
    const size_t eq = proxies.find('=');
    if (eq != std::string::npos) {
      // OnlyOf accepts the empty text before a leading '=', hence the separate test for 0. In
      // "http=a:3128", |eq| is 4 and "a:3128" goes on to the proxy check.
      if (!OnlyOf(proxies.substr(0, eq), "-") || eq == 0) return expected;
      proxies = proxies.substr(eq + 1);
    }
    for (const std::string& proxy : Split(proxies, ',')) {
      if (!IsProxy(Trimmed(proxy))) return expected;
    }
  }
  return "";
}

std::string BypassList(const std::string& value) {
  for (const std::string& entry : Split(value, ',')) {
    // Commas and semicolons both separate here, and an empty item between or after them is
    // refused.
    for (const std::string& item : Split(entry, ';')) {
      const std::string host = Trimmed(item);
      if (host.empty() || !OnlyOf(host, ".-_*:/[]<>")) {
        return "host patterns separated by commas, such as \"<local>,*.example.org\"";
      }
    }
  }
  return "";
}

// http(s) as the engine fetches it, or data: written in the deployment's own command line.
// The engine loads no PAC script from a file: one given so would leave the proxy unset
// without a word.
std::string PacUrl(const std::string& value) {
  const std::string expected =
      "an http:, https: or data: address (the engine loads no PAC script from a file: put the "
      "script into a data: address)";
  for (const char* scheme : {"http://", "https://"}) {
    const size_t length = std::strlen(scheme);
    if (value.compare(0, length, scheme) == 0) {
      const std::string rest = value.substr(length);
      const std::string host = rest.substr(0, rest.find_first_of("/?#"));
      return IsHostAndPort(host, false) ? "" : expected;
    }
  }
  // "data:" alone is five characters and carries no script, so more is required; what follows is
  // not examined here.
  return value.compare(0, 5, "data:") == 0 && value.size() > 5 ? "" : expected;
}

// Base64 of SHA-256 hashes (32 bytes: 43 characters and one '='), separated by commas.
std::string SpkiList(const std::string& value) {
  for (const std::string& hash : Split(value, ',')) {
    // The length test comes first, so back() is never called on an empty hash.
    if (hash.size() != 44 || hash.back() != '=' || !OnlyOf(hash.substr(0, 43), "+/")) {
      return "base64 SHA-256 hashes of keys (44 characters each) separated by commas";
    }
  }
  return "";
}

// Tests the form alone; a well-formed name the engine does not know still passes.
std::string Token(const std::string& value) {
  return !value.empty() && OnlyOf(value, "-_") ? "" : "a name such as swiftshader";
}

std::string FeatureNames(const std::string& value) {
  // The names themselves are not checked, only that there is something.
  return value.empty() ? "feature names separated by commas" : "";
}

// Ties a switch name, without its leading dashes, to its check; a name missing from the table is
// not checked at all.
struct CheckedSwitch {
  const char* name;
  Check check;
};

// Every deployment switch that reaches the engine, and the feature lists.
constexpr CheckedSwitch kChecks[] = {
    {"host-resolver-rules", ResolverRules},
    {"proxy-server", ProxyServer},
    {"proxy-bypass-list", BypassList},
    {"proxy-pac-url", PacUrl},
    {"no-proxy-server", NoValue},
    {"ignore-certificate-errors-spki-list", SpkiList},
    {"lang", Language},
    {"accept-lang", LanguageList},
    {"force-device-scale-factor", Scale},
    {"disable-gpu", NoValue},
    {"disable-gpu-compositing", NoValue},
    {"disable-gpu-rasterization", NoValue},
    {"use-gl", Token},
    {"use-angle", Token},
    {"enable-unsafe-swiftshader", NoValue},
    {"enable-features", FeatureNames},
    {"disable-features", FeatureNames},
};

bool HasControlCharacter(const std::string& value) {
  for (unsigned char c : value) {
    // Bytes from 0x80 up are let through, so UTF-8 text is not refused.
    if (c < 0x20 || c == 0x7f) return true;
  }
  return false;
}

}  // namespace

std::string SwitchValueError(const std::string& name, const std::string& value) {
  for (const CheckedSwitch& checked : kChecks) {
    if (name != checked.name) continue;
    std::string expected = checked.check(value);
    // Runs after the switch's own check so that the more specific message wins. It is still
    // needed: Words, for one, splits at a newline as at a space, so a resolver rule containing one
    // can pass its check.
    if (expected.empty() && HasControlCharacter(value)) expected = "no control characters";
    if (expected.empty()) return "";
    return "bad value for --" + name + ": " + Shown(value) + "; it takes " + expected;
  }
  // "" here means that no check exists for the name, not that the value was found good.
  return "";
}

std::string DeploymentValuesError(const PassedSwitches& passed_on) {
  for (const auto& [name, value] : passed_on) {
    std::string error = SwitchValueError(name, value);
    if (!error.empty()) return error;
  }
  return "";
}

}  // namespace cefrt
