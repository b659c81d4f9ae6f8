#ifndef CEF_INCLUDE_INTERNAL_CEF_STRING_TYPES_H_
#define CEF_INCLUDE_INTERNAL_CEF_STRING_TYPES_H_

#include <cstddef>

#ifdef __cplusplus
extern "C" {
#endif

// Owned strings with an optional destructor for |str|; a null dtor means the memory is not
// owned. The conversion functions below allocate with malloc and set a matching dtor.
typedef struct _cef_string_utf8_t {
  char* str;
  size_t length;
  void (*dtor)(char* str);
} cef_string_utf8_t;

typedef struct _cef_string_utf16_t {
  char16_t* str;
  size_t length;
  void (*dtor)(char16_t* str);
} cef_string_utf16_t;

// Convert between UTF-8 and UTF-16. Invalid input (stray surrogates, bad UTF-8 sequences) is
// replaced by U+FFFD. The output is cleared first. Return 1 when the input was valid, else 0.
int cef_string_utf8_to_utf16(const char* src, size_t src_len, cef_string_utf16_t* output);
int cef_string_utf16_to_utf8(const char16_t* src, size_t src_len, cef_string_utf8_t* output);

// Copy |src| into |output| (with or without taking ownership when |copy| is 0). Returns 1.
int cef_string_utf16_set(const char16_t* src, size_t src_len, cef_string_utf16_t* output, int copy);
int cef_string_utf8_set(const char* src, size_t src_len, cef_string_utf8_t* output, int copy);

// Free the memory owned by the string and set it to empty.
void cef_string_utf16_clear(cef_string_utf16_t* str);
void cef_string_utf8_clear(cef_string_utf8_t* str);

// Code-unit comparison: <0, 0, >0. Shorter sorts first when one is a prefix of the other.
int cef_string_utf16_cmp(const cef_string_utf16_t* str1, const cef_string_utf16_t* str2);
int cef_string_utf8_cmp(const cef_string_utf8_t* str1, const cef_string_utf8_t* str2);

#ifdef __cplusplus
}
#endif

#endif  // CEF_INCLUDE_INTERNAL_CEF_STRING_TYPES_H_
