// The way an isolated-world hook reports to the runtime without the session's runtime domain:
// with that domain on, the engine would send (and queue for the pipe) every console call of
// the page. The hook calls a function of its world that queues the report there; the runtime
// takes the queue with an evaluation in that world that waits until a report is there.
#ifndef CEF_BROWSER_HOOKS_REPORT_CHANNEL_H_
#define CEF_BROWSER_HOOKS_REPORT_CHANNEL_H_

#include <string>

#include "cef/browser/hooks/hook_documents.h"
#include "cef/devtools/session.h"

namespace cefrt {

// The world a hook runs in and the name of its report function there.
struct ReportChannel {
  std::string world;
  std::string function;
};

// Defines |function| in the isolated world |world| of the session's frames (hooks that share a
// world share its queue) (now as well,
// with kAlsoCurrent), ahead of the hook's own script. Page scripts cannot see or call it.
ReportChannel OpenReportChannel(const devtools::Session& session, const std::string& function,
                                const std::string& world, HookDocuments documents);

// The script OpenReportChannel installs.
std::string ReportChannelScript(const std::string& function);

// Reports kept in a frame's world until the runtime takes them; past this the oldest go.
constexpr int kQueuedReportsMax = 512;
// Reports one take hands over at most, so that an answer stays far below the pipe's bound.
constexpr int kTakenReportsMax = 64;

// Expressions for Runtime.evaluate in the channel's world. Both give
// {reports: [[function, string]...], dropped: number}, the reports of every hook of the world
// in the order they were made: the first once a report is there, the second at
// once (also empty).
const char* WaitForReportsExpression();
const char* TakeReportsExpression();

}  // namespace cefrt

#endif  // CEF_BROWSER_HOOKS_REPORT_CHANNEL_H_
