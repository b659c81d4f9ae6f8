// Finds the top-level client windows of a process by _NET_WM_PID and reports each once.
// X thread only.
#ifndef CEF_X11_CLIENT_WINDOW_FINDER_H_
#define CEF_X11_CLIENT_WINDOW_FINDER_H_

#include <X11/Xlib.h>
#include <sys/types.h>

#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "cef/x11/x_atoms.h"

namespace cefrt::x11 {

class ClientWindowFinder {
 public:
  using NewWindowCallback = std::function<void(Window)>;

  // Expects the root to have PropertyChangeMask | SubstructureNotifyMask selected.
  ClientWindowFinder(Display* display, Window root, const XAtoms& atoms);
  ClientWindowFinder(const ClientWindowFinder&) = delete;
  ClientWindowFinder& operator=(const ClientWindowFinder&) = delete;

  // Reports windows that exist now and those that appear later.
  void Watch(pid_t pid, NewWindowCallback on_new_window);
  void OnEvent(const XEvent& event);
  // A request issued at `serial` found `window` gone.
  void OnWindowGone(Window window, unsigned long serial);

 private:
  struct PidWatch {
    pid_t pid;
    NewWindowCallback on_new_window;
    // Window -> serial of the first request made after reporting it. Signals of its end that
    // are older than that serial belong to an earlier window with the same id.
    std::map<Window, unsigned long> reported;
  };

  void Scan();
  void ScanWindow(Window window, bool unmanaged);
  // The window manager's _NET_CLIENT_LIST, or nullopt when no manager publishes one.
  std::optional<std::vector<Window>> ClientList();
  // Without a manager, clients are among these.
  std::vector<Window> RootChildrenAndGrandchildren();
  // Mapped and not override-redirect.
  bool IsUnmanagedClient(Window window);
  bool NeedsPidOf(Window window) const;
  void Forget(Window window, unsigned long serial);

  Display* const display_;
  const Window root_;
  const XAtoms& atoms_;
  std::vector<PidWatch> watches_;
  bool have_client_list_ = false;
};

}  // namespace cefrt::x11

#endif  // CEF_X11_CLIENT_WINDOW_FINDER_H_
