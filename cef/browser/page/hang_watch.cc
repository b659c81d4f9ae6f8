#include "cef/browser/page/hang_watch.h"

#include <utility>

#include "cef/browser/threads/thread_check.h"

namespace cefrt {

HangWatch::HangWatch(TaskLoop& ui, Hooks hooks, int64_t unresponsive_after_ms,
                     int64_t probe_interval_ms)
    : ui_(ui),
      hooks_(std::move(hooks)),
      wait_(unresponsive_after_ms),
      interval_ms_(probe_interval_ms) {}

HangWatch::~HangWatch() = default;

void HangWatch::Start() {
  CEFRT_REQUIRE_UI(ui_);
  if (running_) return;
  running_ = true;
  Tick();
}

void HangWatch::Stop() {
  running_ = false;
  ++ticks_;
  awaiting_ = false;
  told_ = quiet_ = false;
}

void HangWatch::Rearm() {
  CEFRT_REQUIRE_UI(ui_);
  quiet_ = false;
  silent_since_ = Clock::now();
}

void HangWatch::RendererEnded() {
  CEFRT_REQUIRE_UI(ui_);
  awaiting_ = false;
  told_ = quiet_ = false;
}

void HangWatch::Tick() {
  if (!running_) return;
  if (!awaiting_) {
    SendProbe();
  } else if (!hooks_.may_answer()) {
    // A dialog holds the page's scripts, and the probe with them: that is no hang.
    silent_since_ = Clock::now();
  } else if (!quiet_ && Clock::now() - silent_since_ >= wait_) {
    told_ = quiet_ = true;
    hooks_.unresponsive();
  }
  std::weak_ptr<HangWatch*> weak = self_;
  const uint64_t tick = ++ticks_;
  ui_.PostDelayed(
      [weak, tick] {
        if (auto self = weak.lock(); self && (*self)->ticks_ == tick) (*self)->Tick();
      },
      interval_ms_);
}

void HangWatch::SendProbe() {
  awaiting_ = true;
  const uint64_t probe = ++probe_;
  silent_since_ = Clock::now();
  std::weak_ptr<HangWatch*> weak = self_;
  TaskLoop* ui = &ui_;
  hooks_.probe([weak, ui, probe] {
    ui->Post([weak, probe] {
      if (auto self = weak.lock()) (*self)->OnAnswered(probe);
    });
  });
}

void HangWatch::OnAnswered(uint64_t probe) {
  if (!awaiting_ || probe != probe_) return;
  awaiting_ = false;
  quiet_ = false;
  if (std::exchange(told_, false)) hooks_.responsive();
}

}  // namespace cefrt
