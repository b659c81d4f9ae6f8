/*
 * Puts together text for stderr and writes it with the raw system call. Complain builds its whole
 * line in memory before passing it to WriteToStderr, and ComplainOnce::Say checks the kind under
 * its mutex before calling Complain. PrintableExcerpt stands apart from that path: it returns
 * cleaned text and writes nothing.
 */
#include "cef/common/complain.h"

#include <errno.h>
#if defined(_WIN32)
#include <io.h>
#include <stdlib.h>
#include <string.h>
#else
#include <unistd.h>
#endif

#include <string>

namespace cefrt {

const char* ProgramName() {
#if defined(_WIN32)
  // The executable's file name without its folder and ".exe", as glibc's short name.
  static const std::string name = [] {
    std::string path = _pgmptr ? _pgmptr : "quintar";
    path = path.substr(path.find_last_of("\\/") + 1);
    const size_t dot = path.rfind('.');
    return dot == std::string::npos ? path : path.substr(0, dot);
  }();
  return name.c_str();
#else
  return program_invocation_short_name;
#endif
}

void Complain(std::string_view message) {
  std::string line = ProgramName();
  line += ": ";
  line += message;
  line += '\n';
  WriteToStderr(line);
}

namespace {

// The length of the UTF-8 sequence at text[i] when it is well formed and no C1 control,
// else 0.
size_t PrintableSequenceAt(std::string_view text, size_t i) {
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(i);
  // 0x80..0xC1 cannot start a sequence and gives 0. A lead above 0xF4 falls through to 3 here, so
  // the next line must refuse it by itself.
  size_t length = lead >= 0xF0 && lead <= 0xF4 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
  if (lead > 0xF4 || length == 0 || i + length > text.size()) return 0;
  for (size_t k = i + 1; k < i + length; ++k) {
    if ((byte(k) & 0xC0) != 0x80) return 0;
  }
  const unsigned char second = byte(i + 1);
  if (lead == 0xC2 && second < 0xA0) return 0;  // U+0080..U+009F
  // Refuses overlong forms after E0 and F0, surrogates after ED (ED A0 80 would be U+D800) and
  // values above U+10FFFF after F4.
  if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second > 0x9F) ||
      (lead == 0xF0 && second < 0x90) || (lead == 0xF4 && second > 0x8F)) {
    return 0;
  }
  return length;
}

}  // namespace

std::string PrintableExcerpt(std::string_view text, size_t max_bytes) {
  // The cut counts bytes and may split a character: "abc" and C3 A9 with a limit of 4 gives
  // "abc?...".
  const std::string_view head = text.substr(0, max_bytes);
  std::string out;
  out.reserve(head.size() + 3);
  for (size_t i = 0; i < head.size();) {
    const unsigned char c = static_cast<unsigned char>(head[i]);
    if (c < 0x80) {
      out += c < 0x20 || c == 0x7F ? '?' : static_cast<char>(c);
      ++i;
    } else if (const size_t length = PrintableSequenceAt(head, i)) {
      out.append(head.substr(i, length));
      i += length;
    } else {
      out += '?';
      ++i;
    }
  }
  if (text.size() > max_bytes) out += "...";
  return out;
}

bool ComplainOnce::Say(std::string_view kind, std::string_view message) {
  {
    // Lookup and insertion share one lock, so two threads cannot both be first with a kind. It is
    // released before the write, which may block.
    MutexLock lock(mu_);
    if (said_.find(kind) != said_.end()) return false;
    said_.emplace(kind);
  }
  Complain(message);
  return true;
}

void WriteToStderr(std::string_view text) {
  const char* p = text.data();
  size_t left = text.size();
  while (left > 0) {
#if defined(_WIN32)
    const int n = _write(2, p, static_cast<unsigned>(left));
#else
    const ssize_t n = write(STDERR_FILENO, p, left);
#endif
    if (n < 0) {
      // Nothing was written, so the same bytes are tried again. Any other error drops the rest
      // silently.
      if (errno == EINTR) continue;
      return;
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
}

}  // namespace cefrt
