// The user agent the engine shows pages, built from the product token.
#ifndef CEF_BROWSER_TARGETS_USER_AGENT_H_
#define CEF_BROWSER_TARGETS_USER_AGENT_H_

#include <string>

#include <nlohmann/json.hpp>

namespace cefrt {

struct UserAgent {
  std::string header;       // the User-Agent string; empty leaves the engine's own
  nlohmann::json metadata;  // client hints (brands and platform); null leaves the engine's own
  bool overridden() const { return !header.empty(); }
};

// |user_agent| wins when set; else |product| ("Name/1.2") takes the product token's place in
// the engine's default user agent and becomes the brand of the client hints.
UserAgent MakeUserAgent(const std::string& user_agent, const std::string& product);

}  // namespace cefrt

#endif  // CEF_BROWSER_TARGETS_USER_AGENT_H_
