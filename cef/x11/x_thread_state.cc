/*
 * Connects the event loop to the parts that deal with windows, titles and keys. An event passes
 * the time probe, the key filter and the added filters, any of which may consume it, before the
 * finder, watcher and titles see it. Errors take another path: the trap records them and they are
 * handed out after each batch.
 */
#include "cef/x11/x_thread_state.h"

#include <utility>

namespace cefrt::x11 {
namespace {

bool MeansWindowGone(const XErrorRecord& error) {
  return error.error_code == BadWindow || error.error_code == BadDrawable;
}

}  // namespace

// The root's event mask is selected last, once the parts exist. XSelectInput replaces this
// connection's whole mask for a window, so a later call on the root must include both of these
// bits.
XThreadState::XThreadState(Display* display, XErrorTrap* trap)
    : display_(display),
      trap_(trap),
      root_(DefaultRootWindow(display)),
      atoms_(XAtoms::Intern(display)),
      server_time_(display, root_, atoms_.server_time_probe),
      finder_(display, root_, atoms_),
      watcher_(display),
      duties_(display, root_, atoms_),
      titles_(display, atoms_, duties_),
      keys_(display, root_) {
  // _NET_CLIENT_LIST changes, and top-level windows coming and going when no manager runs.
  XSelectInput(display_, root_, PropertyChangeMask | SubstructureNotifyMask);
}

void XThreadState::AddEventFilter(int id, XEventFilter filter) {
  filters_[id] = std::move(filter);
}

void XThreadState::RemoveEventFilter(int id) {
  filters_.erase(id);
}

void XThreadState::SetConnectionLostHandler(std::function<void()> handler) {
  on_connection_lost_ = std::move(handler);
}

void XThreadState::OnXEvent(XEvent& event) {
  // The time probe's events are private; no filter may swallow them.
  if (server_time_.OnEvent(event)) return;
  // Keys first: a held key freezes the whole keyboard until it is answered.
  if (keys_.OnEvent(event)) return;
  for (auto& [id, filter] : filters_)
    if (filter(event)) return;
  finder_.OnEvent(event);
  watcher_.OnEvent(event);
  titles_.OnEvent(event);
}

bool XThreadState::OnBatchDone() {
  if (trap_->connection_lost()) {
    ReportConnectionLost();
    return false;
  }
  RouteErrors();
  keys_.CheckDeadline();
  return true;
}

void XThreadState::OnHangUp() {
  trap_->MarkConnectionLost();
  ReportConnectionLost();
}

void XThreadState::ReportConnectionLost() {
  // The handler is taken out before it is called, so it cannot run twice.
  if (auto handler = std::exchange(on_connection_lost_, nullptr)) handler();
}

bool XThreadState::HasPendingWork() {
  // Errors already read from the socket would not wake poll(), so they must keep the loop from
  // sleeping.
  return trap_->connection_lost() || trap_->has_errors();
}

void XThreadState::RouteErrors() {
  for (const XErrorRecord& error : trap_->TakeErrors()) {
    // The key filter gets first refusal; an error it claims never counts as a vanished window.
    if (keys_.OnError(error)) continue;
    if (!MeansWindowGone(error)) continue;
    keys_.Forget(error.resource_id);
    finder_.OnWindowGone(error.resource_id, error.serial);
    watcher_.OnWindowGone(error.resource_id, error.serial);
  }
}

}  // namespace cefrt::x11
