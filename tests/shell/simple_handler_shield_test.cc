// Key shielding, popup folding, focus keeping and the focus line.
#include <fcntl.h>
#if defined(_WIN32)
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

#include <cstdio>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "handler/simple_handler.h"
#include "tests/shell/shell_test.h"

namespace {

using cef_testing::FakeBrowser;
using cef_testing::FakeFrame;
using testing::ElementsAre;
using testing::IsEmpty;

constexpr uint32_t kShift = EVENTFLAG_SHIFT_DOWN;
constexpr uint32_t kControl = EVENTFLAG_CONTROL_DOWN;
constexpr uint32_t kAlt = EVENTFLAG_ALT_DOWN;
constexpr uint32_t kCommand = EVENTFLAG_COMMAND_DOWN;
constexpr uint32_t kCapsLock = EVENTFLAG_CAPS_LOCK_ON;
constexpr uint32_t kNumLock = EVENTFLAG_NUM_LOCK_ON;
constexpr uint32_t kAltGr = EVENTFLAG_ALTGR_DOWN;

struct KeyCase {
  const char* name;
  int type;  // cef_key_event_type_t, or a value outside it
  uint32_t modifiers;
  int windows_key_code;
  int native_key_code;
  char16_t character;
  bool swallowed;
};

void PrintTo(const KeyCase& c, std::ostream* os) {
  *os << c.name;
}

CefKeyEvent MakeEvent(const KeyCase& c) {
  CefKeyEvent event;
  event.type = static_cast<cef_key_event_type_t>(c.type);
  event.modifiers = c.modifiers;
  event.windows_key_code = c.windows_key_code;
  event.native_key_code = c.native_key_code;
  event.character = c.character;
  return event;
}

class KeyFilterTest : public ShellTestWithParam<KeyCase> {
 protected:
  CefRefPtr<SimpleHandler> handler_ = new SimpleHandler(/*is_alloy_style=*/true);
  CefRefPtr<FakeBrowser> browser_ = new FakeBrowser(1);
};

TEST_P(KeyFilterTest, SwallowsTheFixedKeyDownsAndLeavesTheShortcutFlag) {
  const KeyCase& c = GetParam();
  const CefKeyEvent event = MakeEvent(c);
  for (const bool shortcut_before : {false, true}) {
    bool is_keyboard_shortcut = shortcut_before;
    EXPECT_EQ(c.swallowed,
              handler_->OnPreKeyEvent(browser_.get(), event, nullptr, &is_keyboard_shortcut));
    EXPECT_EQ(shortcut_before, is_keyboard_shortcut);
  }
  EXPECT_TRUE(handler_->OnKeyEvent(browser_.get(), event, nullptr));
}

constexpr int kRaw = KEYEVENT_RAWKEYDOWN;
constexpr int kDown = KEYEVENT_KEYDOWN;
constexpr int kUp = KEYEVENT_KEYUP;
constexpr int kChar = KEYEVENT_CHAR;

INSTANTIATE_TEST_SUITE_P(
    Keys, KeyFilterTest,
    testing::Values(
        // "F12", "F1", "F7", with or without other modifiers; only the two key-down types
        // count.
        KeyCase{"F12", kRaw, 0, 0x7B, 0, 0, true},
        KeyCase{"F12AsKeyDown", kDown, 0, 0x7B, 0, 0, true},
        KeyCase{"F12WithAltShiftControl", kRaw, kAlt | kShift | kControl, 0x7B, 0, 0, true},
        KeyCase{"F12Up", kUp, 0, 0x7B, 0xFFC9, 0, false},
        KeyCase{"F12Char", kChar, 0, 0x7B, 0xFFC9, 0, false},
        KeyCase{"F12OfAnUnknownType", 4, 0, 0x7B, 0xFFC9, 0, false},
        KeyCase{"F1", kRaw, 0, 0x70, 0, 0, true}, KeyCase{"F7", kDown, kAlt, 0x76, 0, 0, true},
        // "X11 keysyms of F12, F1, F7" and "raw platform codes 123, 122, 118 of a key that
        // types no character": native codes alone.
        KeyCase{"KeysymF12", kRaw, 0, 0, 0xFFC9, 0, true},
        KeyCase{"KeysymF1", kRaw, 0, 0, 0xFFBE, 0, true},
        KeyCase{"KeysymF7", kRaw, 0, 0, 0xFFC4, 0, true},
        KeyCase{"RawCode123", kRaw, 0, 0, 123, 0, true},
        KeyCase{"RawCode122", kRaw, 0, 0, 122, 0, true},
        KeyCase{"RawCode118", kRaw, 0, 0, 118, 0, true},
        // On Linux the native code is the keysym: the same codes type {, z and v.
        KeyCase{"BraceLeftTypes", kRaw, kShift, 0xDB, 0x7B, u'{', false},
        KeyCase{"ZTypes", kRaw, 0, 0x5A, 0x7A, u'z', false},
        KeyCase{"VTypes", kDown, 0, 0x56, 0x76, u'v', false},
        KeyCase{"VWithAltTypes", kRaw, kAlt, 0x56, 0x76, u'v', false},
        KeyCase{"F11Passes", kRaw, 0, 0x7A, 0, 0, false},
        KeyCase{"F11WithItsKeysymPasses", kRaw, kShift, 0x7A, 0xFFC8, 0, false},
        // "any key with Control", key-downs only, whatever else is held or locked.
        KeyCase{"ControlC", kRaw, kControl, 0x43, 0x63, u'c', true},
        KeyCase{"ControlShiftN", kRaw, kControl | kShift, 0x4E, 0x4E, u'N', true},
        KeyCase{"ControlShiftI", kDown, kControl | kShift, 0x49, 0x49, u'I', true},
        KeyCase{"ControlAltT", kRaw, kControl | kAlt, 0x54, 0x74, u't', true},
        KeyCase{"ControlAltShiftQ", kRaw, kControl | kAlt | kShift, 0x51, 0x51, u'Q', true},
        KeyCase{"ControlWithCapsLock", kRaw, kControl | kCapsLock, 0x57, 0x57, u'W', true},
        KeyCase{"ControlWithNumLock", kRaw, kControl | kNumLock, 0x57, 0x77, u'w', true},
        KeyCase{"ControlWithAltGr", kRaw, kControl | kAltGr, 0x45, 0x65, u'e', true},
        KeyCase{"ControlWithCommand", kRaw, kControl | kCommand, 0x57, 0x77, u'w', true},
        KeyCase{"ControlShiftWithBothLocks", kDown, kControl | kShift | kCapsLock | kNumLock, 0x54,
                0x54, u'T', true},
        KeyCase{"ControlV", kDown, kControl, 0x56, 0x76, u'v', true},
        KeyCase{"ControlAlone", kRaw, kControl, 0x11, 0xFFE3, 0, true},
        KeyCase{"ControlCChar", kChar, kControl, 0x43, 0x63, u'c', false},
        KeyCase{"ControlCUp", kUp, kControl, 0x43, 0x63, u'c', false},
        // "Shift+S": Shift is enough, more modifiers do not matter.
        KeyCase{"ShiftS", kRaw, kShift, 0x53, 0x53, u'S', true},
        KeyCase{"ShiftAltS", kRaw, kShift | kAlt, 0x53, 0x53, u'S', true},
        KeyCase{"SWithoutShift", kRaw, 0, 0x53, 0x73, u's', false},
        KeyCase{"ShiftA", kRaw, kShift, 0x41, 0x41, u'A', false},
        // "Print Screen" and "X11 keysyms of Print, Insert".
        KeyCase{"PrintScreen", kRaw, 0, 0x2C, 0, 0, true},
        KeyCase{"AltPrintScreen", kDown, kAlt, 0x2C, 0, 0, true},
        KeyCase{"KeysymPrint", kRaw, 0, 0, 0xFF61, 0, true},
        KeyCase{"KeysymInsert", kRaw, 0, 0x2D, 0xFF63, 0, true},
        // "Command+Shift+3, Command+Shift+4": both modifiers, with the character 3 or 4.
        KeyCase{"CommandShift3", kRaw, kCommand | kShift, 0x33, 0, u'3', true},
        KeyCase{"CommandShift4", kRaw, kCommand | kShift, 0x34, 0, u'4', true},
        KeyCase{"CommandShift5", kRaw, kCommand | kShift, 0x35, 0, u'5', false},
        KeyCase{"Command3", kRaw, kCommand, 0x33, 0, u'3', false},
        KeyCase{"Shift3", kRaw, kShift, 0x33, 0, u'3', false},
        // Keys no rule matches.
        KeyCase{"PlainA", kRaw, 0, 0x41, 0x61, u'a', false},
        KeyCase{"AltF4", kRaw, kAlt, 0x73, 0xFFC1, 0, false},
        KeyCase{"F5", kRaw, 0, 0x74, 0xFFC2, 0, false}),
    [](const testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

class SimpleHandlerShieldTest : public ShellTest {
 protected:
  CefRefPtr<SimpleHandler> handler_ = new SimpleHandler(/*is_alloy_style=*/true);
  CefRefPtr<FakeBrowser> browser_ = new FakeBrowser(1);
};

// A client object to tell whether the handler swapped the one it was given.
class SomeClient : public CefClient {
  IMPLEMENT_REFCOUNTING(SomeClient);
};

TEST_F(SimpleHandlerShieldTest, PopupLoadsInTheMainFrameAndIsCancelledWithItsOutputsLeft) {
  CefRefPtr<FakeFrame> sub_frame = new FakeFrame(browser_.get(), /*is_main=*/false);
  for (const char* target : {"https://elsewhere.example/a?b=c", ""}) {
    SCOPED_TRACE(target);
    browser_->main_frame()->set_url("https://viewer.quintar.example/aurelith/");
    const CefRefPtr<CefClient> given_client = new SomeClient;
    CefRefPtr<CefClient> client = given_client;
    CefWindowInfo window_info;
    window_info.window_name = "given";
    CefBrowserSettings settings;
    settings.javascript = STATE_DISABLED;
    CefRefPtr<CefDictionaryValue> extra_info;
    bool no_javascript_access = false;

    // Asked from a sub-frame, with a disposition and features of its own.
    CefPopupFeatures features;
    features.is_popup = 1;
    EXPECT_TRUE(handler_->OnBeforePopup(browser_.get(), sub_frame.get(), target, "named",
                                        WOD_NEW_POPUP, /*user_gesture=*/true, features, window_info,
                                        client, settings, extra_info, &no_javascript_access));

    EXPECT_EQ(given_client, client);
    EXPECT_EQ("given", window_info.window_name.ToString());
    EXPECT_EQ(STATE_DISABLED, settings.javascript);
    EXPECT_EQ(nullptr, extra_info);
    EXPECT_FALSE(no_javascript_access);
  }
  // An empty target is handed on as it is; the runtime loads nothing for it.
  EXPECT_THAT(browser_->main_frame()->loaded_urls(),
              ElementsAre("https://elsewhere.example/a?b=c", ""));
  EXPECT_THAT(sub_frame->loaded_urls(), IsEmpty());
  EXPECT_THAT(runtime().browser_views, IsEmpty());
  EXPECT_THAT(runtime().windows, IsEmpty());
}

// A handle of no window of this process (an X11 id, an HWND on Windows).
CefWindowHandle SomeWindowHandle() {
#if defined(_WIN32)
  return reinterpret_cast<CefWindowHandle>(static_cast<uintptr_t>(0x400001));
#else
  return 0x400001;
#endif
}

TEST_F(SimpleHandlerShieldTest, CreationFocusesTheBrowserWithOrWithoutANativeWindow) {
  CefRefPtr<FakeBrowser> windowless = new FakeBrowser(2);
  browser_->host()->set_window_handle(SomeWindowHandle());

  handler_->OnAfterCreated(browser_.get());
  handler_->OnAfterCreated(windowless.get());

  EXPECT_THAT(browser_->host()->log().calls(), ElementsAre("SetFocus(true)"));
  EXPECT_THAT(windowless->host()->log().calls(), ElementsAre("SetFocus(true)"));
}

TEST_F(SimpleHandlerShieldTest, EveryLoadEndFocusesTheBrowserWhicheverFrameAndStatus) {
  CefRefPtr<FakeFrame> sub_frame = new FakeFrame(browser_.get(), /*is_main=*/false);
  handler_->OnLoadEnd(browser_.get(), browser_->main_frame(), 200);
  handler_->OnLoadEnd(browser_.get(), sub_frame.get(), 404);
  handler_->OnLoadEnd(browser_.get(), sub_frame.get(), 0);
  EXPECT_THAT(browser_->host()->log().calls(),
              ElementsAre("SetFocus(true)", "SetFocus(true)", "SetFocus(true)"));
  EXPECT_THAT(browser_->main_frame()->loaded_urls(), IsEmpty());
}

// A file that is gone once closed, open for reading and writing.
int OpenTemporaryFile() {
#if defined(_WIN32)
  wchar_t folder[MAX_PATH];
  wchar_t path[MAX_PATH];
  GetTempPathW(MAX_PATH, folder);
  GetTempFileNameW(folder, L"out", 0, path);
  return _wopen(path, _O_RDWR | _O_BINARY | _O_TEMPORARY);
#else
  char path[] = "/tmp/shell-stdout-XXXXXX";
  const int file = mkstemp(path);
  unlink(path);
  return file;
#endif
}

// Points standard output at a file for the test and reads what reached the file, without
// flushing the stream first: what the handler did not flush itself does not show.
class StdoutCapture {
 public:
  StdoutCapture() {
    std::fflush(stdout);
    file_ = OpenTemporaryFile();
    saved_ = dup(STDOUT_FILENO);
    dup2(file_, STDOUT_FILENO);
  }
  ~StdoutCapture() {
    std::fflush(stdout);
    dup2(saved_, STDOUT_FILENO);
    close(saved_);
    close(file_);
  }

  // Reads from the start to the end, where the next write goes: the descriptors may share
  // one file position (on Windows they do).
  std::string Written() const {
    std::string text;
    char buffer[256];
    lseek(file_, 0, SEEK_SET);
    int n;
    while ((n = static_cast<int>(read(file_, buffer, sizeof(buffer)))) > 0) {
      text.append(buffer, static_cast<size_t>(n));
    }
    return text;
  }

 private:
  int file_ = -1;
  int saved_ = -1;
};

TEST_F(SimpleHandlerShieldTest, OnlyTheFocusLineReachesStandardOutputEachTimeAtOnce) {
  StdoutCapture capture;
  CefRefPtr<FakeFrame> frame = browser_->main_frame();
  handler_->OnAfterCreated(browser_.get());
  handler_->OnTitleChange(browser_.get(), "A title");
  handler_->OnLoadEnd(browser_.get(), frame, 200);
  handler_->OnLoadError(browser_.get(), frame, ERR_NAME_NOT_RESOLVED, "net::ERR_NAME_NOT_RESOLVED",
                        "https://nowhere.example/");
  bool is_keyboard_shortcut = false;
  CefKeyEvent f12;
  f12.windows_key_code = 0x7B;
  handler_->OnPreKeyEvent(browser_.get(), f12, nullptr, &is_keyboard_shortcut);
  handler_->OnKeyEvent(browser_.get(), f12, nullptr);

  handler_->OnGotFocus(browser_.get());
  EXPECT_EQ("FOCUS GOTTEN\n", capture.Written());

  runtime().RunOnIoThread([&] {
    CefRefPtr<CefResponse> response = CefResponse::Create();
    response->SetHeaderMap({{"Content-Id", "abc"}});
    handler_->OnResourceResponse(browser_.get(), frame, CefRequest::Create(), response);
    handler_->OnBeforeResourceLoad(browser_.get(), frame, CefRequest::Create(), nullptr);
  });
  handler_->OnGotFocus(browser_.get());
  handler_->OnBeforeClose(browser_.get());
  EXPECT_EQ("FOCUS GOTTEN\nFOCUS GOTTEN\n", capture.Written());
}

}  // namespace
