// The frames of one browser by the engine's frame id: one object per frame for as long as the
// frame lives, whichever session holds it.
#ifndef CEF_BROWSER_PAGE_FRAME_TABLE_H_
#define CEF_BROWSER_PAGE_FRAME_TABLE_H_

#include <map>
#include <string>
#include <vector>

#include "cef/browser/page/frame_impl.h"
#include "cef/common/thread_annotations.h"

namespace cefrt {

class BrowserImpl;

// Written on the UI thread, read from any thread. The main frame exists from the start; its
// id is the page target's id, learned when the page attaches.
class FrameTable {
 public:
  explicit FrameTable(BrowserImpl* browser);

  // Null once cleared.
  CefRefPtr<FrameImpl> Main() const;
  void SetMainId(const std::string& frame_id, const std::string& session_id);
  // Null for a frame the table does not know.
  CefRefPtr<FrameImpl> Get(const std::string& frame_id) const;
  // The frame |frame_id| as seen in |session_id|, made when new: under |parent_id| (the main
  // frame when that is unknown), or the main frame itself for an empty |parent_id|.
  CefRefPtr<FrameImpl> Adopt(const std::string& frame_id, const std::string& parent_id,
                             const std::string& session_id);
  // The frame and the frames inside it go. Returns the frames removed.
  std::vector<CefRefPtr<FrameImpl>> Remove(const std::string& frame_id);
  // The session went: the frames it still held go with it.
  std::vector<CefRefPtr<FrameImpl>> RemoveSession(const std::string& session_id);
  // Every frame is detached; the browser closed.
  void Clear();

 private:
  void RemoveLocked(const std::string& frame_id, std::vector<CefRefPtr<FrameImpl>>& removed)
      REQUIRES(mu_);

  BrowserImpl* const browser_;
  mutable Mutex mu_;
  CefRefPtr<FrameImpl> main_ GUARDED_BY(mu_);
  std::map<std::string, CefRefPtr<FrameImpl>> sub_frames_ GUARDED_BY(mu_);
  std::multimap<std::string, std::string> children_ GUARDED_BY(mu_);  // parent id -> child id
};

}  // namespace cefrt

#endif  // CEF_BROWSER_PAGE_FRAME_TABLE_H_
