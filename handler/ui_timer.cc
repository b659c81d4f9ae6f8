#include "handler/ui_timer.h"

#include <utility>

#include "include/cef_task.h"

class UiTimer::Task : public CefTask {
 public:
  Task(std::weak_ptr<State> state, std::function<void()> fire)
      : state_(std::move(state)), generation_(state_.lock()->generation), fire_(std::move(fire)) {}

  void Execute() override {
    std::shared_ptr<State> state = state_.lock();
    if (!state || state->generation != generation_) return;
    state->pending = false;
    fire_();
  }

 private:
  const std::weak_ptr<State> state_;
  const uint64_t generation_;
  const std::function<void()> fire_;

  IMPLEMENT_REFCOUNTING(Task);
};

UiTimer::UiTimer() : state_(std::make_shared<State>()) {}

UiTimer::~UiTimer() {
  Stop();
}

void UiTimer::Start(int64_t delay_ms, std::function<void()> fire) {
  Stop();
  state_->pending = CefPostDelayedTask(TID_UI, new Task(state_, std::move(fire)), delay_ms);
}

void UiTimer::Stop() {
  ++state_->generation;
  state_->pending = false;
}
