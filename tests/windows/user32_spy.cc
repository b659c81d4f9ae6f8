/*
 * Redirects four user32 functions, within this process, to static handlers that note each call and
 * still let the system carry it out. A handler reaches its Patch through active_, and the Patch
 * puts the original bytes back, runs the same function by name and reinstates the jump. The
 * handler then stores the call's text with the result and returns that result to the caller. The
 * constructor installs the patches before it sets active_, and the destructor removes them before
 * it clears it, because the handlers use active_ without a check.
 */
#include "tests/windows/user32_spy.h"

#include <cstring>
#include <stdexcept>

namespace {

// mov rax, <64-bit address>; jmp rax. RAX carries no argument at a call's entry on x64.
constexpr size_t kJumpSize = 12;

std::string Utf8(LPCWSTR text) {
  // Keeps a null pointer apart from an empty string in the record.
  if (!text) return "<null>";
  const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  // With length -1 the size counts the terminator: "ab" gives 3, so the string gets 2 characters.
  // A failed conversion gives 0 and ends as an empty string.
  std::string out(size > 0 ? size - 1 : 0, '\0');
  if (size > 1) WideCharToMultiByte(CP_UTF8, 0, text, -1, &out[0], size, nullptr, nullptr);
  return out;
}

// Indexes into patches_, so the order must match the push_back calls in the constructor.
enum PatchIndex { kSetWindowText, kSetWindowDisplayAffinity, kRegisterHotKey, kUnregisterHotKey };

}  // namespace

// The start of one user32 function, overwritten with a jump to a replacement until destroyed.
class User32Spy::Patch {
 public:
  Patch(const char* name, void* replacement) {
    target_ =
        reinterpret_cast<unsigned char*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), name));
    // Thrown before a byte is written, so the function keeps its own code.
    if (!target_) throw std::runtime_error(std::string("user32 has no ") + name);
    std::memcpy(original_, target_, kJumpSize);
    // Bytes 0-1 are the mov opcode, 2-9 the address and 10-11 the jmp: 2 + 8 + 2 = kJumpSize.
    jump_[0] = 0x48;
    jump_[1] = 0xB8;
    std::memcpy(jump_ + 2, &replacement, sizeof(replacement));
    jump_[10] = 0xFF;
    jump_[11] = 0xE0;
    Write(jump_);
  }
  ~Patch() { Write(original_); }
  Patch(const Patch&) = delete;
  Patch& operator=(const Patch&) = delete;

  // Runs |call| on the original code: the jump is out for that time.
  template <typename Call>
  BOOL Through(Call call) {
    // With the jump still in place, |call| would land in the handler again and recurse without
    // end.
    Write(original_);
    const BOOL result = call();
    Write(jump_);
    return result;
  }

 private:
  void Write(const unsigned char* bytes) {
    DWORD protection;
    VirtualProtect(target_, kJumpSize, PAGE_EXECUTE_READWRITE, &protection);
    std::memcpy(target_, bytes, kJumpSize);
    // VirtualProtect needs somewhere to store the old protection, so the variable is reused.
    VirtualProtect(target_, kJumpSize, protection, &protection);
    // Without the flush the processor could still run the previous instructions.
    FlushInstructionCache(GetCurrentProcess(), target_, kJumpSize);
  }

  unsigned char* target_;
  unsigned char original_[kJumpSize];
  unsigned char jump_[kJumpSize];
};

User32Spy* User32Spy::active_ = nullptr;

User32Spy::User32Spy() {
  // A second spy would save the first one's jumps as the original code.
  if (active_) throw std::logic_error("one User32Spy at a time");
  patches_.push_back(std::make_unique<Patch>(
      "SetWindowTextW", reinterpret_cast<void*>(&User32Spy::OnSetWindowTextW)));
  patches_.push_back(std::make_unique<Patch>(
      "SetWindowDisplayAffinity", reinterpret_cast<void*>(&User32Spy::OnSetWindowDisplayAffinity)));
  patches_.push_back(std::make_unique<Patch>(
      "RegisterHotKey", reinterpret_cast<void*>(&User32Spy::OnRegisterHotKey)));
  patches_.push_back(std::make_unique<Patch>(
      "UnregisterHotKey", reinterpret_cast<void*>(&User32Spy::OnUnregisterHotKey)));
  // Only now: a function missing above leaves no spy behind. Nothing calls in between.
  active_ = this;
}

User32Spy::~User32Spy() {
  patches_.clear();
  active_ = nullptr;
}

// Both vectors grow together, so results_[i] belongs to calls_[i].
void User32Spy::Record(const std::string& call, BOOL result) {
  calls_.push_back(call);
  results_.push_back(result);
}

// static
BOOL WINAPI User32Spy::OnSetWindowTextW(HWND window, LPCWSTR text) {
  const BOOL result =
      active_->patches_[kSetWindowText]->Through([&] { return SetWindowTextW(window, text); });
  active_->Record(Call("SetWindowTextW", window, Utf8(text)), result);
  return result;
}

// static
BOOL WINAPI User32Spy::OnSetWindowDisplayAffinity(HWND window, DWORD affinity) {
  // The affinity is recorded in decimal: 0x11 reads as 17.
  const BOOL result = active_->patches_[kSetWindowDisplayAffinity]->Through(
      [&] { return SetWindowDisplayAffinity(window, affinity); });
  active_->Record(Call("SetWindowDisplayAffinity", window, affinity), result);
  return result;
}

// static
BOOL WINAPI User32Spy::OnRegisterHotKey(HWND window, int id, UINT modifiers, UINT key) {
  const BOOL result = active_->patches_[kRegisterHotKey]->Through(
      [&] { return RegisterHotKey(window, id, modifiers, key); });
  active_->Record(Call("RegisterHotKey", window, id, modifiers, key), result);
  return result;
}

// static
BOOL WINAPI User32Spy::OnUnregisterHotKey(HWND window, int id) {
  const BOOL result =
      active_->patches_[kUnregisterHotKey]->Through([&] { return UnregisterHotKey(window, id); });
  active_->Record(Call("UnregisterHotKey", window, id), result);
  return result;
}
