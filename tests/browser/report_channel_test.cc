// The report channel's own script, run in node: what a hook's world keeps for the runtime and
// what a take hands over.
#include "cef/browser/hooks/report_channel.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

#include <nlohmann/json.hpp>

namespace cefrt {
namespace {

// Drives the channel as a hook and the runtime would; prints what each take gave.
constexpr char kDriver[] = R"JS(
(async () => {
  const takes = {};
  const waiting = cefrtWaitForReports();
  takes.beforeAnyReport = waiting instanceof Promise;
  cefrtTest('first');
  takes.waited = await waiting;
  for (let i = 0; i < QUEUED_MAX + 100; i++) cefrtTest('r' + i);
  takes.burst = cefrtTakeReports();
  takes.next = await cefrtWaitForReports();
  while (cefrtTakeReports().reports.length) {}
  takes.empty = cefrtTakeReports();
  cefrtTest({toString: () => 'made a string'});
  takes.stringified = cefrtTakeReports();
  cefrtTest('mine');
  cefrtOther('theirs');
  cefrtTest('mine again');
  takes.shared = cefrtTakeReports();
  const before = globalThis.cefrtTest;
  SCRIPT
  takes.keptOnRerun = globalThis.cefrtTest === before;
  console.log(JSON.stringify(takes));
})();
)JS";

std::string Replaced(std::string text, const std::string& what, const std::string& with) {
  const size_t at = text.find(what);
  return at == std::string::npos ? text : text.replace(at, what.size(), with);
}

nlohmann::json RunInNode(const std::string& source) {
  const std::string path =
      ::testing::TempDir() + "report_channel_test." + std::to_string(getpid()) + ".js";
  std::ofstream(path) << source;
  const std::string command = std::string(QUINTAR_NODE) + " " + path;
  FILE* node = popen(command.c_str(), "r");
  if (!node) return nullptr;
  std::string out;
  char buffer[4096];
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, node)) > 0;) out.append(buffer, n);
  const int status = pclose(node);
  std::remove(path.c_str());
  if (status != 0) return nullptr;
  return nlohmann::json::parse(out, nullptr, false);
}

// Reports as a take gives them: [function, payload] pairs.
nlohmann::json Reports(const std::vector<std::pair<std::string, std::string>>& reports) {
  nlohmann::json out = nlohmann::json::array();
  for (const auto& [function, payload] : reports)
    out.push_back(nlohmann::json::array({function, payload}));
  return out;
}

TEST(ReportChannelTest, KeepsTheNewestReportsHandsThemOverInOrderAndCountsTheLostOnce) {
  const std::string script = ReportChannelScript("cefrtTest");
  // A second hook of the same world.
  const std::string other = ReportChannelScript("cefrtOther");
  std::string driver = Replaced(kDriver, "QUEUED_MAX", std::to_string(kQueuedReportsMax));
  driver = Replaced(driver, "SCRIPT", script);
  const nlohmann::json takes = RunInNode(script + other + driver);
  ASSERT_TRUE(takes.is_object()) << takes;
  EXPECT_EQ(takes["beforeAnyReport"], true);
  // A waiting take is answered by the first report.
  EXPECT_EQ(takes["waited"],
            (nlohmann::json{{"reports", Reports({{"cefrtTest", "first"}})}, {"dropped", 0}}));
  // A burst past the bound keeps its newest reports; the oldest are counted once, and a take
  // hands over at most its share, in order.
  const nlohmann::json& burst = takes["burst"];
  EXPECT_EQ(burst["dropped"], 100);
  ASSERT_EQ(burst["reports"].size(), static_cast<size_t>(kTakenReportsMax));
  EXPECT_EQ(burst["reports"][0], (nlohmann::json{"cefrtTest", "r100"}));
  EXPECT_EQ(takes["next"]["dropped"], 0);
  EXPECT_EQ(takes["next"]["reports"][0],
            (nlohmann::json{"cefrtTest", "r" + std::to_string(100 + kTakenReportsMax)}));
  EXPECT_EQ(takes["empty"], (nlohmann::json{{"reports", nlohmann::json::array()}, {"dropped", 0}}));
  EXPECT_EQ(takes["stringified"]["reports"], Reports({{"cefrtTest", "made a string"}}));
  // The hooks of one world share its queue: one take gives theirs in the order they were made,
  // each with the function that made it.
  EXPECT_EQ(
      takes["shared"]["reports"],
      Reports({{"cefrtTest", "mine"}, {"cefrtOther", "theirs"}, {"cefrtTest", "mine again"}}));
  // Run again in the same world (a document's hooks are put in once more): the queue stays.
  EXPECT_EQ(takes["keptOnRerun"], true);
}

}  // namespace
}  // namespace cefrt
