// What the target layer keeps of a frame's object: it is made by the frame's browser, and
// told when the engine has dropped the frame.
#ifndef CEF_BROWSER_TARGETS_INDEXED_FRAME_H_
#define CEF_BROWSER_TARGETS_INDEXED_FRAME_H_

#include "include/cef_base.h"

namespace cefrt {

// Held across threads by CefRefPtr.
class IndexedFrame : public virtual CefBaseRefCounted {
 public:
  // Any thread, with no lock of the index held: the frame is no longer in the index.
  virtual void OnRemoved() = 0;

 protected:
  virtual ~IndexedFrame() = default;
};

}  // namespace cefrt

#endif  // CEF_BROWSER_TARGETS_INDEXED_FRAME_H_
