// Every attached target of the engine, keyed by its session id, with the browser it belongs to.
#ifndef CEF_BROWSER_TARGETS_SESSION_TABLE_H_
#define CEF_BROWSER_TARGETS_SESSION_TABLE_H_

#include <map>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>

#include "cef/browser/targets/frame_index.h"
#include "cef/browser/targets/session_owner.h"
#include "cef/common/thread_annotations.h"
#include "include/cef_base.h"

namespace cefrt {

struct SessionEntry {
  std::string target_id;
  std::string type;    // "page", "iframe", "worker", "service_worker", ...
  std::string parent;  // the session it attached from; empty for the browser target
  // The browser whose page, frame or worker it is; null for none. Not owning: a browser takes
  // itself out (Unbind) before it can go.
  SessionOwner* owner = nullptr;
};

// Who made a request, by the frame (or worker target) id the engine gives it.
struct RequestOwner {
  CefRefPtr<SessionOwner> owner;  // null when no browser is known
  bool from_frame = false;        // a frame's request, not a worker's
  CefRefPtr<IndexedFrame> frame;  // the frame's object, when its browser is known
};

// Any thread: the reader thread adds and removes sessions and frames as the engine reports
// them, so that the events and requests of a new session or frame find their browser at once;
// the UI thread binds pages to browsers. Lookups are by key; only AnyOwner walks the owners.
// A frame's object is let go (and told) when its frame or session goes or its browser does.
class SessionTable {
 public:
  // A new session takes the browser of the session it attached from.
  void Add(const std::string& session_id, SessionEntry entry);
  // Removes the session and every session attached from it; returns the removed entry.
  std::optional<SessionEntry> Remove(const std::string& session_id);
  // |owner| owns the session and the sessions attached from it.
  void Bind(const std::string& session_id, SessionOwner* owner);
  // |owner| goes: no session leads to it any more, and its frames' objects are let go.
  void Unbind(SessionOwner* owner);
  // |owner|'s frames let go of their objects; its sessions stay bound.
  void DropFrames(SessionOwner* owner);

  // The frame |frame_id| lives in the target of |session_id| (from Page.frameAttached or a
  // commit, under |parent_id| when it has one; the root frame of a page or iframe target comes
  // with the target). Removed with the session.
  void AddFrame(const std::string& frame_id, const std::string& session_id,
                const std::string& parent_id = std::string());
  // The frame, and the frames inside it in the same target, have gone from |session_id|'s
  // target (it may live on in a target of its own).
  void RemoveFrame(const std::string& frame_id, const std::string& session_id);
  // The main frame |main_frame_id| of |session_id|'s page committed a new document: the other
  // frames held there belonged to the old one (kept in the back-forward cache at most).
  void RemoveFramesBut(const std::string& main_frame_id, const std::string& session_id);
  // The owner of a request made by the frame or worker target |frame_id|, with the frame's
  // object, in one look-up.
  RequestOwner OwnerOfRequest(const std::string& frame_id);
  // The object of the frame |frame_id| when |owner| owns it, made by |owner| on first use;
  // null otherwise.
  CefRefPtr<IndexedFrame> FrameOf(const std::string& frame_id, SessionOwner* owner);
  // The session whose target holds the frame now, or empty.
  std::string SessionOfFrame(const std::string& frame_id) const;
  // Some bound browser, for requests that name none; null when there is none.
  CefRefPtr<SessionOwner> AnyOwner() const;

  // The browser the session belongs to, held for the caller; null for unknown sessions.
  CefRefPtr<SessionOwner> OwnerOf(const std::string& session_id) const;
  std::optional<SessionEntry> Get(const std::string& session_id) const;
  // The session attached to |target_id|, or empty.
  std::string SessionOfTarget(const std::string& target_id) const;
  size_t size() const;
  size_t frame_count() const;
  void Clear();

 private:
  void BindLocked(const std::string& session_id, SessionOwner* owner, FrameIndex::Removed& removed)
      REQUIRES(mu_);
  void RemoveLocked(const std::string& session_id, FrameIndex::Removed& removed) REQUIRES(mu_);
  // Makes frame objects by |owner|'s NewFrame.
  static FrameMaker MakerOf(SessionOwner* owner);
  void DropObjectsLocked(SessionOwner* owner, FrameIndex::Removed& removed) REQUIRES(mu_);
  // Told once unlocked: a frame's object may call back into the table.
  static void TellRemoved(const FrameIndex::Removed& removed);

  mutable Mutex mu_;
  std::unordered_map<std::string, SessionEntry> sessions_ GUARDED_BY(mu_);
  std::unordered_map<std::string, std::string> by_target_ GUARDED_BY(mu_);
  std::unordered_map<std::string, std::set<std::string>> children_ GUARDED_BY(mu_);
  std::map<SessionOwner*, std::set<std::string>> by_owner_ GUARDED_BY(mu_);
  FrameIndex frames_ GUARDED_BY(mu_);
};

}  // namespace cefrt

#endif  // CEF_BROWSER_TARGETS_SESSION_TABLE_H_
