#include "cef/x11/x_error_trap.h"

#include <map>
#include <mutex>
#include <utility>

#include "cef/common/thread_annotations.h"

namespace cefrt::x11 {
namespace {

struct Registry {
  Mutex mutex;
  std::map<Display*, XErrorTrap*> traps GUARDED_BY(mutex);
  XErrorHandler previous = nullptr;
  XIOErrorHandler previous_io = nullptr;
};

bool HasTrap(Registry& registry, Display* display) {
  MutexLock lock(registry.mutex);
  return registry.traps.count(display) > 0;
}

Registry& TheRegistry() {
  static Registry* registry = new Registry;  // never destroyed: Xlib may call in at exit
  return *registry;
}

}  // namespace

XErrorTrap::XErrorTrap(Display* display) : display_(display) {
  Registry& registry = TheRegistry();
  static std::once_flag installed;
  std::call_once(installed, [&registry] {
    registry.previous = XSetErrorHandler(&OnProtocolError);
    registry.previous_io = XSetIOErrorHandler(&OnIoError);
  });
  {
    MutexLock lock(registry.mutex);
    registry.traps[display_] = this;
  }
  // Xlib calls exit() after a lost connection unless both the process-wide IO handler and
  // this per-display exit handler return.
  XSetIOErrorExitHandler(display_, &OnConnectionLost, this);
}

XErrorTrap::~XErrorTrap() {
  Registry& registry = TheRegistry();
  MutexLock lock(registry.mutex);
  auto it = registry.traps.find(display_);
  if (it != registry.traps.end() && it->second == this) registry.traps.erase(it);
}

std::vector<XErrorRecord> XErrorTrap::TakeErrors() {
  MutexLock lock(TheRegistry().mutex);
  return std::exchange(errors_, {});
}

bool XErrorTrap::has_errors() const {
  MutexLock lock(TheRegistry().mutex);
  return !errors_.empty();
}

int XErrorTrap::OnProtocolError(Display* display, XErrorEvent* event) {
  Registry& registry = TheRegistry();
  XErrorHandler previous = nullptr;
  {
    MutexLock lock(registry.mutex);
    auto it = registry.traps.find(display);
    if (it != registry.traps.end()) {
      it->second->errors_.push_back(
          {event->error_code, event->request_code, event->resourceid, event->serial});
      return 0;
    }
    previous = registry.previous;
  }
  return previous ? previous(display, event) : 0;
}

int XErrorTrap::OnIoError(Display* display) {
  Registry& registry = TheRegistry();
  // Returning lets Xlib go on to the display's exit handler, which sets the flag.
  if (HasTrap(registry, display) || !registry.previous_io) return 0;
  return registry.previous_io(display);
}

void XErrorTrap::OnConnectionLost(Display*, void* trap) {
  static_cast<XErrorTrap*>(trap)->connection_lost_.store(true);
}

}  // namespace cefrt::x11
