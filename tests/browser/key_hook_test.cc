// The key hook's script under node, with a window of listeners and key events made here: a
// key-up goes on to the page only after its key-down, whatever order keys are released in.
#include "cef/browser/hooks/key_hook.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <utility>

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

TEST(KeyHookTest, AReportReadsItsKeyOrIsNoReport) {
  const std::string big(1100, ' ');
  struct Case {
    const char* what;
    std::string name;
    std::string payload;
    const char* read_as;  // key code and the flags set, or "none"
  } cases[] = {
      {"a plain key", "cefrtKey", R"({"keyCode":65,"key":"a"})", "65"},
      {"every flag", "cefrtKey",
       R"({"keyCode":9,"shift":true,"ctrl":true,"alt":true,"meta":true,"repeat":true})",
       "9 shift ctrl alt meta repeat"},
      {"flags that are no flags", "cefrtKey", R"({"keyCode":9,"shift":1,"ctrl":"true"})", "9"},
      {"no key code", "cefrtKey", R"({"shift":true})", "none"},
      {"a key code that is no integer", "cefrtKey", R"({"keyCode":"65"})", "none"},
      {"a fractional key code", "cefrtKey", R"({"keyCode":6.5})", "none"},
      {"no JSON", "cefrtKey", "keyCode=65", "none"},
      {"no object", "cefrtKey", "[65]", "none"},
      {"too large", "cefrtKey", R"({"keyCode":65})" + big, "none"},
      {"another hook's", "cefrtPage", R"({"keyCode":65})", "none"},
  };
  for (const Case& c : cases) {
    const std::optional<KeyReport> report = ReadKeyReport({c.name, c.payload, 3});
    std::string read_as = "none";
    if (report) {
      read_as = std::to_string(report->key_code);
      const std::pair<bool, const char*> flags[] = {{report->shift, " shift"},
                                                    {report->ctrl, " ctrl"},
                                                    {report->alt, " alt"},
                                                    {report->meta, " meta"},
                                                    {report->repeat, " repeat"}};
      for (const auto& [set, name] : flags) {
        if (set) read_as += name;
      }
    }
    EXPECT_EQ(read_as, c.read_as) << c.what;
  }
}

}  // namespace
}  // namespace cefrt
