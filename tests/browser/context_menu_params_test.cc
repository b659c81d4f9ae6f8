/*
 * Builds the menu parameters from literal JSON reports and checks the type flags, the coordinates
 * and the frame address read back from them. No engine or browser takes part.
 */
#include "cef/browser/hooks/context_menu_params_impl.h"

#include <gtest/gtest.h>

namespace cefrt {
namespace {

TEST(ContextMenuParamsTest, TypeFlagsFollowWhatWasClicked) {
  struct Case {
    const char* report;
    int flags;
  } cases[] = {
      {R"({"x":5,"y":6})", CM_TYPEFLAG_PAGE},
      {R"({"link":"https://a.example/"})", CM_TYPEFLAG_PAGE | CM_TYPEFLAG_LINK},
      {R"({"selection":"word"})", CM_TYPEFLAG_PAGE | CM_TYPEFLAG_SELECTION},
      {R"({"editable":true,"subframe":true})",
       CM_TYPEFLAG_PAGE | CM_TYPEFLAG_EDITABLE | CM_TYPEFLAG_FRAME},
      // A page cannot make the runtime read garbage: wrong types read as empty.
      {R"({"x":"5","editable":"yes","link":7})", CM_TYPEFLAG_PAGE},
  };
  for (const Case& c : cases) {
    // The cases share one expectation, so the trace tells which report failed.
    SCOPED_TRACE(c.report);
    CefRefPtr<ContextMenuParamsImpl> params(
        new ContextMenuParamsImpl(nlohmann::json::parse(c.report)));
    EXPECT_EQ(params->GetTypeFlags(), c.flags);
  }
  // The table sets the frame flag through "subframe"; GetFrameUrl reads a different field,
  // "frame".
  CefRefPtr<ContextMenuParamsImpl> params(
      new ContextMenuParamsImpl(nlohmann::json::parse(R"({"x":5,"y":6,"frame":"https://f/"})")));
  EXPECT_EQ(params->GetXCoord(), 5);
  EXPECT_EQ(params->GetYCoord(), 6);
  EXPECT_EQ(params->GetFrameUrl().ToString(), "https://f/");
}

}  // namespace
}  // namespace cefrt
