// The runtime's one voice on stderr.
#ifndef CEF_COMMON_COMPLAIN_H_
#define CEF_COMMON_COMPLAIN_H_

#include <string>

namespace cefrt {

// The program's name for messages on stderr.
const char* ProgramName();

// Says |message| on stderr as one line, after the program's name. Any thread, also the
// signal thread (a single write).
void Complain(const std::string& message);

}  // namespace cefrt

#endif  // CEF_COMMON_COMPLAIN_H_
