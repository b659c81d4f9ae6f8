/*
 * Holds one shared reference to the runtime's context, and every access goes through one mutex.
 */
#include "cef/browser/context_slot.h"

#include "cef/common/thread_annotations.h"

namespace cefrt {

namespace {

struct Slot {
  Mutex mu;
  std::shared_ptr<BrowserContext> context GUARDED_BY(mu);
};

Slot& TheSlot() {
  static Slot slot;
  return slot;
}

}  // namespace

void ContextSlot::Put(std::shared_ptr<BrowserContext> context) {
  Slot& slot = TheSlot();
  MutexLock lock(slot.mu);
  slot.context = std::move(context);
}

std::shared_ptr<BrowserContext> ContextSlot::Take() {
  Slot& slot = TheSlot();
  MutexLock lock(slot.mu);
  // The move leaves the slot null, so a second Take, or a later Get, returns null.
  return std::move(slot.context);
}

std::shared_ptr<BrowserContext> ContextSlot::Get() {
  Slot& slot = TheSlot();
  MutexLock lock(slot.mu);
  return slot.context;
}

}  // namespace cefrt
