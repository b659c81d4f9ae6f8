#include "cef/browser/keys/passed_keys.h"

namespace cefrt {

namespace {

constexpr size_t kMaxPassedKeys = 32;

}  // namespace

void PassedKeys::Add(const CefKeyEvent& event) {
  keys_.push_back(event);
  if (keys_.size() > kMaxPassedKeys) keys_.pop_front();
}

CefKeyEvent PassedKeys::Take(int windows_key_code, uint32_t modifiers) {
  // Reports come in the order the keys went; keys the page consumed leave gaps.
  for (auto it = keys_.begin(); it != keys_.end(); ++it) {
    if (it->windows_key_code != windows_key_code) continue;
    CefKeyEvent found = *it;
    keys_.erase(keys_.begin(), it + 1);
    return found;
  }
  CefKeyEvent made;
  made.type = KEYEVENT_RAWKEYDOWN;
  made.windows_key_code = windows_key_code;
  made.modifiers = modifiers;
  return made;
}

}  // namespace cefrt
