// The Windows part of SimpleHandler: the native window's caption and capture blanking,
// through user32 functions that are loaded on first use.

#include <windows.h>

#include <string>

#include "handler/simple_handler.h"

namespace {

constexpr DWORD kWdaMonitor = 0x00000001;  // WDA_MONITOR: content shows on the monitor only
constexpr UINT kModWin = 0x0008;           // MOD_WIN
constexpr int kProbeHotKeyId = 100;

// GetProcAddress hands out one generic function type; this is the named one.
template <typename Function>
Function Load(HMODULE module, const char* name) {
  return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

}  // namespace

// The four user32 functions the handler calls, looked up once. A missing one stays null and
// its call is skipped.
struct SimpleHandler::NativeCalls {
  typedef BOOL(WINAPI* SetWindowTextWFunction)(HWND, LPCWSTR);
  typedef BOOL(WINAPI* SetWindowDisplayAffinityFunction)(HWND, DWORD);
  typedef BOOL(WINAPI* RegisterHotKeyFunction)(HWND, int, UINT, UINT);
  typedef BOOL(WINAPI* UnregisterHotKeyFunction)(HWND, int);

  NativeCalls() {
    HMODULE user32 = GetModuleHandleW(L"user32.dll");
    if (!user32) user32 = loaded_user32 = LoadLibraryW(L"user32.dll");
    if (!user32) return;
    set_window_text = Load<SetWindowTextWFunction>(user32, "SetWindowTextW");
    set_window_display_affinity =
        Load<SetWindowDisplayAffinityFunction>(user32, "SetWindowDisplayAffinity");
    register_hot_key = Load<RegisterHotKeyFunction>(user32, "RegisterHotKey");
    unregister_hot_key = Load<UnregisterHotKeyFunction>(user32, "UnregisterHotKey");
  }
  ~NativeCalls() {
    if (loaded_user32) FreeLibrary(loaded_user32);
  }
  NativeCalls(const NativeCalls&) = delete;
  NativeCalls& operator=(const NativeCalls&) = delete;

  HMODULE loaded_user32 = nullptr;  // set only when this object loaded it
  SetWindowTextWFunction set_window_text = nullptr;
  SetWindowDisplayAffinityFunction set_window_display_affinity = nullptr;
  RegisterHotKeyFunction register_hot_key = nullptr;
  UnregisterHotKeyFunction unregister_hot_key = nullptr;
};

// static
void SimpleHandler::DeleteNativeCalls(NativeCalls* calls) {
  delete calls;
}

void SimpleHandler::SetNativeWindowTitle(CefRefPtr<CefBrowser> browser, const CefString& title) {
  const CefWindowHandle handle = browser->GetHost()->GetWindowHandle();
  if (handle == kNullWindowHandle) return;
  if (!native_calls_) native_calls_.reset(new NativeCalls);
  // The result is not looked at: a caption that cannot be set keeps the old text.
  if (native_calls_->set_window_text) {
    native_calls_->set_window_text(handle, title.ToWString().c_str());
  }
}

void SimpleHandler::BlankCaptures(CefWindowHandle handle) {
  if (!native_calls_) native_calls_.reset(new NativeCalls);
  const NativeCalls& user32 = *native_calls_;
  // WDA_MONITOR, not WDA_EXCLUDEFROMCAPTURE: captures show the window blank rather than
  // leaving it out. Its result is not looked at.
  if (user32.set_window_display_affinity) {
    user32.set_window_display_affinity(handle, kWdaMonitor);
  }
  // A probe of the Windows-key hot keys on this window: a registration that succeeds is
  // dropped at once, so none remains and nothing depends on either result.
  if (user32.register_hot_key && user32.unregister_hot_key &&
      user32.register_hot_key(handle, kProbeHotKeyId, kModWin, 0)) {
    user32.unregister_hot_key(handle, kProbeHotKeyId);
  }
}
