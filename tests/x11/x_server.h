// A private Xvfb, optionally with openbox on it, owned by a test suite and ended by PID.
#ifndef TESTS_X11_X_SERVER_H_
#define TESTS_X11_X_SERVER_H_

#include <sys/types.h>

#include <memory>
#include <string>

namespace cefrt::x11::testing {

class XServer {
 public:
  struct Outcome {
    std::unique_ptr<XServer> server;
    std::string skip_reason;  // a needed program is not installed
    std::string failure;      // it is installed but did not come up
  };

  static Outcome Start(bool with_window_manager);
  ~XServer();  // ends openbox, then Xvfb

  const std::string& display_name() const { return display_name_; }
  // For failure messages: display, and whether openbox still runs.
  std::string Describe();
  // Ends the X server now, as a crash would.
  void KillServer();

 private:
  XServer() = default;
  bool StartXvfb(std::string* failure);
  bool StartOpenbox(std::string* failure);

  pid_t xvfb_pid_ = -1;
  pid_t openbox_pid_ = -1;
  std::string display_name_;
};

}  // namespace cefrt::x11::testing

#endif  // TESTS_X11_X_SERVER_H_
