// The key hook's script under node, with a window of listeners and key events made here: a
// key-up goes on to the page only after its key-down, whatever order keys are released in.
#include "cef/browser/hooks/key_hook.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

namespace cefrt {
namespace {

// Dispatches each "+code" (key-down) and "-code" (key-up) of the argument to the hook's
// listeners, then prints, for each event, "." when it went on to the page and "x" when the
// hook stopped it.
constexpr char kHarness[] = R"JS(
const listeners = {};
globalThis.addEventListener = (type, listener) => (listeners[type] ||= []).push(listener);
globalThis.setTimeout = () => {};
HOOK
let out = '';
for (const step of process.argv[2].split(' ')) {
  const event = {type: step[0] === '+' ? 'keydown' : 'keyup', code: step.slice(1), keyCode: 65,
                 isTrusted: true, stopped: false, defaultPrevented: false,
                 stopImmediatePropagation() { this.stopped = true; },
                 preventDefault() { this.defaultPrevented = true; }};
  for (const listener of listeners[event.type] || []) listener(event);
  out += event.stopped ? 'x' : '.';
}
console.log(out);
)JS";

std::string RunHook(const std::string& steps) {
  std::string harness = kHarness;
  harness.replace(harness.find("HOOK"), 4, KeyHookScript());
  const std::string path = ::testing::TempDir() + "key_hook_harness.js";
  std::ofstream(path) << harness;
  const std::string command = "node " + path + " '" + steps + "' 2>&1";
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  if (!pipe) return "no node";
  std::string out;
  std::array<char, 256> buffer;
  while (fgets(buffer.data(), buffer.size(), pipe.get())) out += buffer.data();
  return out;
}

TEST(KeyHookTest, AKeyUpGoesOnOnlyAfterItsKeyDown) {
  struct Case {
    const char* what;
    const char* steps;
    const char* expected;
  } cases[] = {
      {"in order", "+KeyA -KeyA", ".."},
      {"S swallowed, Shift released first", "+ShiftLeft -ShiftLeft -KeyS", "..x"},
      {"N swallowed with Control", "-KeyN", "x"},
      {"held keys, released in any order", "+ShiftLeft +KeyA -ShiftLeft -KeyA", "...."},
      {"a second key-up of one press", "+KeyA -KeyA -KeyA", "..x"},
      {"repeats, then one key-up", "+KeyX +KeyX +KeyX -KeyX", "...."},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RunHook(c.steps), std::string(c.expected) + "\n") << c.what;
  }
}

}  // namespace
}  // namespace cefrt
