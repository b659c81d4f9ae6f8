#include "cef/devtools/cbor_writer.h"

#include <cstring>
#include <stdexcept>

namespace cefrt::devtools {
namespace {

// Tag 24, then a byte string with a four-byte length: the engine's own envelope.
constexpr char kEnvelope[] = {'\xd8', '\x18', '\x5a'};
constexpr size_t kLengthBytes = 4;

}  // namespace

void CborWriter::Head(int major, uint64_t value) {
  const char type = static_cast<char>(major << 5);
  if (value < 24) {
    out_.push_back(static_cast<char>(type | value));
    return;
  }
  int bytes = value <= 0xff ? 1 : value <= 0xffff ? 2 : value <= 0xffffffffu ? 4 : 8;
  out_.push_back(static_cast<char>(type | (bytes == 1   ? 24
                                           : bytes == 2 ? 25
                                           : bytes == 4 ? 26
                                                        : 27)));
  for (int i = bytes - 1; i >= 0; --i) out_.push_back(static_cast<char>(value >> (8 * i)));
}

void CborWriter::Open(char initial) {
  out_.append(kEnvelope, sizeof(kEnvelope));
  open_.push_back(out_.size());
  out_.append(kLengthBytes, '\0');
  out_.push_back(initial);
}

void CborWriter::Close() {
  if (open_.empty()) throw std::logic_error("CborWriter::Close with nothing open");
  out_.push_back('\xff');
  const size_t at = open_.back();
  open_.pop_back();
  const uint64_t length = out_.size() - at - kLengthBytes;
  if (length > 0xffffffffu) throw std::length_error("CBOR item over 4 GiB");
  for (size_t i = 0; i < kLengthBytes; ++i) {
    out_[at + i] = static_cast<char>(length >> (8 * (kLengthBytes - 1 - i)));
  }
}

void CborWriter::Text(std::string_view text) {
  Head(3, text.size());
  out_.append(text);
}

void CborWriter::Integer(int64_t value) {
  if (value >= 0) return Head(0, static_cast<uint64_t>(value));
  Head(1, static_cast<uint64_t>(-(value + 1)));
}

void CborWriter::Double(double value) {
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof(bits));
  out_.push_back('\xfb');
  for (int i = 7; i >= 0; --i) out_.push_back(static_cast<char>(bits >> (8 * i)));
}

}  // namespace cefrt::devtools
