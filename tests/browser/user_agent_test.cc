/*
 * Checks how the user agent header and its structured metadata are built from two settings: a full
 * user agent, which wins, and a product token, which is placed into the engine's usual header.
 * With neither set, nothing is overridden.
 */
#include "cef/browser/targets/user_agent.h"

#include <gtest/gtest.h>

namespace cefrt {
namespace {

TEST(UserAgentTest, ProductTakesThePlaceOfTheEngineToken) {
  const UserAgent ua = MakeUserAgent("", "Quintar/1.0");
  EXPECT_NE(ua.header.find(") AppleWebKit/537.36 (KHTML, like Gecko) Quintar/1.0 Safari/537.36"),
            std::string::npos)
      << ua.header;
  // Searching backwards from position 0 can only match at the start, so this is a prefix test.
  EXPECT_EQ(ua.header.rfind("Mozilla/5.0 (X11; Linux ", 0), 0u) << ua.header;
  EXPECT_EQ(ua.header.find("Chrome/"), std::string::npos);

  ASSERT_TRUE(ua.metadata.is_object());
  EXPECT_EQ(ua.metadata["brands"][0]["brand"], "Quintar");
  // The brand list carries the major version only: 1.0 becomes 1 here, while the full version list
  // keeps 1.0.
  EXPECT_EQ(ua.metadata["brands"][0]["version"], "1");
  EXPECT_EQ(ua.metadata["fullVersionList"][0]["version"], "1.0");
  EXPECT_EQ(ua.metadata["platform"], "Linux");
  EXPECT_EQ(ua.metadata["mobile"], false);
}

TEST(UserAgentTest, AFullUserAgentWinsAndNothingLeavesTheEnginesOwn) {
  EXPECT_EQ(MakeUserAgent("Custom/2", "Quintar/1.0").header, "Custom/2");
  const UserAgent none = MakeUserAgent("", "");
  EXPECT_FALSE(none.overridden());
  EXPECT_TRUE(none.metadata.is_null());
}

}  // namespace
}  // namespace cefrt
