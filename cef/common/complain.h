// The runtime's one voice on stderr.
#ifndef CEF_COMMON_COMPLAIN_H_
#define CEF_COMMON_COMPLAIN_H_

#include <cstddef>
#include <set>
#include <string>
#include <string_view>

#include "cef/common/thread_annotations.h"

namespace cefrt {

// The program's name for messages on stderr.
const char* ProgramName();

// Says |message| on stderr as one line, after the program's name and ": ". Any thread, also the
// signal thread: the line goes out in a single write, so lines from several threads never mix.
void Complain(std::string_view message);

// At most the first |max_bytes| of |text| (bytes from the engine or a page), fit for a line on
// stderr: each control character (C0, DEL, C1) and each byte that is not UTF-8 becomes '?', and
// "..." marks a cut. Any thread.
std::string PrintableExcerpt(std::string_view text, size_t max_bytes = 160);

// Complains of each kind of trouble once: the first message of a kind goes out, later ones of
// the same kind stay quiet. Any thread.
class ComplainOnce {
 public:
  // Says |message| unless a message of |kind| was said already. True when it said it.
  bool Say(std::string_view kind, std::string_view message);
  // For an owner with one kind of trouble.
  bool Say(std::string_view message) { return Say(std::string_view(), message); }

 private:
  Mutex mu_;
  std::set<std::string, std::less<>> said_ GUARDED_BY(mu_);
};

// Writes |text| to stderr as it is, in one write unless the kernel takes only part of it. Any
// thread. For the framework's log, which has its own line format.
void WriteToStderr(std::string_view text);

}  // namespace cefrt

#endif  // CEF_COMMON_COMPLAIN_H_
