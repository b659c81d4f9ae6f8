// The browsers of the run, by identifier and by native window.
#ifndef CEF_BROWSER_PAGE_BROWSER_REGISTRY_H_
#define CEF_BROWSER_PAGE_BROWSER_REGISTRY_H_

#include <map>
#include <optional>
#include <set>
#include <vector>

#include "cef/browser/keys/key_gate.h"
#include "cef/x11/x11_types.h"
#include "include/cef_base.h"

namespace cefrt {

class BrowserImpl;
class SessionTable;

// UI thread. Holds each browser until it is forgotten.
class BrowserRegistry {
 public:
  explicit BrowserRegistry(SessionTable& sessions) : sessions_(sessions) {}

  int NextIdentifier() { return next_id_++; }
  void Add(CefRefPtr<BrowserImpl> browser);
  // The browser has gone: no window or session leads to it any more.
  void Forget(BrowserImpl* browser);
  void SetWindow(BrowserImpl* browser, x11::WindowId window);

  BrowserImpl* ByWindow(x11::WindowId window) const;
  // Where the keys of |window| go: its browser, or for a window of no browser (a dialog of
  // the engine) the one browser there is; none while that is not created yet, or closing.
  std::optional<KeyTarget> KeyTargetOf(x11::WindowId window) const;
  // Engine windows that hold the keyboard focus, also those no browser has yet.
  void SetWindowFocused(x11::WindowId window, bool focused);
  bool WindowFocused(x11::WindowId window) const { return focused_windows_.count(window) > 0; }
  // Every browser, for a walk that may close them.
  std::vector<CefRefPtr<BrowserImpl>> All() const;
  bool AnyOpen() const;
  bool empty() const { return by_id_.empty(); }
  // At shutdown: lets go of every browser and its frames.
  void Clear();

 private:
  SessionTable& sessions_;
  int next_id_ = 1;
  std::map<int, CefRefPtr<BrowserImpl>> by_id_;
  std::map<x11::WindowId, BrowserImpl*> by_window_;
  std::set<x11::WindowId> focused_windows_;
};

}  // namespace cefrt

#endif  // CEF_BROWSER_PAGE_BROWSER_REGISTRY_H_
