/*
 * Writes policy files into a temporary root and checks what MachinePoliciesError says of them: an
 * empty string when they may stay, otherwise one line naming what is refused. The first test
 * covers policies that are accepted, the second those that conflict with the lock-down and files
 * that hold no JSON object. PolicyRoot supplies the directories and removes them afterwards.
 */
#include "cef/engine/machine_policies.h"

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace cefrt {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// A policy root of the test's own, as /etc/chromium/policies is laid out.
class PolicyRoot {
 public:
  PolicyRoot() {
    char name[] = "/tmp/policies-test-XXXXXX";
    root_ = mkdtemp(name);
    for (const char* kind : {"managed", "recommended"}) mkdir((root_ + "/" + kind).c_str(), 0755);
  }
  ~PolicyRoot() { std::filesystem::remove_all(root_); }

  // The file name is relative to the root and includes "managed/" or "recommended/", since the
  // stream creates no directories. The temporary stream closes at the end of the statement, so the
  // text is on disk before a check reads it.
  void Write(const std::string& file, const std::string& text) {
    std::ofstream(root_ + "/" + file) << text;
  }
  const std::string& path() const { return root_; }

 private:
  std::string root_;
};

TEST(MachinePoliciesTest, PoliciesThatConflictWithNothingMayStay) {
  const struct {
    const char* what;
    const char* file;
    const char* text;
  } cases[] = {
      {"a proxy", "managed/proxy.json",
       R"({"ProxyMode": "fixed_servers", "ProxyServer": "proxy:3128", "ProxyBypassList": "<local>"})"},
      {"certificates", "managed/ca.json", R"({"CACertificates": ["MIIB"]})"},
      {"settings the lock-down has too", "recommended/fleet.json",
       R"({"PrintingEnabled": false, "DownloadRestrictions": 3, "DefaultNotificationsSetting": 2})"},
      {"an empty file of policies", "managed/empty.json", "{}"},
  };
  // One root serves all rows, so the files pile up and each check also covers those of the rows
  // before it.
  PolicyRoot root;
  EXPECT_EQ(MachinePoliciesError(root.path()), "") << "no policies at all";
  EXPECT_EQ(MachinePoliciesError(root.path() + "/missing"), "") << "no policy directories";
  for (const auto& c : cases) {
    root.Write(c.file, c.text);
    EXPECT_EQ(MachinePoliciesError(root.path()), "") << c.what;
  }
}

// Each refused policy is named with its file, in one line; the allowed ones beside it are not.
TEST(MachinePoliciesTest, EveryOtherPolicyStopsTheStartByName) {
  const struct {
    const char* file;
    const char* text;
    std::vector<const char*> named;
  } cases[] = {
      {"managed/fleet.json",
       R"({"PrintingEnabled": true, "ProxyMode": "direct", "DefaultNotificationsSetting": 1})",
       {"PrintingEnabled (", "fleet.json)", "DefaultNotificationsSetting ("}},
      {"recommended/downloads.json",
       R"({"DownloadRestrictions": 0})",
       {"DownloadRestrictions (", "recommended/downloads.json)"}},
      {"managed/handlers",
       R"({"RegisteredProtocolHandlers": [{"protocol": "mailto"}]})",
       {"RegisteredProtocolHandlers ("}},
      {"managed/broken.json", R"({"PrintingEnabled": true)", {"broken.json (not a JSON object"}},
      {"managed/list.json", R"(["PrintingEnabled"])", {"list.json (not a JSON object"}},
  };
  // Each row gets a new root, so a message can come only from its own file. The handlers row has
  // no .json suffix and must be refused all the same.
  for (const auto& c : cases) {
    PolicyRoot root;
    root.Write(c.file, c.text);
    const std::string error = MachinePoliciesError(root.path());
    SCOPED_TRACE(error);
    EXPECT_THAT(error, HasSubstr("machine policies that would undo the lock-down: "));
    EXPECT_THAT(error, Not(HasSubstr("\n")));
    // Matters for the first row, where ProxyMode is allowed but stands beside two refused
    // policies.
    EXPECT_THAT(error, Not(HasSubstr("ProxyMode")));
    for (const char* named : c.named) EXPECT_THAT(error, HasSubstr(named));
  }
}

}  // namespace
}  // namespace cefrt
