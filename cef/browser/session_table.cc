/*
 * Keeps a tree of sessions in four maps under one mutex: entries by id, children by parent id, the
 * newest session by target, and session ids by browser. A session takes its parent's browser when
 * added, and binding or removing one carries down to its descendants. Bind and Remove take the
 * lock once and leave the recursion to the Locked methods, as a std::mutex cannot be taken again
 * by its holder.
 */
#include "cef/browser/session_table.h"

#include <vector>

#include "cef/browser/browser_impl.h"

namespace cefrt {

// An empty id, or one already present, is ignored, so a repeated add leaves the first entry as it
// was.
void SessionTable::Add(const std::string& session_id, SessionEntry entry) {
  std::lock_guard<std::mutex> lock(mu_);
  if (session_id.empty() || sessions_.count(session_id)) return;
  auto parent = sessions_.find(entry.parent);
  // Whatever browser the caller set is replaced by the parent's; an unknown parent gives null
  // until a Bind reaches this session.
  entry.browser = parent != sessions_.end() ? parent->second.browser : nullptr;
  if (!entry.parent.empty()) children_[entry.parent].insert(session_id);
  if (!entry.target_id.empty()) by_target_[entry.target_id] = session_id;
  if (entry.browser) by_browser_[entry.browser].insert(session_id);
  sessions_.emplace(session_id, std::move(entry));
}

std::optional<SessionEntry> SessionTable::Remove(const std::string& session_id) {
  std::lock_guard<std::mutex> lock(mu_);
  auto it = sessions_.find(session_id);
  if (it == sessions_.end()) return std::nullopt;
  // Copied before the removal destroys the entry; descendants go too, but are not returned.
  SessionEntry removed = it->second;
  RemoveLocked(session_id);
  return removed;
}

void SessionTable::RemoveLocked(const std::string& session_id) {
  auto it = sessions_.find(session_id);
  if (it == sessions_.end()) return;
  auto kids = children_.find(session_id);
  if (kids != children_.end()) {
    // The set is taken out of children_ first because each child's removal erases the child from
    // its parent's set, which would otherwise change under this loop.
    const std::set<std::string> children = std::move(kids->second);
    children_.erase(kids);
    for (const auto& child : children) RemoveLocked(child);
  }
  const SessionEntry& entry = it->second;
  auto target = by_target_.find(entry.target_id);
  // If s1 and then s2 were added for one target, the target maps to s2, and removing s1 must leave
  // that in place.
  if (target != by_target_.end() && target->second == session_id) by_target_.erase(target);
  auto siblings = children_.find(entry.parent);
  if (siblings != children_.end()) siblings->second.erase(session_id);
  auto owned = by_browser_.find(entry.browser);
  if (owned != by_browser_.end()) {
    owned->second.erase(session_id);
    if (owned->second.empty()) by_browser_.erase(owned);
  }
  sessions_.erase(it);
}

void SessionTable::Bind(const std::string& session_id, BrowserImpl* browser) {
  std::lock_guard<std::mutex> lock(mu_);
  BindLocked(session_id, browser);
}

// A null browser unbinds the whole subtree; a child's earlier browser is replaced.
void SessionTable::BindLocked(const std::string& session_id, BrowserImpl* browser) {
  auto it = sessions_.find(session_id);
  if (it == sessions_.end()) return;
  if (it->second.browser) by_browser_[it->second.browser].erase(session_id);
  it->second.browser = browser;
  if (browser) by_browser_[browser].insert(session_id);
  auto kids = children_.find(session_id);
  if (kids == children_.end()) return;
  for (const auto& child : kids->second) BindLocked(child, browser);
}

void SessionTable::Unbind(BrowserImpl* browser) {
  std::lock_guard<std::mutex> lock(mu_);
  auto owned = by_browser_.find(browser);
  if (owned == by_browser_.end()) return;
  // Only the entries change here; the set being walked is dropped after the loop.
  for (const auto& session_id : owned->second) {
    auto it = sessions_.find(session_id);
    if (it != sessions_.end()) it->second.browser = nullptr;
  }
  by_browser_.erase(owned);
}

CefRefPtr<BrowserImpl> SessionTable::OwnerOf(const std::string& session_id) const {
  std::lock_guard<std::mutex> lock(mu_);
  auto it = sessions_.find(session_id);
  // Taken under the lock: a bound browser is alive until it has unbound itself.
  return it != sessions_.end() ? CefRefPtr<BrowserImpl>(it->second.browser) : nullptr;
}

std::optional<SessionEntry> SessionTable::Get(const std::string& session_id) const {
  std::lock_guard<std::mutex> lock(mu_);
  auto it = sessions_.find(session_id);
  if (it == sessions_.end()) return std::nullopt;
  return it->second;
}

std::string SessionTable::SessionOfTarget(const std::string& target_id) const {
  std::lock_guard<std::mutex> lock(mu_);
  auto it = by_target_.find(target_id);
  return it != by_target_.end() ? it->second : std::string();
}

size_t SessionTable::size() const {
  std::lock_guard<std::mutex> lock(mu_);
  return sessions_.size();
}

void SessionTable::Clear() {
  std::lock_guard<std::mutex> lock(mu_);
  sessions_.clear();
  by_target_.clear();
  children_.clear();
  by_browser_.clear();
}

}  // namespace cefrt
