#include "cef/x11/x11_services.h"

#include <X11/Xlib.h>
#include <unistd.h>

#include <cstdlib>
#include <utility>
#include <vector>

#include "cef/common/thread_annotations.h"
#include "cef/x11/x_error_trap.h"
#include "cef/x11/x_event_loop.h"
#include "cef/x11/x_thread_state.h"

namespace cefrt::x11 {
namespace {

// Tells an unset or empty DISPLAY from one that names a display which could not be opened.
std::string OpenError(const char* name) {
  if (!name || !*name) return "DISPLAY is not set; start an X server and set DISPLAY (e.g. :0)";
  const std::string quoted = std::string("\"") + name + "\"";
  return "cannot open X display " + quoted + " (DISPLAY=" + quoted +
         "); start an X server or set DISPLAY";
}

// Xlib's lost-connection path leaves its display lock unusable (XCloseDisplay then hangs for
// good). Such a display keeps its memory for the life of the process, in plain sight.
void AbandonDisplay(Display* display) {
  static auto* abandoned = new std::vector<Display*>;
  static Mutex mutex;
  close(ConnectionNumber(display));
  MutexLock lock(mutex);
  abandoned->push_back(display);
}

}  // namespace

void X11Services::DisplayCloser::operator()(Display* display) const {
  XCloseDisplay(display);
}

std::unique_ptr<X11Services> X11Services::Open(std::string* error) {
  const char* name = std::getenv("DISPLAY");
  Display* display = nullptr;
  if (name && *name) {
    // Has to come before XOpenDisplay, since a display opened earlier gets no lock.
    XInitThreads();  // the process may have other connections on other threads
    display = XOpenDisplay(name);
  }
  if (!display) {
    if (error) *error = OpenError(name);
    return nullptr;
  }
  std::unique_ptr<X11Services> services(new X11Services(display));
  // Start has already set state_ and loop_ when it fails, so the destructor that runs here goes
  // through its whole stop sequence.
  if (!services->Start(error)) return nullptr;
  return services;
}

X11Services::X11Services(Display* display)
    : trap_(std::make_unique<XErrorTrap>(display)), display_(display) {}

X11Services::~X11Services() {
  // Stopped in place: callbacks of the last tasks may still call into this object.
  if (loop_) loop_->Stop();
  // Answers still on their way must not reach a loop that is gone.
  if (state_) state_->keys().Detach();
  // The loop goes before the state, because it and the closures from PostToState hold raw pointers
  // to that state.
  loop_.reset();
  state_.reset();
  // Released from display_, so that DisplayCloser does not run on it; a display whose connection
  // is intact is left for display_ to close.
  if (trap_->connection_lost()) AbandonDisplay(display_.release());
}

bool X11Services::Start(std::string* error) {
  state_ = std::make_unique<XThreadState>(display_.get(), trap_.get());
  loop_ = std::make_unique<XEventLoop>(display_.get(), state_.get());
  // The loop needs the state and the keys need the loop, so this link is made once both exist, and
  // before the loop starts.
  state_->keys().Attach(loop_.get());
  return loop_->Start(error);
}

void X11Services::PostToState(std::function<void(XThreadState&)> task) {
  // The raw state pointer holds because the destructor stops the loop before it resets state_.
  loop_->Post([state = state_.get(), task = std::move(task)] { task(*state); });
}

void X11Services::WatchClientWindowsOf(pid_t pid, std::function<void(WindowId)> on_new_window) {
  // Without mutable the captured callback would be const, and std::move would copy it instead.
  PostToState([pid, on_new_window = std::move(on_new_window)](XThreadState& state) mutable {
    state.finder().Watch(pid, std::move(on_new_window));
  });
}

void X11Services::Watch(WindowId window, WindowCallbacks callbacks) {
  PostToState([window, callbacks = std::move(callbacks)](XThreadState& state) mutable {
    state.watcher().Watch(window, std::move(callbacks));
  });
}

void X11Services::Unwatch(WindowId window) {
  PostToState([window](XThreadState& state) { state.watcher().Unwatch(window); });
}

void X11Services::Maximize(WindowId window) {
  PostToState([window](XThreadState& state) { state.duties().Maximize(window); });
}

void X11Services::Minimize(WindowId window) {
  PostToState([window](XThreadState& state) { state.duties().Minimize(window); });
}

void X11Services::Show(WindowId window) {
  PostToState([window](XThreadState& state) { state.duties().Show(window); });
}

void X11Services::Hide(WindowId window) {
  PostToState([window](XThreadState& state) { state.duties().Hide(window); });
}

void X11Services::Resize(WindowId window, int width, int height) {
  PostToState([=](XThreadState& state) { state.duties().Resize(window, width, height); });
}

void X11Services::Activate(WindowId window) {
  PostToState([window](XThreadState& state) {
    // Activation happens only when the stamped event returns. Activating A and then B keeps that
    // order, as answers are served first in, first out. The state reference outlives the posted
    // task, since the state lasts until the loop is gone.
    state.server_time().Request(
        [&state, window](Time time) { state.duties().Activate(window, time); });
  });
}

void X11Services::SetTitle(WindowId window, std::string utf8) {
  PostToState(
      [window, utf8 = std::move(utf8)](XThreadState& state) { state.titles().Keep(window, utf8); });
}

void X11Services::RequestClose(WindowId window) {
  PostToState([window](XThreadState& state) {
    state.server_time().Request(
        [&state, window](Time time) { state.duties().RequestClose(window, time); });
  });
}

void X11Services::FilterKeysOf(WindowId window) {
  PostToState([window](XThreadState& state) { state.keys().Filter(window); });
}

void X11Services::SetKeyFilterHandlers(KeyFilterHandlers handlers) {
  PostToState([handlers = std::move(handlers)](XThreadState& state) mutable {
    state.keys().SetHandlers(std::move(handlers));
  });
}

void X11Services::SetKeyDeadline(std::chrono::milliseconds deadline) {
  PostToState([deadline](XThreadState& state) { state.keys().set_deadline(deadline); });
}

void X11Services::Post(std::function<void(Display*)> task) {
  PostToState([task = std::move(task)](XThreadState& state) { task(state.display()); });
}

bool X11Services::InXThread() const {
  return loop_->InLoopThread();
}

int X11Services::AddEventFilter(XEventFilter filter) {
  // The id is handed out at once, so the caller can already name the filter before the posted task
  // has installed it.
  const int id = next_filter_id_++;
  PostToState([id, filter = std::move(filter)](XThreadState& state) mutable {
    state.AddEventFilter(id, std::move(filter));
  });
  return id;
}

void X11Services::RemoveEventFilter(int id) {
  // Takes effect when the task runs, so the filter can still see events after this returns; what
  // it captures must live on until then.
  PostToState([id](XThreadState& state) { state.RemoveEventFilter(id); });
}

void X11Services::SetConnectionLostHandler(std::function<void()> handler) {
  PostToState([handler = std::move(handler)](XThreadState& state) mutable {
    state.SetConnectionLostHandler(std::move(handler));
  });
}

}  // namespace cefrt::x11
