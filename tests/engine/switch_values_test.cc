/*
 * Checks the values of command-line switches before they reach the engine. SwitchValueError judges
 * one name and value, and DeploymentValuesError judges a list of such pairs; both return an empty
 * string when there is nothing to refuse. The first test runs a table of accepted and refused
 * values, and the second fixes the exact wording of the messages, including how control characters
 * are shown.
 */
#include "cef/engine/switch_values.h"

#include <gtest/gtest.h>

namespace cefrt {
namespace {

// One row per way a value can be right or wrong, for each switch that reaches the engine.
TEST(SwitchValuesTest, EachDeploymentSwitchTakesOnlyAValueOfItsKind) {
  // The rows mark where each rule's edge lies. Scale factors 0.5 and 4 pass while 4.01 fails, and
  // "1." and "1e9" are refused for their form or size. A trailing comma is fine after a host
  // resolver rule but not after a certificate hash. An empty value is wrong for switches that need
  // one, yet it is the accepted form for plain flags such as disable-gpu, which refuse "1".
  const struct {
    const char* name;
    const char* value;
    bool ok;
  } cases[] = {
      {"accept-lang", "de-CH,de,en", true},
      {"accept-lang", "de\r\nX-Injected: 1", false},
      {"accept-lang", "de,,en", false},
      {"accept-lang", "", false},
      {"accept-lang", "de;q=0.5", false},
      {"accept-lang", "de en", false},
      {"lang", "fr", true},
      {"lang", "fr\n", false},
      {"lang", "", false},
      {"lang", "fr,de", false},
      {"force-device-scale-factor", "1.5", true},
      {"force-device-scale-factor", "0.5", true},
      {"force-device-scale-factor", "4", true},
      {"force-device-scale-factor", "1e9", false},
      {"force-device-scale-factor", "100", false},
      {"force-device-scale-factor", "0", false},
      {"force-device-scale-factor", "-1", false},
      {"force-device-scale-factor", "0.01", false},
      {"force-device-scale-factor", "4.01", false},
      {"force-device-scale-factor", "nan", false},
      {"force-device-scale-factor", "1.", false},
      {"force-device-scale-factor", "", false},
      {"host-resolver-rules", "MAP viewer.example 127.0.0.1:8443", true},
      {"host-resolver-rules", "MAP a 127.0.0.1:1, EXCLUDE 127.0.0.1, MAP * ~NOTFOUND", true},
      {"host-resolver-rules", "map *.a [::1]:443,", true},
      {"host-resolver-rules", "MAP a", false},
      {"host-resolver-rules", "MAP a b c", false},
      {"host-resolver-rules", "MAP a 127.0.0.1:99999", false},
      {"host-resolver-rules", "REDIRECT a b", false},
      {"host-resolver-rules", " , ", false},
      {"host-resolver-rules", "", false},
      {"host-resolver-rules", "MAP a 127.0.0.1:1\n", false},
      {"proxy-server", "http://127.0.0.1:3128", true},
      {"proxy-server", "proxy.example:3128", true},
      {"proxy-server", "http=p:3128;https=q:3129", true},
      {"proxy-server", "socks5://p:1080,direct://", true},
      {"proxy-server", "gopher://p:70", false},
      {"proxy-server", "http://p:port", false},
      {"proxy-server", "", false},
      {"proxy-bypass-list", "<local>,*.example.org;10.0.0.0/8", true},
      {"proxy-bypass-list", "", false},
      {"proxy-bypass-list", "a,,b", false},
      {"proxy-pac-url", "http://wpad.example/proxy.pac", true},
      {"proxy-pac-url", "https://wpad.example:8443/p.pac?x=1", true},
      {"proxy-pac-url", "data:application/x-ns-proxy-autoconfig,function FindProxyForURL(){}",
       true},
      {"proxy-pac-url", "http:///p.pac", false},
      {"proxy-pac-url", "ftp://wpad.example/p.pac", false},
      {"proxy-pac-url", "/etc/proxy.pac", false},
      {"proxy-pac-url", "file:///etc/proxy.pac", false},
      {"proxy-pac-url", "data:", false},
      {"proxy-pac-url", "", false},
      {"no-proxy-server", "", true},
      {"no-proxy-server", "yes", false},
      {"ignore-certificate-errors-spki-list", "47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU=", true},
      {"ignore-certificate-errors-spki-list",
       "47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU=,47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU=",
       true},
      {"ignore-certificate-errors-spki-list", "abc=", false},
      {"ignore-certificate-errors-spki-list", "47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU=,",
       false},
      {"ignore-certificate-errors-spki-list", "", false},
      {"disable-gpu", "", true},
      {"disable-gpu", "1", false},
      {"enable-unsafe-swiftshader", "", true},
      {"use-gl", "angle", true},
      {"use-gl", "", false},
      {"use-angle", "swiftshader", true},
      {"use-angle", "swift shader", false},
      {"enable-features", "VaapiVideoDecoder", true},
      {"enable-features", "", false},
      {"disable-features", "", false},
      // Kept from the engine anyway: not this check's to refuse.
      {"v", "\n", true},
  };
  // Only whether a message comes back is compared here, so a row does not show which rule refused
  // its value; the message is printed when a row fails.
  for (const auto& c : cases) {
    const std::string error = SwitchValueError(c.name, c.value);
    EXPECT_EQ(error.empty(), c.ok) << "--" << c.name << "=" << c.value << ": " << error;
  }
}

TEST(SwitchValuesTest, TheLineShowsTheValueOnOneLineAndSaysWhatIsExpected) {
  // The carriage return, the line feed, byte 1 and the quote must come out as visible escapes, so
  // the value can neither break the line nor close its own quotes. In the input literal the \x01
  // escape ends at the backslash after it; a hex digit placed there would become part of the same
  // escape.
  EXPECT_EQ(SwitchValueError("accept-lang", "de\r\n\x01\"x"),
            "bad value for --accept-lang: \"de\\r\\n\\x01\\\"x\"; it takes language tags "
            "separated by commas, such as de-CH,de,en");
  // The accepted lang value leaves no trace in the result, and the message has the same form as
  // for a single switch. The value 100 is a well-formed number, refused because it is above 4.
  EXPECT_EQ(DeploymentValuesError({{"lang", "de"}, {"force-device-scale-factor", "100"}}),
            "bad value for --force-device-scale-factor: \"100\"; it takes a number from 0.5 to "
            "4, such as 1.5");
  // For a list of rules the message quotes the whole value first and then the one rule that
  // failed. "MAP a b" passes, so only the second rule is singled out; it has the right number of
  // words but holds a control character, which is escaped in both places.
  EXPECT_EQ(SwitchValueError("host-resolver-rules", "MAP a b, MAP c\x01 d"),
            "bad value for --host-resolver-rules: \"MAP a b, MAP c\\x01 d\"; it takes rules such "
            "as \"MAP host 127.0.0.1:8443, EXCLUDE other\"; \"MAP c\\x01 d\" is none");
  // A list in which every value is accepted gives an empty string, not a line without findings.
  EXPECT_EQ(DeploymentValuesError({{"lang", "de"}, {"accept-lang", "de,en"}}), "");
}

}  // namespace
}  // namespace cefrt
