#include "cef/x11/x_event_loop.h"

#include <poll.h>

#include <cerrno>
#include <cstdlib>
#include <system_error>
#include <utility>

#include "cef/common/complain.h"

namespace cefrt::x11 {
namespace {

// Bounds a burst of events so posted tasks (answers to held keys) are not starved.
constexpr int kMaxEventsPerBatch = 256;

}  // namespace

XEventLoop::XEventLoop(Display* display, Delegate* delegate)
    : display_(display), delegate_(delegate) {}

XEventLoop::~XEventLoop() {
  Stop();
}

void XEventLoop::Stop() {
  if (!thread_.joinable()) return;
  if (InLoopThread()) {
    Complain("cefrt::x11: the X thread cannot stop itself");
    std::abort();
  }
  Post([this] { quit_ = true; });
  thread_.join();
}

bool XEventLoop::Start(std::string* error) {
  if (tasks_.wake_fd() < 0) {
    if (error) *error = "cannot create the X thread's wake-up eventfd";
    return false;
  }
  try {
    thread_ = std::thread(&XEventLoop::Run, this);
  } catch (const std::system_error& e) {
    if (error) *error = std::string("cannot start the X thread: ") + e.what();
    return false;
  }
  return true;
}

void XEventLoop::Post(TaskQueue::Task task) {
  tasks_.Post(std::move(task));
}

void XEventLoop::Run() {
  while (!quit_) {
    RunTasks();
    if (!DispatchEvents()) return;
    if (!quit_ && IsIdle() && !WaitForWork()) {
      delegate_->OnHangUp();
      return;
    }
  }
  XFlush(display_);
}

void XEventLoop::RunTasks() {
  for (TaskQueue::Task& task : tasks_.TakeAll()) task();
}

bool XEventLoop::DispatchEvents() {
  for (int i = 0; i < kMaxEventsPerBatch && XPending(display_) > 0; ++i) {
    XEvent event;
    XNextEvent(display_, &event);
    delegate_->OnXEvent(event);
  }
  return delegate_->OnBatchDone();
}

bool XEventLoop::IsIdle() {
  // XPending flushes and also takes in events that a reply already pulled into Xlib's
  // buffers, which poll() would not see on the socket; it may read errors too.
  return XPending(display_) == 0 && !delegate_->HasPendingWork();
}

bool XEventLoop::WaitForWork() {
  pollfd fds[] = {{ConnectionNumber(display_), POLLIN, 0}, {tasks_.wake_fd(), POLLIN, 0}};
  while (poll(fds, 2, delegate_->WaitTimeoutMs()) < 0 && errno == EINTR) {
  }
  // Seen here, a dead server never reaches Xlib's own lost-connection path, which leaves the
  // display lock in a bad state.
  return !(fds[0].revents & (POLLHUP | POLLERR | POLLNVAL));
}

}  // namespace cefrt::x11
