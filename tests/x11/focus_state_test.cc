// FocusState against event sequences recorded from Xvfb + openbox (see the comments per case).
// gtest before Xlib: Xlib's None macro breaks gtest's internal::None.
#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include "cef/x11/focus_state.h"

#include <ostream>
#include <vector>

namespace cefrt::x11 {
namespace {

struct FocusEvent {
  int type, mode, detail;
};

struct Sequence {
  const char* name;
  std::vector<FocusEvent> events;
  int expected_gains;
};

void PrintTo(const Sequence& sequence, std::ostream* out) {
  *out << sequence.name;
}

class FocusStateSequences : public ::testing::TestWithParam<Sequence> {};

TEST_P(FocusStateSequences, CountsOnlyRealGains) {
  FocusState state;
  int gains = 0;
  for (const FocusEvent& e : GetParam().events)
    gains += state.OnFocusEvent(e.type, e.mode, e.detail);
  EXPECT_EQ(gains, GetParam().expected_gains);
}

const Sequence kSequences[] = {
    {"ActivatedByManager", {{FocusIn, NotifyNormal, NotifyNonlinear}}, 1},
    {"LostAndRegained",
     {{FocusIn, NotifyNormal, NotifyNonlinear},
      {FocusOut, NotifyNormal, NotifyNonlinear},
      {FocusIn, NotifyNormal, NotifyNonlinear}},
     2},
    // A passive key grab on the focused window (the later key pre-filter): press, replay.
    {"KeyGrabOnFocusedWindow",
     {{FocusIn, NotifyNormal, NotifyNonlinear},
      {FocusOut, NotifyGrab, NotifyNonlinear},
      {FocusIn, NotifyGrab, NotifyNonlinear},
      {FocusOut, NotifyUngrab, NotifyNonlinear},
      {FocusIn, NotifyUngrab, NotifyNonlinear}},
     1},
    // Another client grabs the keyboard on its own window, then lets go.
    {"ForeignKeyboardGrab",
     {{FocusIn, NotifyNormal, NotifyNonlinear},
      {FocusOut, NotifyGrab, NotifyNonlinear},
      {FocusIn, NotifyUngrab, NotifyNonlinear}},
     1},
    // Openbox Alt+Tab away from the window: grab noise first, the real change after release.
    {"AltTabAway",
     {{FocusIn, NotifyNormal, NotifyNonlinear},
      {FocusOut, NotifyGrab, NotifyAncestor},
      {FocusOut, NotifyUngrab, NotifyPointer},
      {FocusIn, NotifyUngrab, NotifyAncestor},
      {FocusOut, NotifyGrab, NotifyNonlinear},
      {FocusIn, NotifyUngrab, NotifyNonlinear},
      {FocusOut, NotifyNormal, NotifyNonlinear}},
     1},
    // Focus moved while a grab was active: a real change reported with WhileGrabbed.
    {"ChangedDuringGrab",
     {{FocusOut, NotifyWhileGrabbed, NotifyNonlinear},
      {FocusIn, NotifyWhileGrabbed, NotifyNonlinear}},
     1},
    // Focus going into and out of a child window stays inside the top-level.
    {"MovesWithinTheWindow",
     {{FocusIn, NotifyNormal, NotifyNonlinearVirtual},
      {FocusOut, NotifyNormal, NotifyInferior},
      {FocusIn, NotifyNormal, NotifyInferior},
      {FocusIn, NotifyNormal, NotifyPointer}},
     1},
};

INSTANTIATE_TEST_SUITE_P(Recorded, FocusStateSequences, ::testing::ValuesIn(kSequences),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace cefrt::x11
