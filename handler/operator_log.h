#ifndef QUINTAR_HANDLER_OPERATOR_LOG_H_
#define QUINTAR_HANDLER_OPERATOR_LOG_H_

#include <cstdint>
#include <string>

// Says |line| on stderr as one line after "quintar: ": the session log an operator reads.
void TellOperator(const std::string& line);

// "now" for no wait, else "in N s" (rounded up to whole seconds).
std::string WhenText(int64_t delay_ms);

#endif  // QUINTAR_HANDLER_OPERATOR_LOG_H_
