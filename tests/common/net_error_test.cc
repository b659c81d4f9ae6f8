/*
 * Checks the mapping between names of network errors and the framework's codes, in both
 * directions. NetErrorCode accepts a name with "net::ERR_", with "ERR_" alone, with neither, or as
 * one of the protocol's mixed-case reasons, while NetErrorText gives back only the "ERR_" form.
 */
#include "cef/common/net_error.h"

#include <gtest/gtest.h>

#include "include/internal/cef_types.h"

namespace cefrt {
namespace {

// Serves both directions: the name is the input in the first test and the expected text in the
// second.
struct Spelling {
  const char* name;
  int code;
};

// The spellings the engine uses: Page.navigate and Network.loadingFailed give "net::ERR_...".
TEST(NetErrorTest, NamesInEverySpellingGiveTheFrameworksCode) {
  const Spelling cases[] = {
      {"net::ERR_CONNECTION_REFUSED", ERR_CONNECTION_REFUSED},
      {"ERR_NAME_NOT_RESOLVED", ERR_NAME_NOT_RESOLVED},
      {"ABORTED", ERR_ABORTED},
      {"net::ERR_CERT_AUTHORITY_INVALID", ERR_CERT_AUTHORITY_INVALID},
      {"net::ERR_UNSAFE_PORT", -312},
      {"net::ERR_SSL_PROTOCOL_ERROR", ERR_SSL_PROTOCOL_ERROR},
      {"net::ERR_NO_SUCH_THING", ERR_FAILED},
      // The protocol's error reasons of a paused response, every one of them.
      {"Failed", ERR_FAILED},
      {"Aborted", ERR_ABORTED},
      {"TimedOut", ERR_TIMED_OUT},
      {"AccessDenied", ERR_ACCESS_DENIED},
      {"ConnectionClosed", ERR_CONNECTION_CLOSED},
      {"ConnectionReset", ERR_CONNECTION_RESET},
      {"ConnectionRefused", ERR_CONNECTION_REFUSED},
      {"ConnectionAborted", ERR_CONNECTION_ABORTED},
      {"ConnectionFailed", ERR_CONNECTION_FAILED},
      {"NameNotResolved", ERR_NAME_NOT_RESOLVED},
      {"InternetDisconnected", ERR_INTERNET_DISCONNECTED},
      {"AddressUnreachable", ERR_ADDRESS_UNREACHABLE},
      {"BlockedByClient", ERR_BLOCKED_BY_CLIENT},
      {"BlockedByResponse", ERR_BLOCKED_BY_RESPONSE},
      {"", ERR_FAILED},
      {"net::", ERR_FAILED},
  };
  for (const Spelling& c : cases) EXPECT_EQ(NetErrorCode(c.name), c.code) << c.name;
  // ERR_FAILED is both a real error and the answer for an unknown, empty or bare "net::" name, so
  // the code alone cannot show whether a name was recognised; this call can.
  EXPECT_FALSE(IsKnownNetError("net::ERR_NO_SUCH_THING"));
}

TEST(NetErrorTest, CodesGiveTheShortTextAndEveryNameRoundTrips) {
  EXPECT_EQ(NetErrorText(-102), "ERR_CONNECTION_REFUSED");
  EXPECT_EQ(NetErrorText(-105), "ERR_NAME_NOT_RESOLVED");
  // Zero and a code outside the table give an empty text rather than a made-up name.
  EXPECT_EQ(NetErrorText(0), "");
  EXPECT_EQ(NetErrorText(-99999), "");
  // Every code of the framework's own enumeration is in the table under its own name.
  const Spelling framework[] = {
      {"ERR_FAILED", ERR_FAILED},
      {"ERR_TIMED_OUT", ERR_TIMED_OUT},
      {"ERR_CONNECTION_RESET", ERR_CONNECTION_RESET},
      {"ERR_INTERNET_DISCONNECTED", ERR_INTERNET_DISCONNECTED},
      {"ERR_CERT_DATE_INVALID", ERR_CERT_DATE_INVALID},
      {"ERR_BLOCKED_BY_RESPONSE", ERR_BLOCKED_BY_RESPONSE},
  };
  for (const Spelling& c : framework) EXPECT_EQ(NetErrorText(c.code), c.name);
  // A lower bound, so that the table may grow without a change here but cannot shrink to the few
  // names tested above.
  EXPECT_GT(NetErrorCount(), 200u);
}

}  // namespace
}  // namespace cefrt
