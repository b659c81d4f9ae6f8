/*
 * Checks which paused responses are refused as redirects and how the scheme behind that decision
 * is read. The first test builds pauses with a small helper and passes them to IsRefusedRedirect;
 * the second calls SchemeOf directly with awkward spellings.
 */
#include "cef/browser/requests/redirect_refusal.h"

#include <gtest/gtest.h>

namespace cefrt {
namespace {

// Builds a pause at the response stage, so a case varies only in status, resource type and
// headers.
devtools::FetchPause Redirect(int status, const char* type, devtools::HeaderList headers) {
  devtools::FetchPause pause;
  pause.response_stage = true;
  pause.response_status = status;
  pause.resource_type = type;
  pause.response_headers = std::move(headers);
  return pause;
}

// Refusal needs a redirect status, the type "Document" and a Location with a scheme outside the
// web. The header name matches in any case, relative targets pass, and data: is refused here
// although IsWebAddress accepts it.
TEST(RedirectRefusalTest, OnlyADocumentsRedirectOutOfTheWebIsRefused) {
  struct Case {
    const char* what;
    devtools::FetchPause pause;
    bool refused;
  } cases[] = {
      {"to a file", Redirect(302, "Document", {{"Location", "file:///etc/passwd"}}), true},
      {"to an engine page", Redirect(301, "Document", {{"location", "chrome://settings/"}}), true},
      {"to another program", Redirect(307, "Document", {{"LOCATION", "mailto:a@b.test"}}), true},
      {"to a script", Redirect(303, "Document", {{"Location", " JavaScript:alert(1)"}}), true},
      {"to data", Redirect(308, "Document", {{"Location", "data:text/html,x"}}), true},
      {"to the web", Redirect(302, "Document", {{"Location", "HTTPS://next.test/"}}), false},
      {"relative", Redirect(302, "Document", {{"Location", "/next:page"}}), false},
      {"scheme-relative", Redirect(302, "Document", {{"Location", "//next.test/"}}), false},
      {"no location", Redirect(302, "Document", {{"Content-Type", "text/html"}}), false},
      {"not a redirect", Redirect(200, "Document", {{"Location", "file:///etc/passwd"}}), false},
      {"a sub-resource", Redirect(302, "Image", {{"Location", "file:///etc/passwd"}}), false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsRefusedRedirect(c.pause), c.refused) << c.what;
}

// Tabs inside the scheme are dropped, leading control characters and spaces skipped, and letters
// lowered. A scheme must start with a letter, and a slash before the colon means there is none.
TEST(RedirectRefusalTest, TheSchemeIsReadAsAUrlParserReadsIt) {
  EXPECT_EQ(SchemeOf("fi\tle:///x"), "file");
  EXPECT_EQ(SchemeOf("\x01 View-Source:x"), "view-source");
  EXPECT_EQ(SchemeOf("1abc:x"), "");
  EXPECT_EQ(SchemeOf(":x"), "");
  EXPECT_EQ(SchemeOf("path/with:colon"), "");
  EXPECT_EQ(SchemeOf("no-colon"), "");
}

}  // namespace
}  // namespace cefrt
