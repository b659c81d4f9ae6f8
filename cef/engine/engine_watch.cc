/*
 * Reports an unexpected end of the engine from two sources: a closed pipe, which starts a bounded
 * poll for the exit status, and a start-up timer. Both arrive as posted steps that check the
 * shared flags first, so whichever reports first silences the other.
 */
#include "cef/engine/engine_watch.h"

namespace cefrt {

namespace {

// The pipe closes a moment before the exit status can be read: ask again rather than block.
constexpr int kExitStatusPolls = 20;
constexpr int64_t kExitStatusPollMs = 25;

}  // namespace

EngineWatch::EngineWatch(Engine& engine, PostDelayed post, Ended on_ended,
                         std::chrono::milliseconds startup_timeout)
    : engine_(engine),
      post_(std::move(post)),
      on_ended_(std::move(on_ended)),
      startup_timeout_(startup_timeout) {
  // Reader thread: hand the close to the watch's thread.
  std::weak_ptr<EngineWatch*> weak = self_;
  PostDelayed post_copy = post_;
  // The callback may outlive the watch, so it captures no this; the weak pointer is locked only in
  // the posted task.
  engine_.connection().OnClosed([weak, post_copy] {
    post_copy(
        [weak] {
          if (auto self = weak.lock()) (*self)->OnPipeClosed();
        },
        0);
  });
  PostLater(&EngineWatch::OnStartupTimeout, startup_timeout_.count());
}

void EngineWatch::PostLater(void (EngineWatch::*step)(), int64_t delay_ms) {
  std::weak_ptr<EngineWatch*> weak = self_;
  post_(
      [weak, step] {
        if (auto self = weak.lock()) ((*self)->*step)();
      },
      delay_ms);
}

void EngineWatch::OnPipeClosed() {
  exit_polls_left_ = kExitStatusPolls;
  CheckExit();
}

void EngineWatch::CheckExit() {
  if (shutting_down_ || reported_) return;
  std::string how;
  if (engine_.HasExited(&how)) {
    Report("the engine (pid " + std::to_string(engine_.pid()) + ") ended unexpectedly: " + how);
  } else if (exit_polls_left_-- > 0) {
    // From 20, this posts 20 more checks 25 ms apart; the 21st, about 500 ms after the close,
    // gives up.
    PostLater(&EngineWatch::CheckExit, kExitStatusPollMs);
  } else {
    Report("the engine closed its control pipe unexpectedly");
    engine_.Kill();
  }
}

void EngineWatch::OnStartupTimeout() {
  if (shutting_down_ || reported_ || window_shown_) return;
  // Reporting comes before the kill, so the pipe close that the kill causes finds reported_ set
  // and adds no second reason.
  Report("the engine showed no window within " + std::to_string(startup_timeout_.count() / 1000) +
         " s");
  engine_.Kill();
}

void EngineWatch::Report(const std::string& reason) {
  reported_ = true;
  on_ended_(reason);
}

}  // namespace cefrt
