#ifndef QUINTAR_TESTS_COMMON_REGEX_DIALECT_H_
#define QUINTAR_TESTS_COMMON_REGEX_DIALECT_H_

#include <string>

#include <gtest/gtest.h>

// Pieces of death-test patterns in the dialect GoogleTest matches with: POSIX extended on
// Linux, its own simple expressions on Windows, which know \d and \S but no brackets or counts.
namespace regex_dialect {

#if GTEST_USES_SIMPLE_RE
// |count| digits; one or more when |count| is 0.
inline std::string Digits(int count = 0) {
  if (count == 0) return "\\d+";
  std::string digits;
  for (int i = 0; i < count; ++i) digits += "\\d";
  return digits;
}
// A pointer as "%p" prints it: 0x and lower-case hex digits (\w is as close as it gets).
inline std::string Pointer() {
  return "0x\\w+";
}
// The characters of a log line's prefix up to its "]".
inline std::string PrefixChars() {
  return "\\S*";
}
#else
inline std::string Digits(int count = 0) {
  return count == 0 ? "[0-9]+" : "[0-9]{" + std::to_string(count) + "}";
}
inline std::string Pointer() {
  return "0x[0-9a-f]+";
}
inline std::string PrefixChars() {
  return "[^]]*";
}
#endif

}  // namespace regex_dialect

#endif  // QUINTAR_TESTS_COMMON_REGEX_DIALECT_H_
