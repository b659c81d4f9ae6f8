#ifndef QUINTAR_TESTS_WINDOWS_USER32_SPY_H_
#define QUINTAR_TESTS_WINDOWS_USER32_SPY_H_

#include <windows.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

// Records every call this process makes to SetWindowTextW, SetWindowDisplayAffinity,
// RegisterHotKey and UnregisterHotKey while it lives, and hands each call on to the system.
//
// The handler looks these functions up in user32 itself, so there is no table of pointers to
// swap: the spy writes a jump to its own function over the start of each one's code, and puts
// the original bytes back around the call it passes on. That is how calls to a function Wine
// only stubs can still be seen. One spy at a time, used from one thread.
class User32Spy {
 public:
  User32Spy();
  ~User32Spy();
  User32Spy(const User32Spy&) = delete;
  User32Spy& operator=(const User32Spy&) = delete;

  // The calls in order, each as Call() writes it.
  const std::vector<std::string>& calls() const { return calls_; }
  // What the system answered to each call, in the same order.
  const std::vector<BOOL>& results() const { return results_; }

  // One call as the spy records it: Call("RegisterHotKey", window, 100, 8, 0) gives
  // "RegisterHotKey(0x1234, 100, 8, 0)"; a null window is "null", text goes in quotes (UTF-8).
  template <typename... Args>
  static std::string Call(const char* function, HWND window, const Args&... args) {
    std::ostringstream out;
    out << function << '(';
    if (window) {
      out << "0x" << std::hex << reinterpret_cast<uintptr_t>(window) << std::dec;
    } else {
      out << "null";
    }
    ((out << ", ", Write(out, args)), ...);
    out << ')';
    return out.str();
  }

 private:
  class Patch;

  static void Write(std::ostream& out, const std::string& text) { out << '"' << text << '"'; }
  static void Write(std::ostream& out, const char* text) { out << '"' << text << '"'; }
  template <typename Number>
  static void Write(std::ostream& out, Number number) {
    out << static_cast<long long>(number);
  }

  static BOOL WINAPI OnSetWindowTextW(HWND window, LPCWSTR text);
  static BOOL WINAPI OnSetWindowDisplayAffinity(HWND window, DWORD affinity);
  static BOOL WINAPI OnRegisterHotKey(HWND window, int id, UINT modifiers, UINT key);
  static BOOL WINAPI OnUnregisterHotKey(HWND window, int id);

  void Record(const std::string& call, BOOL result);

  static User32Spy* active_;

  std::vector<std::unique_ptr<Patch>> patches_;  // one per function, in the order above
  std::vector<std::string> calls_;
  std::vector<BOOL> results_;
};

#endif  // QUINTAR_TESTS_WINDOWS_USER32_SPY_H_
