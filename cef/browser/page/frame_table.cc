/*
 * Keeps the main frame apart from the sub-frames, which are found by id, with a second map from
 * parent id to child ids so that a whole subtree can be removed. Frame locks are taken while the
 * table's lock is held, so code holding a frame's lock must not call into the table. After Clear
 * there is no main frame, and Adopt makes no new ones.
 */
#include "cef/browser/page/frame_table.h"

namespace cefrt {

FrameTable::FrameTable(BrowserImpl* browser)
    : browser_(browser), main_(new FrameImpl(browser, std::string(), nullptr)) {}

CefRefPtr<FrameImpl> FrameTable::Main() const {
  MutexLock lock(mu_);
  return main_;
}

void FrameTable::SetMainId(const std::string& frame_id, const std::string& session_id) {
  MutexLock lock(mu_);
  if (!main_) return;
  main_->SetId(frame_id);
  main_->SetSession(session_id);
}

CefRefPtr<FrameImpl> FrameTable::Get(const std::string& frame_id) const {
  MutexLock lock(mu_);
  if (main_ && main_->id() == frame_id) return main_;
  auto it = sub_frames_.find(frame_id);
  return it != sub_frames_.end() ? it->second : nullptr;
}

CefRefPtr<FrameImpl> FrameTable::Adopt(const std::string& frame_id, const std::string& parent_id,
                                       const std::string& session_id) {
  MutexLock lock(mu_);
  if (!main_ || frame_id.empty()) return nullptr;
  CefRefPtr<FrameImpl> frame;
  // The main frame's own id or an empty parent gives the main frame, so no second object is made
  // for it.
  if (main_->id() == frame_id || parent_id.empty()) {
    frame = main_;
  } else if (auto it = sub_frames_.find(frame_id); it != sub_frames_.end()) {
    frame = it->second;
  } else {
    // A parent not yet reported (an out-of-process frame's parent lives in another
    // session) hangs the frame under the main frame.
    auto parent = sub_frames_.find(parent_id);
    CefRefPtr<FrameImpl> parent_frame = parent != sub_frames_.end() ? parent->second : main_;
    frame = new FrameImpl(browser_, frame_id, parent_frame);
    sub_frames_.emplace(frame_id, frame);
    // Filed under the parent actually chosen, not under parent_id, because RemoveLocked looks for
    // the entry by the frame's parent object.
    children_.emplace(parent_frame->id(), frame_id);
  }
  // Also for a frame already known: one that moved to another session must not go when
  // RemoveSession runs for the old one.
  frame->SetSession(session_id);
  return frame;
}

std::vector<CefRefPtr<FrameImpl>> FrameTable::Remove(const std::string& frame_id) {
  MutexLock lock(mu_);
  std::vector<CefRefPtr<FrameImpl>> removed;
  RemoveLocked(frame_id, removed);
  return removed;
}

void FrameTable::RemoveLocked(const std::string& frame_id,
                              std::vector<CefRefPtr<FrameImpl>>& removed) {
  auto it = sub_frames_.find(frame_id);
  if (it == sub_frames_.end()) return;  // the main frame goes only with the browser
  CefRefPtr<FrameImpl> frame = it->second;
  sub_frames_.erase(it);
  auto [first, last] = children_.equal_range(frame_id);
  std::vector<std::string> kids;
  // Copied first, because the recursion below changes children_ as well.
  for (auto child = first; child != last; ++child) kids.push_back(child->second);
  children_.erase(first, last);
  // Children go before their parent: with B inside A, removing A returns B, then A. B finds no
  // entry under A any more, as that range was erased above; A then takes its own entry from its
  // parent's range.
  for (const std::string& kid : kids) RemoveLocked(kid, removed);
  const std::string parent_id = frame->parent() ? frame->parent()->id() : std::string();
  auto [pfirst, plast] = children_.equal_range(parent_id);
  for (auto sibling = pfirst; sibling != plast; ++sibling) {
    if (sibling->second == frame_id) {
      children_.erase(sibling);
      break;
    }
  }
  frame->Detach();
  removed.push_back(frame);
}

std::vector<CefRefPtr<FrameImpl>> FrameTable::RemoveSession(const std::string& session_id) {
  MutexLock lock(mu_);
  // Ids are gathered first, since RemoveLocked erases from the map being walked. A frame inside a
  // held one goes too, even if another session holds it, and an id already removed that way is
  // skipped by the lookup in RemoveLocked.
  std::vector<std::string> held;
  for (const auto& [id, frame] : sub_frames_) {
    if (frame->session_id() == session_id) held.push_back(id);
  }
  std::vector<CefRefPtr<FrameImpl>> removed;
  for (const std::string& id : held) RemoveLocked(id, removed);
  return removed;
}

void FrameTable::Clear() {
  std::map<std::string, CefRefPtr<FrameImpl>> frames;
  CefRefPtr<FrameImpl> main;
  {
    MutexLock lock(mu_);
    // Emptied under the lock, then detached outside it, so other threads see a cleared table at
    // once and no frame is released while the lock is held.
    frames.swap(sub_frames_);
    children_.clear();
    main.swap(main_);
  }
  for (auto& [id, frame] : frames) frame->Detach();
  if (main) main->Detach();
}

}  // namespace cefrt
