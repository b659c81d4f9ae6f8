// Every frame of the engine by its frame id: the session whose target holds it now, its
// parent, and its object once a browser has made one. Frames are indexed as the engine
// reports them, so a request or event of a new frame finds it at once.
#ifndef CEF_BROWSER_TARGETS_FRAME_INDEX_H_
#define CEF_BROWSER_TARGETS_FRAME_INDEX_H_

#include <functional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "cef/browser/targets/indexed_frame.h"

namespace cefrt {

struct FrameEntry {
  std::string session_id;          // the session whose target holds the frame now
  std::string parent_id;           // empty for a page's main frame, or a parent never reported
  bool main = false;               // the main frame of a page target
  CefRefPtr<IndexedFrame> object;  // made on first use
};

// Makes the object of a frame: |parent| is the parent's object, null for the main frame or a
// frame whose parent is not indexed. Returns null when the frame's browser makes no more.
using FrameMaker = std::function<CefRefPtr<IndexedFrame>(
    const std::string& frame_id, CefRefPtr<IndexedFrame> parent, bool main)>;

// Not locked: the session table owns the one index and guards it. Removals hand back the
// objects let go, for the caller to tell once unlocked.
class FrameIndex {
 public:
  using Removed = std::vector<CefRefPtr<IndexedFrame>>;

  // The frame is held by |session_id| now (new, or moved there into a process of its own).
  // A parent already known is kept when |parent_id| is empty.
  void Add(const std::string& frame_id, const std::string& session_id, const std::string& parent_id,
           bool main);
  // The frame and the frames inside it that the same session holds; a frame in a process of
  // its own goes with its session.
  void Remove(const std::string& frame_id, const std::string& session_id, Removed& removed);
  // Every frame |session_id| holds but |kept_id|.
  void RemoveAllBut(const std::string& kept_id, const std::string& session_id, Removed& removed);
  void RemoveSession(const std::string& session_id, Removed& removed);
  // The session's frames keep their places but let go of their objects (their browser went).
  void DropObjects(const std::string& session_id, Removed& removed);
  void Clear(Removed& removed);

  // Null for a frame not indexed.
  const FrameEntry* Find(const std::string& frame_id) const;
  // The frame's object, made (with its parents' first) when it has none yet; null for a frame
  // not indexed or one |make| refuses.
  CefRefPtr<IndexedFrame> ObjectOf(const std::string& frame_id, const FrameMaker& make);
  size_t size() const { return frames_.size(); }

 private:
  void Erase(const std::string& frame_id, Removed& removed);
  // The frame and its ancestors without an object, nearest first; stops at a loop.
  std::vector<std::string> UnmadeChain(const std::string& frame_id) const;

  std::unordered_map<std::string, FrameEntry> frames_;
  std::unordered_map<std::string, std::set<std::string>> by_session_;
  std::unordered_map<std::string, std::set<std::string>> children_;  // parent id -> frame ids
};

}  // namespace cefrt

#endif  // CEF_BROWSER_TARGETS_FRAME_INDEX_H_
