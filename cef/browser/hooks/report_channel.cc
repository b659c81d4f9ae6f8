#include "cef/browser/hooks/report_channel.h"

#include "cef/devtools/commands.h"

namespace cefrt {

namespace {

// Runs in the hooks' isolated world before each hook. The world's hooks share one queue; each
// report carries the name of the function that made it. One taker waits at a time: the runtime
// asks again only once it has the answer.
constexpr char kChannelScript[] = R"JS((() => {
  if (typeof globalThis.cefrtTakeReports !== 'function') {
    const queue = [];
    let dropped = 0;
    let waiting = null;
    const take = () => {
      const batch = {reports: queue.splice(0, TAKEN_MAX), dropped};
      dropped = 0;
      return batch;
    };
    globalThis.cefrtTakeReports = take;
    globalThis.cefrtWaitForReports = () =>
        queue.length ? take() : new Promise((resolve) => { waiting = resolve; });
    globalThis.cefrtReporter = (name) => (payload) => {
      if (queue.length >= QUEUED_MAX) {
        queue.shift();
        ++dropped;
      }
      queue.push([name, String(payload)]);
      if (waiting) {
        const resolve = waiting;
        waiting = null;
        resolve(take());
      }
    };
  }
  if (typeof globalThis[FUNCTION] !== 'function') {
    globalThis[FUNCTION] = globalThis.cefrtReporter(FUNCTION);
  }
})();)JS";

void Replace(std::string& text, const std::string& what, const std::string& with) {
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at)) {
    text.replace(at, what.size(), with);
    at += with.size();
  }
}

}  // namespace

std::string ReportChannelScript(const std::string& function) {
  std::string script = kChannelScript;
  Replace(script, "FUNCTION", nlohmann::json(function).dump());
  Replace(script, "TAKEN_MAX", std::to_string(kTakenReportsMax));
  Replace(script, "QUEUED_MAX", std::to_string(kQueuedReportsMax));
  return script;
}

ReportChannel OpenReportChannel(const devtools::Session& session, const std::string& function,
                                const std::string& world, HookDocuments documents) {
  devtools::commands::AddScriptToEvaluateOnNewDocument(
      session, ReportChannelScript(function), world, documents == HookDocuments::kAlsoCurrent);
  return ReportChannel{world, function};
}

const char* WaitForReportsExpression() {
  return "cefrtWaitForReports()";
}

const char* TakeReportsExpression() {
  return "cefrtTakeReports()";
}

}  // namespace cefrt
