/*
 * Ties the engine's sessions to targets, parent sessions, owners and frames, all under one mutex.
 * A new session inherits its parent's owner; binding and removing a session reach down through its
 * children in the same way. Requests and events resolve their owner here, and frame objects are
 * made while the lock is held. Objects let go are gathered under the lock and told of it only
 * after it is released.
 */
#include "cef/browser/targets/session_table.h"

#include <vector>

namespace cefrt {

// To be called once the scope that held the lock has ended, as OnRemoved requires.
void SessionTable::TellRemoved(const FrameIndex::Removed& removed) {
  for (const CefRefPtr<IndexedFrame>& frame : removed) frame->OnRemoved();
}

void SessionTable::Add(const std::string& session_id, SessionEntry entry) {
  MutexLock lock(mu_);
  // A repeated id keeps its first entry. No session may have the empty id, since the lookups use
  // an empty string for an unknown one.
  if (session_id.empty() || sessions_.count(session_id)) return;
  auto parent = sessions_.find(entry.parent);
  // The parent's owner replaces whatever owner the caller put in |entry|; without a known parent
  // the session starts unowned.
  entry.owner = parent != sessions_.end() ? parent->second.owner : nullptr;
  // Only a session still known adopts it: a link to one that is gone would be taken by a
  // later session of that id, and could close a loop that removing then walks for ever.
  if (parent != sessions_.end()) children_[entry.parent].insert(session_id);
  if (!entry.target_id.empty()) by_target_[entry.target_id] = session_id;
  if (entry.owner) by_owner_[entry.owner].insert(session_id);
  const bool has_frames = entry.type == "page" || entry.type == "iframe";
  const bool page = entry.type == "page";
  // Copied because |entry| is moved into the table before the frame is added.
  const std::string target_id = entry.target_id;
  sessions_.emplace(session_id, std::move(entry));
  // The root frame's id is its target's.
  if (has_frames) frames_.Add(target_id, session_id, std::string(), page);
}

void SessionTable::AddFrame(const std::string& frame_id, const std::string& session_id,
                            const std::string& parent_id) {
  MutexLock lock(mu_);
  auto session = sessions_.find(session_id);
  if (session == sessions_.end()) return;
  // True for every frame of a page's session; the index drops the flag for a frame that has a
  // parent.
  frames_.Add(frame_id, session_id, parent_id, session->second.type == "page");
}

void SessionTable::RemoveFrame(const std::string& frame_id, const std::string& session_id) {
  FrameIndex::Removed removed;
  {
    MutexLock lock(mu_);
    frames_.Remove(frame_id, session_id, removed);
  }
  TellRemoved(removed);
}

void SessionTable::RemoveFramesBut(const std::string& main_frame_id,
                                   const std::string& session_id) {
  FrameIndex::Removed removed;
  {
    MutexLock lock(mu_);
    frames_.RemoveAllBut(main_frame_id, session_id, removed);
  }
  TellRemoved(removed);
}

// The maker holds a bare pointer, so it is used only inside the locked call that creates it.
// NewFrame therefore runs with the table locked.
FrameMaker SessionTable::MakerOf(SessionOwner* owner) {
  return [owner](const std::string& id, CefRefPtr<IndexedFrame> parent, bool main) {
    return owner->NewFrame(id, parent, main);
  };
}

RequestOwner SessionTable::OwnerOfRequest(const std::string& frame_id) {
  MutexLock lock(mu_);
  RequestOwner owner;
  std::string session_id;
  // Frames are tried before targets because a root frame has its target's id and is found in both.
  // Only a match here sets |from_frame|, so a worker's request gets an owner but no frame.
  if (const FrameEntry* frame = frames_.Find(frame_id)) {
    session_id = frame->session_id;
    owner.from_frame = true;
  } else if (auto target = by_target_.find(frame_id); target != by_target_.end()) {
    session_id = target->second;  // a worker's own request
  }
  // When neither lookup matched, the id is still empty and finds no session, so the result has no
  // owner.
  auto it = sessions_.find(session_id);
  // Taken under the lock: a bound browser is alive until it has unbound itself.
  if (it != sessions_.end()) owner.owner = it->second.owner;
  if (owner.owner && owner.from_frame) {
    owner.frame = frames_.ObjectOf(frame_id, MakerOf(owner.owner.get()));
  }
  return owner;
}

CefRefPtr<IndexedFrame> SessionTable::FrameOf(const std::string& frame_id, SessionOwner* owner) {
  MutexLock lock(mu_);
  const FrameEntry* frame = frames_.Find(frame_id);
  if (!owner || !frame) return nullptr;
  auto session = sessions_.find(frame->session_id);
  // A frame that now belongs to another owner gives null, so no owner makes objects for frames
  // that are not its own.
  if (session == sessions_.end() || session->second.owner != owner) return nullptr;
  return frames_.ObjectOf(frame_id, MakerOf(owner));
}

std::string SessionTable::SessionOfFrame(const std::string& frame_id) const {
  MutexLock lock(mu_);
  const FrameEntry* frame = frames_.Find(frame_id);
  return frame ? frame->session_id : std::string();
}

CefRefPtr<SessionOwner> SessionTable::AnyOwner() const {
  MutexLock lock(mu_);
  for (const auto& [owner, sessions] : by_owner_) {
    // Binding a session to another owner can leave the former one with an empty set, which must
    // not count as owning something.
    if (!sessions.empty()) return owner;
  }
  return nullptr;
}

std::optional<SessionEntry> SessionTable::Remove(const std::string& session_id) {
  FrameIndex::Removed removed;
  std::optional<SessionEntry> entry;
  {
    MutexLock lock(mu_);
    auto it = sessions_.find(session_id);
    if (it == sessions_.end()) return std::nullopt;
    // Copied before the removal, so the caller still sees the owner and parent the session had.
    entry = it->second;
    RemoveLocked(session_id, removed);
  }
  TellRemoved(removed);
  return entry;
}

void SessionTable::RemoveLocked(const std::string& session_id, FrameIndex::Removed& removed) {
  auto it = sessions_.find(session_id);
  if (it == sessions_.end()) return;
  auto kids = children_.find(session_id);
  if (kids != children_.end()) {
    // Moved out and unlinked first: each child's removal looks up its parent's set to erase
    // itself, which would otherwise change the set being walked.
    const std::set<std::string> children = std::move(kids->second);
    children_.erase(kids);
    for (const auto& child : children) RemoveLocked(child, removed);
  }
  frames_.RemoveSession(session_id, removed);
  const SessionEntry& entry = it->second;
  auto target = by_target_.find(entry.target_id);
  // A later session may have taken over the target; its link must survive the removal of this one.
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
  FrameIndex::Removed removed;
  {
    MutexLock lock(mu_);
    BindLocked(session_id, owner, removed);
  }
  TellRemoved(removed);
}

void SessionTable::BindLocked(const std::string& session_id, SessionOwner* owner,
                              FrameIndex::Removed& removed) {
  auto it = sessions_.find(session_id);
  if (it == sessions_.end()) return;
  // Binding to the same owner again keeps the objects already made.
  if (it->second.owner != owner) {
    // Objects another browser made are not the new one's.
    frames_.DropObjects(session_id, removed);
    if (it->second.owner) by_owner_[it->second.owner].erase(session_id);
  }
  it->second.owner = owner;
  if (owner) by_owner_[owner].insert(session_id);
  auto kids = children_.find(session_id);
  if (kids == children_.end()) return;
  // The whole subtree follows: for a page with a frame's session that has a worker's session below
  // it, all three get the owner.
  for (const auto& child : kids->second) BindLocked(child, owner, removed);
}

void SessionTable::DropObjectsLocked(SessionOwner* owner, FrameIndex::Removed& removed) {
  auto owned = by_owner_.find(owner);
  if (owned == by_owner_.end()) return;
  for (const auto& session_id : owned->second) frames_.DropObjects(session_id, removed);
}

// The sessions stay bound, so a later request for one of these frames asks the owner for an object
// again, and gets null once it makes no more.
void SessionTable::DropFrames(SessionOwner* owner) {
  FrameIndex::Removed removed;
  {
    MutexLock lock(mu_);
    DropObjectsLocked(owner, removed);
  }
  TellRemoved(removed);
}

void SessionTable::Unbind(SessionOwner* owner) {
  FrameIndex::Removed removed;
  {
    MutexLock lock(mu_);
    // Must come before the owner's set is erased, since that set is how its sessions are found.
    DropObjectsLocked(owner, removed);
    auto owned = by_owner_.find(owner);
    // Nothing was collected in this case, as the step above found no sessions either.
    if (owned == by_owner_.end()) return;
    for (const auto& session_id : owned->second) {
      auto it = sessions_.find(session_id);
      // The sessions and their frames stay in the table, unowned, and can be bound again.
      if (it != sessions_.end()) it->second.owner = nullptr;
    }
    by_owner_.erase(owned);
  }
  TellRemoved(removed);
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
  // A copy, so the caller can read it without the lock; later changes to the table do not show in
  // it.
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
  FrameIndex::Removed removed;
  {
    MutexLock lock(mu_);
    sessions_.clear();
    by_target_.clear();
    children_.clear();
    by_owner_.clear();
    // Owners are not called; only the frame objects hear of the clearing, after the lock is
    // released.
    frames_.Clear(removed);
  }
  TellRemoved(removed);
}

}  // namespace cefrt
