/*
 * Builds the User-Agent header and the client-hint metadata that goes with it. A caller's own
 * string is used as it stands and leaves the metadata null. Otherwise one product token feeds
 * both, so that header and hints name the same version, and both describe the machine that uname
 * reports.
 */
#include "cef/browser/targets/user_agent.h"

#include <sys/utsname.h>

namespace cefrt {

namespace {

std::string Machine() {
  struct utsname name;
  if (uname(&name) != 0) return "x86_64";
  return name.machine;
}

// The engine's client-hints architecture and bitness for this machine.
void Architecture(const std::string& machine, std::string* arch, std::string* bitness) {
  // rfind from position 0 tests only the prefix: "aarch64" gives arm and 64, "armv7l" gives arm
  // and 32, "i686" gives x86 and 32.
  const bool arm = machine.rfind("arm", 0) == 0 || machine.rfind("aarch", 0) == 0;
  *arch = arm ? "arm" : "x86";
  *bitness = (machine.find("64") != std::string::npos) ? "64" : "32";
}

nlohmann::json Brand(const std::string& name, const std::string& version) {
  return {{"brand", name}, {"version", version}};
}

nlohmann::json Metadata(const std::string& product) {
  // "Name/1.2" splits into name "Name", full version "1.2" and major "1". Without a slash the
  // whole token is the name and both versions stay empty.
  const size_t slash = product.find('/');
  const std::string name = product.substr(0, slash);
  const std::string full = slash == std::string::npos ? "" : product.substr(slash + 1);
  const std::string major = full.substr(0, full.find('.'));
  std::string arch, bitness;
  Architecture(Machine(), &arch, &bitness);
  // A grease brand, as the engine sends one, keeps naive brand parsers honest.
  return {{"brands", {Brand(name, major), Brand("Not:A-Brand", "8")}},
          {"fullVersionList", {Brand(name, full), Brand("Not:A-Brand", "8.0.0.0")}},
          {"fullVersion", full},
          {"platform", "Linux"},
          {"platformVersion", ""},
          {"architecture", arch},
          {"bitness", bitness},
          {"model", ""},
          {"mobile", false},
          {"wow64", false}};
}

}  // namespace

UserAgent MakeUserAgent(const std::string& user_agent, const std::string& product) {
  UserAgent result;
  if (!user_agent.empty()) {
    result.header = user_agent;
    return result;
  }
  // With neither input the header stays empty, so overridden() is false.
  if (product.empty()) return result;
  result.header = "Mozilla/5.0 (X11; Linux " + Machine() +
                  ") AppleWebKit/537.36 (KHTML, like Gecko) " + product + " Safari/537.36";
  result.metadata = Metadata(product);
  return result;
}

}  // namespace cefrt
