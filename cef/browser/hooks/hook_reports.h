// Takes the reports of a browser's isolated-world hooks (see report_channel.h) out of each
// frame's worlds, and hands them on in the shape the engine's bindings would have given:
// Runtime.bindingCalled for each report and Runtime.executionContextCreated/-Destroyed for
// each world the runtime starts or stops taking from, so that what reads them is the same.
#ifndef CEF_BROWSER_HOOKS_HOOK_REPORTS_H_
#define CEF_BROWSER_HOOKS_HOOK_REPORTS_H_

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "cef/browser/hooks/hook_documents.h"
#include "cef/browser/hooks/report_channel.h"
#include "cef/browser/threads/task_loop.h"
#include "cef/common/complain.h"
#include "cef/devtools/session.h"

namespace cefrt {

// UI thread; the engine's answers come through the UI loop. Made with std::make_shared: the
// answers hold it weakly, so none reaches it once it is gone.
class HookReports : public std::enable_shared_from_this<HookReports> {
 public:
  // Where the reports go, UI thread.
  using Sink = std::function<void(const devtools::Event& event)>;
  HookReports(TaskLoop& ui, Sink sink);
  HookReports(const HookReports&) = delete;
  HookReports& operator=(const HookReports&) = delete;

  // Takes the reports of |channels| from the session's frames: from each new document on,
  // and with kAlsoCurrent from the frames there now as well.
  void Watch(const devtools::Session& session, const std::vector<ReportChannel>& channels,
             HookDocuments documents);
  // A frame of the session has a new document (Page.frameNavigated).
  void OnDocument(const devtools::Session& session, const std::string& frame_id);
  // Runs |done| once every report the frame's hooks made before now has gone to the sink;
  // at once when the session has no hooks.
  void AfterReports(const devtools::Session& session, const std::string& frame_id,
                    std::function<void()> done);
  void OnSessionGone(const std::string& session_id);

 private:
  using ContextKey = std::pair<std::string, int>;  // session id, execution context id

  // Finds the world of |channel| in the frame's document, starts taking its reports if that
  // is not done yet, then runs |then| with its context id (0 when the frame has none).
  void OpenWorld(const devtools::Session& session, const std::string& frame_id,
                 const ReportChannel& channel, std::function<void(int context)> then);
  void OnWorld(const devtools::Session& session, const std::string& frame_id,
               const ReportChannel& channel, int context);
  // Asks for the world's next reports, once one is there.
  void WaitForReports(const devtools::Session& session, const ReportChannel& channel, int context);
  // Hands a take's answer on; false when the world is gone (or never had the channel).
  bool Deliver(const std::string& session_id, int context, const devtools::Reply& reply);
  void ForgetWorld(const std::string& session_id, int context);
  void Announce(const char* method, const std::string& session_id, nlohmann::json params);
  // Runs |task| on the UI thread while this lives. Any thread.
  std::function<void(devtools::Reply)> OnUi(
      std::function<void(HookReports& self, devtools::Reply reply)> task);

  TaskLoop& ui_;
  const Sink sink_;
  std::map<std::string, std::vector<ReportChannel>> channels_;  // by session id
  std::set<ContextKey> taking_;
  ComplainOnce dropped_;
};

}  // namespace cefrt

#endif  // CEF_BROWSER_HOOKS_HOOK_REPORTS_H_
