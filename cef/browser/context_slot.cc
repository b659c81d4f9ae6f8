/*
 * Keeps one process-wide shared pointer to the runtime's context behind a mutex, so a caller's
 * copy keeps the context alive even after another thread takes it out.
 */
#include "cef/browser/context_slot.h"

#include <mutex>

namespace cefrt {

namespace {

struct Slot {
  std::mutex mu;
  std::shared_ptr<BrowserContext> context;
};

Slot& TheSlot() {
  static Slot slot;
  return slot;
}

}  // namespace

void ContextSlot::Put(std::shared_ptr<BrowserContext> context) {
  Slot& slot = TheSlot();
  std::lock_guard<std::mutex> lock(slot.mu);
  slot.context = std::move(context);
}

std::shared_ptr<BrowserContext> ContextSlot::Take() {
  Slot& slot = TheSlot();
  std::lock_guard<std::mutex> lock(slot.mu);
  // Moving leaves the slot null, so a second Take, or a later Get, returns null.
  return std::move(slot.context);
}

std::shared_ptr<BrowserContext> ContextSlot::Get() {
  Slot& slot = TheSlot();
  std::lock_guard<std::mutex> lock(slot.mu);
  return slot.context;
}

}  // namespace cefrt
