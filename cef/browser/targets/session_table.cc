#include "cef/browser/targets/session_table.h"

#include <vector>

namespace cefrt {

void SessionTable::Add(const std::string& session_id, SessionEntry entry) {
  MutexLock lock(mu_);
  if (session_id.empty() || sessions_.count(session_id)) return;
  auto parent = sessions_.find(entry.parent);
  entry.owner = parent != sessions_.end() ? parent->second.owner : nullptr;
  // Only a session still known adopts it: a link to one that is gone would be taken by a
  // later session of that id, and could close a loop that removing then walks for ever.
  if (parent != sessions_.end()) children_[entry.parent].insert(session_id);
  if (!entry.target_id.empty()) by_target_[entry.target_id] = session_id;
  if (entry.owner) by_owner_[entry.owner].insert(session_id);
  const bool has_frames = entry.type == "page" || entry.type == "iframe";
  const std::string target_id = entry.target_id;
  sessions_.emplace(session_id, std::move(entry));
  if (has_frames && !target_id.empty()) AddFrameLocked(target_id, session_id);
}

void SessionTable::AddFrame(const std::string& frame_id, const std::string& session_id) {
  MutexLock lock(mu_);
  AddFrameLocked(frame_id, session_id);
}

void SessionTable::AddFrameLocked(const std::string& frame_id, const std::string& session_id) {
  if (frame_id.empty() || !sessions_.count(session_id)) return;
  auto it = frames_.find(frame_id);
  if (it != frames_.end()) {
    // An out-of-process frame moves from its parent's target to its own.
    frames_of_[it->second].erase(frame_id);
    it->second = session_id;
  } else {
    frames_.emplace(frame_id, session_id);
  }
  frames_of_[session_id].insert(frame_id);
}

void SessionTable::RemoveFrame(const std::string& frame_id, const std::string& session_id) {
  MutexLock lock(mu_);
  auto it = frames_.find(frame_id);
  if (it == frames_.end() || it->second != session_id) return;
  frames_.erase(it);
  frames_of_[session_id].erase(frame_id);
}

void SessionTable::RemoveFramesBut(const std::string& main_frame_id,
                                   const std::string& session_id) {
  MutexLock lock(mu_);
  auto held = frames_of_.find(session_id);
  if (held == frames_of_.end()) return;
  for (auto it = held->second.begin(); it != held->second.end();) {
    if (*it == main_frame_id) {
      ++it;
      continue;
    }
    auto frame = frames_.find(*it);
    if (frame != frames_.end() && frame->second == session_id) frames_.erase(frame);
    it = held->second.erase(it);
  }
}

RequestOwner SessionTable::OwnerOfRequest(const std::string& frame_id) const {
  MutexLock lock(mu_);
  RequestOwner owner;
  std::string session_id;
  if (auto frame = frames_.find(frame_id); frame != frames_.end()) {
    session_id = frame->second;
    owner.from_frame = true;
  } else if (auto target = by_target_.find(frame_id); target != by_target_.end()) {
    session_id = target->second;  // a worker's own request
  }
  auto it = sessions_.find(session_id);
  // Taken under the lock: a bound browser is alive until it has unbound itself.
  if (it != sessions_.end()) owner.owner = it->second.owner;
  return owner;
}

CefRefPtr<SessionOwner> SessionTable::AnyOwner() const {
  MutexLock lock(mu_);
  for (const auto& [owner, sessions] : by_owner_) {
    if (!sessions.empty()) return owner;
  }
  return nullptr;
}

std::optional<SessionEntry> SessionTable::Remove(const std::string& session_id) {
  MutexLock lock(mu_);
  auto it = sessions_.find(session_id);
  if (it == sessions_.end()) return std::nullopt;
  SessionEntry removed = it->second;
  RemoveLocked(session_id);
  return removed;
}

void SessionTable::RemoveLocked(const std::string& session_id) {
  auto it = sessions_.find(session_id);
  if (it == sessions_.end()) return;
  auto kids = children_.find(session_id);
  if (kids != children_.end()) {
    const std::set<std::string> children = std::move(kids->second);
    children_.erase(kids);
    for (const auto& child : children) RemoveLocked(child);
  }
  if (auto frames = frames_of_.find(session_id); frames != frames_of_.end()) {
    for (const auto& frame_id : frames->second) {
      auto frame = frames_.find(frame_id);
      if (frame != frames_.end() && frame->second == session_id) frames_.erase(frame);
    }
    frames_of_.erase(frames);
  }
  const SessionEntry& entry = it->second;
  auto target = by_target_.find(entry.target_id);
  if (target != by_target_.end() && target->second == session_id) by_target_.erase(target);
  auto siblings = children_.find(entry.parent);
  if (siblings != children_.end()) siblings->second.erase(session_id);
  auto owned = by_owner_.find(entry.owner);
  if (owned != by_owner_.end()) {
    owned->second.erase(session_id);
    if (owned->second.empty()) by_owner_.erase(owned);
  }
  sessions_.erase(it);
}

void SessionTable::Bind(const std::string& session_id, SessionOwner* owner) {
  MutexLock lock(mu_);
  BindLocked(session_id, owner);
}

void SessionTable::BindLocked(const std::string& session_id, SessionOwner* owner) {
  auto it = sessions_.find(session_id);
  if (it == sessions_.end()) return;
  if (it->second.owner) by_owner_[it->second.owner].erase(session_id);
  it->second.owner = owner;
  if (owner) by_owner_[owner].insert(session_id);
  auto kids = children_.find(session_id);
  if (kids == children_.end()) return;
  for (const auto& child : kids->second) BindLocked(child, owner);
}

void SessionTable::Unbind(SessionOwner* owner) {
  MutexLock lock(mu_);
  auto owned = by_owner_.find(owner);
  if (owned == by_owner_.end()) return;
  for (const auto& session_id : owned->second) {
    auto it = sessions_.find(session_id);
    if (it != sessions_.end()) it->second.owner = nullptr;
  }
  by_owner_.erase(owned);
}

CefRefPtr<SessionOwner> SessionTable::OwnerOf(const std::string& session_id) const {
  MutexLock lock(mu_);
  auto it = sessions_.find(session_id);
  // Taken under the lock: a bound browser is alive until it has unbound itself.
  return it != sessions_.end() ? CefRefPtr<SessionOwner>(it->second.owner) : nullptr;
}

std::optional<SessionEntry> SessionTable::Get(const std::string& session_id) const {
  MutexLock lock(mu_);
  auto it = sessions_.find(session_id);
  if (it == sessions_.end()) return std::nullopt;
  return it->second;
}

std::string SessionTable::SessionOfTarget(const std::string& target_id) const {
  MutexLock lock(mu_);
  auto it = by_target_.find(target_id);
  return it != by_target_.end() ? it->second : std::string();
}

size_t SessionTable::size() const {
  MutexLock lock(mu_);
  return sessions_.size();
}

size_t SessionTable::frame_count() const {
  MutexLock lock(mu_);
  return frames_.size();
}

void SessionTable::Clear() {
  MutexLock lock(mu_);
  sessions_.clear();
  by_target_.clear();
  children_.clear();
  by_owner_.clear();
  frames_.clear();
  frames_of_.clear();
}

}  // namespace cefrt
