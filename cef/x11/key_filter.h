// The native key pre-filter: a synchronous passive grab of every key on each engine window, so
// that the server holds each key event until the filter answers. A held event is offered to
// the decider; "swallow" drops it (SyncKeyboard), "pass" gives it back to the engine as if
// never grabbed (ReplayKeyboard). Mouse buttons 8 and 9 (history steps) and the wheel with
// Control held (zoom) are grabbed and dropped. X thread only, and never waits: an answer that
// misses the deadline is a swallow.
#ifndef CEF_X11_KEY_FILTER_H_
#define CEF_X11_KEY_FILTER_H_

#include <X11/Xlib.h>

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>

#include "cef/common/thread_annotations.h"
#include "cef/x11/key_mapping.h"
#include "cef/x11/x11_types.h"
#include "cef/x11/x_error_trap.h"
#include "cef/x11/x_event_loop.h"

namespace cefrt::x11 {

class KeyFilter {
 public:
  static constexpr std::chrono::milliseconds kDefaultDeadline{200};

  KeyFilter(Display* display, Window root);
  ~KeyFilter();
  KeyFilter(const KeyFilter&) = delete;
  KeyFilter& operator=(const KeyFilter&) = delete;

  // Answers reach the filter through |loop|'s tasks. Detach before the loop goes; answers
  // given afterwards are dropped. Any thread while the X thread is stopped.
  void Attach(XEventLoop* loop);
  void Detach();
  // Without a decider every key is swallowed.
  void SetHandlers(KeyFilterHandlers handlers);
  void set_deadline(std::chrono::milliseconds deadline) { deadline_ = deadline; }
  // Grabs every key, buttons 8 and 9 and Ctrl+wheel on |window|. A failed grab goes to on_failure.
  void Filter(Window window);
  // The window is gone (its grabs went with it).
  void Forget(Window window);

  // True for events the filter consumed.
  bool OnEvent(XEvent& event);
  // True for errors of the filter's own grab requests.
  bool OnError(const XErrorRecord& error);
  // Swallows a held event whose answer is overdue; returns the milliseconds until the next
  // deadline, or -1 when nothing is held.
  int CheckDeadline();

 private:
  struct Held {
    uint64_t id = 0;
    Window window = 0;
    Time time = 0;
    unsigned keycode = 0;
    bool press = false;
    // The release of the key that started the grab ends it: the server has already let the
    // keyboard go, and an answer would fall on the next grab.
    bool frozen = true;
    std::chrono::steady_clock::time_point since;
  };
  // Where answers come from: any thread, for as long as the filter lives.
  struct AnswerChannel {
    Mutex mutex;
    XEventLoop* loop GUARDED_BY(mutex) = nullptr;
  };

  bool OnKey(XKeyEvent& event);
  void OnRawEvent(XEvent& event);
  NativeKey Describe(XKeyEvent& event, bool press);
  KeyAnswer MakeAnswer(uint64_t id);
  void Answer(uint64_t id, bool swallow);
  void Release(const Held& held, bool swallow);
  void ReadModifierMasks();
  void SelectRawKeyEvents();

  Display* const display_;
  const Window root_;
  std::shared_ptr<AnswerChannel> channel_;
  KeyFilterHandlers handlers_;
  std::chrono::milliseconds deadline_ = kDefaultDeadline;
  std::map<Window, std::pair<unsigned long, unsigned long>> grab_serials_;
  ModifierMasks masks_;
  int xi_opcode_ = -1;
  uint64_t next_id_ = 1;
  std::optional<Held> held_;
  std::set<unsigned> down_;    // keys pressed and not yet released, as far as we know
  std::set<unsigned> passed_;  // keys whose press went to the engine
  // The key whose press started the current grab, while one is active.
  std::optional<unsigned> grab_key_;
};

}  // namespace cefrt::x11

#endif  // CEF_X11_KEY_FILTER_H_
