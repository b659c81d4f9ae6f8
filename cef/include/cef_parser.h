#ifndef CEF_INCLUDE_CEF_PARSER_H_
#define CEF_INCLUDE_CEF_PARSER_H_

#include <cstddef>

#include "include/internal/cef_string.h"

// Base64 (RFC 4648 standard alphabet, with '=' padding) of |data_size| bytes at |data|.
CefString CefBase64Encode(const void* data, size_t data_size);

// Escapes |text| for a URI component: every UTF-8 byte other than an ASCII letter, digit or one
// of -_.!~*'() becomes %XX (upper-case hex). With |use_plus| a space becomes '+' instead.
CefString CefURIEncode(const CefString& text, bool use_plus);

#endif  // CEF_INCLUDE_CEF_PARSER_H_
