// The watch over the engine's life: its pipe closing, its exit status, the start-up timeout.
#ifndef CEF_ENGINE_ENGINE_WATCH_H_
#define CEF_ENGINE_ENGINE_WATCH_H_

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "cef/engine/engine.h"

namespace cefrt {

// Tells its owner once, with a one-line reason, when the engine ended on its own: its pipe
// closed (then it waits, bounded, for the exit status, which follows a moment later), or it
// showed no window in time (then the watch kills it). Everything but the pipe's close runs on
// the thread that |post| posts to (the UI thread); the close is handed there.
class EngineWatch {
 public:
  using Task = std::function<void()>;
  using PostDelayed = std::function<void(Task task, int64_t delay_ms)>;
  using Ended = std::function<void(const std::string& reason)>;

  // Watches |engine| (which must outlive it) from now on; the start-up timeout starts now.
  // Registers on the engine's connection, so construct it before Engine::Start; |post| must
  // stay callable until that connection has closed (its close is posted, whenever it comes).
  EngineWatch(Engine& engine, PostDelayed post, Ended on_ended,
              std::chrono::milliseconds startup_timeout);
  ~EngineWatch() = default;
  EngineWatch(const EngineWatch&) = delete;
  EngineWatch& operator=(const EngineWatch&) = delete;

  // The first browser window is here: the start-up timeout no longer applies.
  void FirstWindowShown() { window_shown_ = true; }
  // The engine's end is expected from now on: nothing more is reported. Any thread (a
  // signal's stop calls it before it kills the engine).
  void ShuttingDown() { shutting_down_ = true; }

 private:
  void PostLater(void (EngineWatch::*step)(), int64_t delay_ms);
  void OnPipeClosed();
  void CheckExit();
  void OnStartupTimeout();
  void Report(const std::string& reason);

  Engine& engine_;
  const PostDelayed post_;
  const Ended on_ended_;
  const std::chrono::milliseconds startup_timeout_;
  bool window_shown_ = false;
  std::atomic<bool> shutting_down_{false};
  bool reported_ = false;
  int exit_polls_left_ = 0;
  // Posted steps hold it weakly: one that runs after the watch has gone does nothing.
  const std::shared_ptr<EngineWatch*> self_ = std::make_shared<EngineWatch*>(this);
};

}  // namespace cefrt

#endif  // CEF_ENGINE_ENGINE_WATCH_H_
