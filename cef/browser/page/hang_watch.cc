/*
 * Probes the renderer at a fixed interval and tells the hooks when it has been silent too long,
 * and again when it answers. Tick posts its own successor, and answers are posted to the UI
 * thread, so the state changes there. Posted tasks hold a weak pointer and a number, which makes
 * them harmless once the watch is gone or has moved on.
 */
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

namespace {

// Probes unanswered at once, at most: a hung renderer does not pile up more.
constexpr int kMaxUnanswered = 4;

}  // namespace

void HangWatch::Start() {
  CEFRT_REQUIRE_UI(ui_);
  if (running_) return;
  running_ = true;
  StartOver();
  Tick();
}

void HangWatch::Stop() {
  running_ = false;
  // Makes the queued tick stale, so a Start soon after does not leave two chains running.
  ++ticks_;
  StartOver();
}

void HangWatch::Rearm() {
  CEFRT_REQUIRE_UI(ui_);
  // told_ is kept: silence can be reported again after a full wait, and an answer still brings
  // responsive().
  quiet_ = false;
  last_heard_ = Clock::now();
}

void HangWatch::RendererEnded() {
  CEFRT_REQUIRE_UI(ui_);
  StartOver();
}

void HangWatch::StartOver() {
  ++renderer_;
  unanswered_ = 0;
  told_ = quiet_ = false;
  last_heard_ = Clock::now();
}

void HangWatch::Tick() {
  if (!running_) return;
  if (!hooks_.may_answer()) {
    // A dialog holds the page's scripts, and the probes with them: that is no hang.
    last_heard_ = Clock::now();
  } else {
    // With a 1000 ms interval and a 15000 ms wait, a hung renderer gets four probes in about the
    // first 3 s, then none, and is reported at the first tick from 15 s on.
    if (unanswered_ < kMaxUnanswered) SendProbe();
    if (!quiet_ && Clock::now() - last_heard_ >= wait_) {
      told_ = quiet_ = true;
      hooks_.unresponsive();
    }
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
  ++unanswered_;
  std::weak_ptr<HangWatch*> weak = self_;
  TaskLoop* ui = &ui_;
  const uint64_t renderer = renderer_;
  hooks_.probe([weak, ui, renderer] {
    ui->Post([weak, renderer] {
      if (auto self = weak.lock()) (*self)->OnAnswered(renderer);
    });
  });
}

void HangWatch::OnAnswered(uint64_t renderer) {
  // A late answer from before StartOver must not count for the present renderer.
  if (renderer != renderer_) return;
  if (unanswered_ > 0) --unanswered_;
  last_heard_ = Clock::now();
  quiet_ = false;
  // Cleared before the call, so one report of silence brings one responsive().
  if (std::exchange(told_, false)) hooks_.responsive();
}

}  // namespace cefrt
