// Reading what the transport kept of a message over its bound: its head and its tail.
#ifndef CEF_DEVTOOLS_CUT_MESSAGE_H_
#define CEF_DEVTOOLS_CUT_MESSAGE_H_

#include <nlohmann/json.hpp>

#include "cef/devtools/transport.h"

namespace cefrt::devtools {

// The tree of a message cut short: every value whole in its head, and, when the value cut by the
// gap is a string whose end lies in the tail (a request's body, a console message), every value
// after it too; the containers open at the gap hold what they had. The string across the gap is
// left out. Members keep their order (a request's headers do). Null when the head does not
// start a CBOR message or the bytes are no CBOR.
nlohmann::ordered_json ReadCutMessage(const OversizedMessage& cut);

}  // namespace cefrt::devtools

#endif  // CEF_DEVTOOLS_CUT_MESSAGE_H_
