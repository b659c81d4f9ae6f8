// The X thread: runs posted tasks and dispatches X events, sleeping in poll() on the X
// connection and the task queue's wake-up fd. Never waits on another thread.
#ifndef CEF_X11_X_EVENT_LOOP_H_
#define CEF_X11_X_EVENT_LOOP_H_

#include <X11/Xlib.h>

#include <string>
#include <thread>

#include "cef/x11/task_queue.h"

namespace cefrt::x11 {

class XEventLoop {
 public:
  // Called on the X thread.
  class Delegate {
   public:
    virtual ~Delegate() = default;
    virtual void OnXEvent(XEvent& event) = 0;
    // After each batch of events; returning false ends the loop (the connection is lost).
    virtual bool OnBatchDone() = 0;
    // True when something is left for OnBatchDone, such as errors Xlib read meanwhile.
    virtual bool HasPendingWork() = 0;
    // The server closed the connection while the loop slept; the loop then ends.
    virtual void OnHangUp() = 0;
    // How long the loop may sleep before OnBatchDone must run again; -1 for no limit.
    virtual int WaitTimeoutMs() { return -1; }
  };

  XEventLoop(Display* display, Delegate* delegate);
  ~XEventLoop();  // Stop()s
  XEventLoop(const XEventLoop&) = delete;
  XEventLoop& operator=(const XEventLoop&) = delete;

  // From here on the display belongs to the X thread.
  bool Start(std::string* error);
  // Runs the tasks posted so far, then joins; later posts are kept but never run. Must not be
  // called on the X thread.
  void Stop();
  // Any thread. Tasks run in order; those posted after the connection is lost never run.
  void Post(TaskQueue::Task task);
  bool InLoopThread() const { return std::this_thread::get_id() == thread_.get_id(); }

 private:
  void Run();
  void RunTasks();
  bool DispatchEvents();
  bool IsIdle();
  bool WaitForWork();  // false on hang-up

  Display* const display_;
  Delegate* const delegate_;
  TaskQueue tasks_;
  bool quit_ = false;  // X thread
  std::thread thread_;
};

}  // namespace cefrt::x11

#endif  // CEF_X11_X_EVENT_LOOP_H_
