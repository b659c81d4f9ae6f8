#ifndef QUINTAR_HANDLER_UI_TIMER_H_
#define QUINTAR_HANDLER_UI_TIMER_H_

#include <cstdint>
#include <functional>
#include <memory>

// One pending call on the UI thread, through the framework's delayed tasks. Starting it again
// replaces the pending call; a call whose timer was stopped or destroyed does not run. UI thread.
class UiTimer {
 public:
  UiTimer();
  ~UiTimer();
  UiTimer(const UiTimer&) = delete;
  UiTimer& operator=(const UiTimer&) = delete;

  void Start(int64_t delay_ms, std::function<void()> fire);
  void Stop();
  bool pending() const { return state_->pending; }

 private:
  struct State {
    uint64_t generation = 0;
    bool pending = false;
  };
  class Task;

  const std::shared_ptr<State> state_;
};

#endif  // QUINTAR_HANDLER_UI_TIMER_H_
