/*
 * Keeps the frame tree in three maps that change together: the entries by frame id, the ids each
 * session holds, and the ids under each parent. Adding fills all three, and the removals go
 * through one erasing step that keeps them in agreement, except for a full clear. Objects are made
 * lazily, ancestors first, and those let go are collected for the caller, not told here.
 */
#include "cef/browser/targets/frame_index.h"

#include <algorithm>

namespace cefrt {

void FrameIndex::Add(const std::string& frame_id, const std::string& session_id,
                     const std::string& parent_id, bool main) {
  if (frame_id.empty() || session_id.empty()) return;
  auto [it, added] = frames_.try_emplace(frame_id);
  FrameEntry& entry = it->second;
  if (!added && entry.session_id != session_id) {
    // An out-of-process frame moves from its parent's target to its own.
    auto held = by_session_.find(entry.session_id);
    // Emptied sets are erased, so a session that holds no frames has no key here.
    if (held != by_session_.end() && held->second.erase(frame_id) && held->second.empty()) {
      by_session_.erase(held);
    }
  }
  entry.session_id = session_id;
  by_session_[session_id].insert(frame_id);
  // The place in the tree is the first one reported: the object keeps its parent for life.
  if (entry.parent_id.empty() && !parent_id.empty() && parent_id != frame_id && !entry.main) {
    entry.parent_id = parent_id;
    children_[parent_id].insert(frame_id);
  }
  // The caller may pass |main| for every frame of a page's session; only one without a parent
  // becomes main. With page frame A, adding B under A records the parent first, so B stays an
  // ordinary frame.
  if (main && entry.parent_id.empty()) entry.main = true;
}

void FrameIndex::Remove(const std::string& frame_id, const std::string& session_id,
                        Removed& removed) {
  auto it = frames_.find(frame_id);
  // A removal from a session the frame has since left is ignored: the frame lives on in its new
  // one.
  if (it == frames_.end() || it->second.session_id != session_id) return;
  std::vector<std::string> going{frame_id};
  while (!going.empty()) {
    const std::string id = std::move(going.back());
    going.pop_back();
    if (auto kids = children_.find(id); kids != children_.end()) {
      for (const std::string& kid : kids->second) {
        auto child = frames_.find(kid);
        // A child held by another session stays indexed, and so do the frames below it.
        if (child != frames_.end() && child->second.session_id == session_id) going.push_back(kid);
      }
    }
    Erase(id, removed);  // before its children: a loop of parents ends here
  }
}

void FrameIndex::RemoveAllBut(const std::string& kept_id, const std::string& session_id,
                              Removed& removed) {
  auto held = by_session_.find(session_id);
  if (held == by_session_.end()) return;
  // A copy, because erasing a frame shrinks the session's set and may delete it during the walk.
  const std::set<std::string> frames = held->second;
  for (const std::string& id : frames) {
    if (id != kept_id) Erase(id, removed);
  }
}

void FrameIndex::RemoveSession(const std::string& session_id, Removed& removed) {
  auto held = by_session_.find(session_id);
  if (held == by_session_.end()) return;
  const std::set<std::string> frames = held->second;
  for (const std::string& id : frames) Erase(id, removed);
}

void FrameIndex::Erase(const std::string& frame_id, Removed& removed) {
  auto it = frames_.find(frame_id);
  if (it == frames_.end()) return;
  const FrameEntry& entry = it->second;
  auto held = by_session_.find(entry.session_id);
  if (held != by_session_.end() && held->second.erase(frame_id) && held->second.empty()) {
    by_session_.erase(held);
  }
  auto siblings = children_.find(entry.parent_id);
  if (siblings != children_.end() && siblings->second.erase(frame_id) && siblings->second.empty()) {
    children_.erase(siblings);
  }
  if (entry.object) removed.push_back(entry.object);
  // Last, since |entry| refers into this map.
  frames_.erase(it);
}

void FrameIndex::DropObjects(const std::string& session_id, Removed& removed) {
  auto held = by_session_.find(session_id);
  if (held == by_session_.end()) return;
  for (const std::string& id : held->second) {
    auto it = frames_.find(id);
    // The move leaves the entry without an object, so a later ObjectOf makes a new one.
    if (it != frames_.end() && it->second.object) removed.push_back(std::move(it->second.object));
  }
}

void FrameIndex::Clear(Removed& removed) {
  for (auto& [id, entry] : frames_) {
    if (entry.object) removed.push_back(std::move(entry.object));
  }
  frames_.clear();
  by_session_.clear();
  children_.clear();
}

const FrameEntry* FrameIndex::Find(const std::string& frame_id) const {
  auto it = frames_.find(frame_id);
  return it != frames_.end() ? &it->second : nullptr;
}

std::vector<std::string> FrameIndex::UnmadeChain(const std::string& frame_id) const {
  std::vector<std::string> chain;
  std::string id = frame_id;
  for (;;) {
    const FrameEntry* entry = Find(id);
    // An ancestor that has its object ends the chain. For C under B under A, where only A has one,
    // the chain is C, B.
    if (!entry || entry->object) break;
    if (std::find(chain.begin(), chain.end(), id) != chain.end()) break;
    chain.push_back(id);
    if (entry->main || entry->parent_id.empty()) break;
    id = entry->parent_id;
  }
  return chain;
}

CefRefPtr<IndexedFrame> FrameIndex::ObjectOf(const std::string& frame_id, const FrameMaker& make) {
  const std::vector<std::string> chain = UnmadeChain(frame_id);
  // The farthest parent first, so that each frame is made under its parent's object.
  for (auto id = chain.rbegin(); id != chain.rend(); ++id) {
    FrameEntry& entry = frames_[*id];
    // Normally the parent's object exists by now, made earlier in this loop or before it. In a
    // loop of two parents, the first frame made finds its parent still without one and gets null.
    const FrameEntry* parent = entry.main ? nullptr : Find(entry.parent_id);
    entry.object = make(*id, parent ? parent->object : nullptr, entry.main);
    // Parents already made keep their objects, so a later call only has to make the rest.
    if (!entry.object) return nullptr;
  }
  const FrameEntry* entry = Find(frame_id);
  return entry ? entry->object : nullptr;
}

}  // namespace cefrt
