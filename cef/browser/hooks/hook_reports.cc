/*
 * Keeps an evaluation waiting in each isolated world it takes from and turns every answer into
 * events for the sink. Watch records a session's channels; OpenWorld then resolves a frame and a
 * world name to an execution context, and OnWorld starts the loop for a context seen for the first
 * time. In that loop WaitForReports hands its answer to Deliver and asks again until Deliver
 * fails, which ends in ForgetWorld. The two containers, channels_ and taking_, are touched on the
 * UI thread alone, because OnUi moves each reply there first.
 */
#include "cef/browser/hooks/hook_reports.h"

#include <algorithm>

#include "cef/devtools/protocol.h"

namespace cefrt {

namespace {

// Every frame id of a Page.getFrameTree answer's tree.
void CollectFrames(const nlohmann::json& tree, std::vector<std::string>& out) {
  // Parents are listed before their children, and a node without an id is left out while its
  // children are still visited.
  const std::string id = devtools::StringField(devtools::ObjectField(tree, "frame"), "id");
  if (!id.empty()) out.push_back(id);
  for (const nlohmann::json& child : devtools::ArrayField(tree, "childFrames")) {
    CollectFrames(child, out);
  }
}

// A failed reply gives 0, which the callers read as "no world".
int ContextOf(const devtools::Reply& reply) {
  return reply.ok ? devtools::IntField(reply.result, "executionContextId") : 0;
}

// With |wait| the answer is held back until the expression's promise settles. returnByValue makes
// the answer carry the JSON itself instead of an object handle, and Deliver depends on that.
nlohmann::json Evaluation(const char* expression, int context, bool wait) {
  return {{"expression", expression},
          {"contextId", context},
          {"awaitPromise", wait},
          {"returnByValue", true},
          {"silent", true}};
}

}  // namespace

HookReports::HookReports(TaskLoop& ui, Sink sink) : ui_(ui), sink_(std::move(sink)) {}

void HookReports::Watch(const devtools::Session& session,
                        const std::vector<ReportChannel>& channels, HookDocuments documents) {
  // One taker per world: hooks that share a world share its queue.
  std::vector<ReportChannel>& watched = channels_[session.id()];
  std::vector<ReportChannel> fresh;
  for (const ReportChannel& channel : channels) {
    const auto same_world = [&](const ReportChannel& other) {
      return other.world == channel.world;
    };
    // Only the world is compared, so of two channels in "cefrt" the first is kept and the second
    // adds nothing. As |watched| grows inside the loop, this also holds for duplicates within one
    // call.
    if (std::none_of(watched.begin(), watched.end(), same_world)) {
      watched.push_back(channel);
      fresh.push_back(channel);
    }
  }
  // With kNewOnly nothing is opened here: OnDocument does it as each new document arrives.
  if (fresh.empty() || documents != HookDocuments::kAlsoCurrent) return;
  session.Send("Page.getFrameTree", nlohmann::json::object(),
               OnUi([session, channels = fresh](HookReports& self, devtools::Reply reply) {
                 if (!reply.ok) return;
                 std::vector<std::string> frames;
                 CollectFrames(devtools::ObjectField(reply.result, "frameTree"), frames);
                 for (const std::string& frame : frames) {
                   for (const ReportChannel& channel : channels) {
                     // Nothing is left to do afterwards, since OpenWorld itself starts the taking.
                     self.OpenWorld(session, frame, channel, [](int) {});
                   }
                 }
               }));
}

void HookReports::OnDocument(const devtools::Session& session, const std::string& frame_id) {
  const auto watched = channels_.find(session.id());
  if (watched == channels_.end() || frame_id.empty()) return;
  for (const ReportChannel& channel : watched->second) {
    OpenWorld(session, frame_id, channel, [](int) {});
  }
}

void HookReports::AfterReports(const devtools::Session& session, const std::string& frame_id,
                               std::function<void()> done) {
  const auto watched = channels_.find(session.id());
  if (watched == channels_.end() || frame_id.empty()) return done();
  // Shared by all copies of |finish|. With two worlds it starts at 2, the first answer leaves 1,
  // and the second reaches 0 and runs |done|.
  auto remaining = std::make_shared<size_t>(watched->second.size());
  auto finish = [remaining, done = std::move(done)] {
    if (--*remaining == 0) done();
  };
  for (const ReportChannel& channel : watched->second) {
    // The raw |this| holds because OpenWorld runs this callback inside an OnUi task, which keeps
    // the object alive for the length of the call.
    OpenWorld(session, frame_id, channel, [this, session, channel, finish](int context) {
      // A frame without the world still counts as finished, or |done| would wait for it forever.
      if (context == 0) return finish();
      // Answered in the world's order: after every report made before it.
      session.Send(
          "Runtime.evaluate", Evaluation(TakeReportsExpression(), context, false),
          OnUi([session, channel, context, finish](HookReports& self, devtools::Reply reply) {
            // The result is ignored on purpose: noticing that a world has gone is left to the loop
            // in WaitForReports.
            self.Deliver(session.id(), context, reply);
            finish();
          }));
    });
  }
}

void HookReports::OnSessionGone(const std::string& session_id) {
  channels_.erase(session_id);
  // Keys sort by session id and then context, so this is the session's first entry. With {A,3},
  // {A,7}, {B,1}, removing A erases two entries and stops at B. No destroyed events are announced
  // on this path.
  auto it = taking_.lower_bound({session_id, INT32_MIN});
  while (it != taking_.end() && it->first == session_id) it = taking_.erase(it);
}

void HookReports::OpenWorld(const devtools::Session& session, const std::string& frame_id,
                            const ReportChannel& channel, std::function<void(int context)> then) {
  // The world the hook's script runs in: the engine keeps one world of a name per document.
  session.Send("Page.createIsolatedWorld", {{"frameId", frame_id}, {"worldName", channel.world}},
               OnUi([session, frame_id, channel, then = std::move(then)](HookReports& self,
                                                                         devtools::Reply reply) {
                 const int context = ContextOf(reply);
                 // Comes before |then|, so the world is announced before anything |then| delivers
                 // from it.
                 if (context != 0) self.OnWorld(session, frame_id, channel, context);
                 then(context);
               }));
}

void HookReports::OnWorld(const devtools::Session& session, const std::string& frame_id,
                          const ReportChannel& channel, int context) {
  // AfterReports and OnDocument can reach a context that is already being taken from. A failed
  // insert means its loop is running, and going on would announce it twice and start a second
  // loop.
  if (!taking_.insert({session.id(), context}).second) return;
  Announce("Runtime.executionContextCreated", session.id(),
           {{"context",
             {{"id", context}, {"name", channel.world}, {"auxData", {{"frameId", frame_id}}}}}});
  WaitForReports(session, channel, context);
}

void HookReports::WaitForReports(const devtools::Session& session, const ReportChannel& channel,
                                 int context) {
  session.Send("Runtime.evaluate", Evaluation(WaitForReportsExpression(), context, true),
               OnUi([session, channel, context](HookReports& self, devtools::Reply reply) {
                 // The next wait is sent only from the answer to the last one, so a world's loop
                 // has one wait open at a time and the stack does not grow.
                 if (self.Deliver(session.id(), context, reply)) {
                   self.WaitForReports(session, channel, context);
                 } else {
                   // The document (or its whole session) has gone.
                   self.ForgetWorld(session.id(), context);
                 }
               }));
}

bool HookReports::Deliver(const std::string& session_id, int context,
                          const devtools::Reply& reply) {
  // An exception in the script arrives as a successful reply with exceptionDetails, so reply.ok
  // alone is not enough.
  if (!reply.ok || !reply.result.is_object() || reply.result.contains("exceptionDetails")) {
    return false;
  }
  const nlohmann::json& batch =
      devtools::ObjectField(devtools::ObjectField(reply.result, "result"), "value");
  const nlohmann::json* reports = devtools::FindField(batch, "reports");
  // A missing list means failure, but an empty one is a valid batch and keeps the loop going.
  if (!reports || !reports->is_array()) return false;
  if (devtools::NumberField(batch, "dropped") > 0) {
    dropped_.Say("a page made hook reports faster than they were taken; the oldest were dropped");
  }
  // A malformed entry is skipped by itself; the rest of the batch still goes out in order.
  for (const nlohmann::json& report : *reports) {
    // [the hook's function, its payload]
    if (!report.is_array() || report.size() != 2 || !report[0].is_string() ||
        !report[1].is_string()) {
      continue;
    }
    Announce("Runtime.bindingCalled", session_id,
             {{"name", report[0]}, {"payload", report[1]}, {"executionContextId", context}});
  }
  return true;
}

void HookReports::ForgetWorld(const std::string& session_id, int context) {
  // Nothing to erase means the world was already dropped, for instance by OnSessionGone, and its
  // late answer must not announce an end.
  if (taking_.erase({session_id, context}) == 0) return;
  Announce("Runtime.executionContextDestroyed", session_id, {{"executionContextId", context}});
}

void HookReports::Announce(const char* method, const std::string& session_id,
                           nlohmann::json params) {
  sink_(devtools::Event{method, session_id, std::move(params)});
}

std::function<void(devtools::Reply)> HookReports::OnUi(
    std::function<void(HookReports& self, devtools::Reply reply)> task) {
  // Reader thread.
  return [weak = weak_from_this(), ui = &ui_, task = std::move(task)](devtools::Reply reply) {
    // The weak pointer is locked on the UI thread, not here, so the object stays alive while
    // |task| runs. The loop is held by plain pointer and must outlive any reply still to come.
    ui->Post([weak, task, reply = std::move(reply)]() mutable {
      if (std::shared_ptr<HookReports> self = weak.lock()) task(*self, std::move(reply));
    });
  };
}

}  // namespace cefrt
