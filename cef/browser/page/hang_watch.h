// Whether a page's renderer still responds: a cheap probe of its main frame, one at a time,
// and a notice when one has gone unanswered for too long.
#ifndef CEF_BROWSER_PAGE_HANG_WATCH_H_
#define CEF_BROWSER_PAGE_HANG_WATCH_H_

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

#include "cef/browser/threads/task_loop.h"

namespace cefrt {

// UI thread throughout. The engine shows no "unresponsive" dialog under the pipe, so the
// runtime finds a hung renderer itself: a renderer busy in a script answers nothing, not even
// an evaluation of "0", until the script ends. A probe goes out on every tick while fewer than
// a few are unanswered, so one answer the engine drops (a document swapped meanwhile) is made
// up for by the next: the renderer is unresponsive when it answered none for the whole wait.
class HangWatch {
 public:
  struct Hooks {
    // Sends one probe; |answered| runs on any thread when the renderer (or the engine for it)
    // answers.
    std::function<void(std::function<void()> answered)> probe;
    // False while the page cannot answer for a reason of its own (a JavaScript dialog is up).
    std::function<bool()> may_answer;
    // The probe has gone unanswered for the whole wait; the watch stays quiet until Rearm.
    std::function<void()> unresponsive;
    // A probe is answered after |unresponsive|.
    std::function<void()> responsive;
  };

  HangWatch(TaskLoop& ui, Hooks hooks, int64_t unresponsive_after_ms,
            int64_t probe_interval_ms = 1000);
  ~HangWatch();
  HangWatch(const HangWatch&) = delete;
  HangWatch& operator=(const HangWatch&) = delete;

  // Starts probing; again after Stop.
  void Start();
  void Stop();
  // After a notice: tells again if the renderer stays silent for another full wait.
  void Rearm();
  // The renderer is gone: its unanswered probe no longer counts, and no "responsive" follows.
  void RendererEnded();
  bool told_unresponsive() const { return told_; }

 private:
  using Clock = std::chrono::steady_clock;
  void Tick();
  void SendProbe();
  void OnAnswered(uint64_t renderer);
  void StartOver();

  TaskLoop& ui_;
  const Hooks hooks_;
  const std::chrono::milliseconds wait_;
  const int64_t interval_ms_;
  bool running_ = false;
  uint64_t ticks_ = 0;     // a Stop and Start leave the old tick chain behind
  uint64_t renderer_ = 0;  // answers of an earlier renderer no longer count
  int unanswered_ = 0;
  Clock::time_point last_heard_;  // the last answer, or when the wait last started over
  bool told_ = false;             // the owner heard "unresponsive" and no "responsive" since
  bool quiet_ = false;            // told, and no Rearm since
  // Posted tasks hold it weakly: one that runs after the watch has gone does nothing.
  const std::shared_ptr<HangWatch*> self_ = std::make_shared<HangWatch*>(this);
};

}  // namespace cefrt

#endif  // CEF_BROWSER_PAGE_HANG_WATCH_H_
