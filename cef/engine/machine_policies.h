// The machine's Chromium policies, read before the engine starts: the engine reads the same
// directories, and a managed policy wins over every setting of the runtime's own (printing,
// downloads, notifications, protocol handlers), so a policy that would reopen the lock-down
// stops the start instead of taking effect unseen.
#ifndef CEF_ENGINE_MACHINE_POLICIES_H_
#define CEF_ENGINE_MACHINE_POLICIES_H_

#include <string>

namespace cefrt {

// Where the engine reads them: JSON files in <root>/managed and <root>/recommended.
constexpr char kMachinePolicyRoot[] = "/etc/chromium/policies";

// "" when every policy under |root| is one the lock-down allows (a proxy, a certificate, or a
// value that agrees with the runtime's own); else one line naming each other policy and its
// file, and each file that cannot be read as a JSON object.
std::string MachinePoliciesError(const std::string& root = kMachinePolicyRoot);

}  // namespace cefrt

#endif  // CEF_ENGINE_MACHINE_POLICIES_H_
