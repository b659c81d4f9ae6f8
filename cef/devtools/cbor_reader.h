// Reading the engine's binary messages (CBOR) into the events of a SAX handler, with strict
// bounds and a depth limit.
#ifndef CEF_DEVTOOLS_CBOR_READER_H_
#define CEF_DEVTOOLS_CBOR_READER_H_

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace cefrt::devtools {

// The bytes of one message, whole or cut: its first bytes (`head`) and its last ones (`tail`),
// `total` bytes in all. Whole when head.size() == total; the bytes between are missing.
struct CborBytes {
  std::string_view head;
  std::string_view tail;
  size_t total = 0;

  static CborBytes Whole(std::string_view bytes) { return CborBytes{bytes, {}, bytes.size()}; }
  bool IsWhole() const { return head.size() >= total; }
  // Whether [at, at + size) is there, all in one part.
  bool Has(size_t at, size_t size) const;
  const unsigned char* At(size_t at) const;
};

// What reading came to.
enum class CborResult {
  kOk,       // One whole data item, ending exactly at the end of the bytes.
  kCut,      // A cut message: what was there was reported, the containers open at the gap
             // closed. The value across the gap is left out; reading goes on after it when its
             // end is known and lies in the tail: the end of a string, or of the innermost
             // wrapped map or array open at the gap (its envelope gives its length).
  kInvalid,  // Not what the engine writes: reading stopped at the first fault.
};

// The handler's calls, as nlohmann::json's SAX interface names them (json_sax_t):
//   null(), boolean(bool), number_integer(int64_t), number_unsigned(uint64_t),
//   number_float(double, const std::string&), string(std::string&), key(std::string&),
//   start_object(size_t), end_object(), start_array(size_t), end_array().
// A call that returns false stops the reading (kInvalid).
//
// What is read: maps and arrays of definite or indefinite length, each maybe wrapped in tag 24
// (an embedded data item: a byte string holding exactly one item), as the engine wraps every
// message, map and array; unsigned and negative integers; half, single and double floats;
// true, false, null (undefined reads as null); text strings, whose bytes are passed on as they
// are (the engine writes header bytes that are not UTF-8 there); byte strings outside a tag,
// which the engine uses for UTF-16 text, given as UTF-8 (a lone surrogate as U+FFFD); tag 22
// and a byte string, the engine's binary fields (a request body's bytes), given as base64 text
// as in the protocol's JSON form. Map keys are strings. Anything else (other tags, other simple
// values, strings of indefinite length, an envelope holding an envelope) is refused. Nesting
// deeper than kMaxCborDepth maps and arrays is refused: reading recurses.
constexpr int kMaxCborDepth = 256;

template <typename Handler>
CborResult ReadCbor(const CborBytes& bytes, Handler& handler);

// |bytes| in base64 (RFC 4648, with padding).
std::string Base64(std::string_view bytes);

// UTF-16LE |bytes| as UTF-8 into |out|; a lone surrogate becomes U+FFFD. False when |bytes| is
// odd in size.
bool Utf16ToUtf8(std::string_view bytes, std::string* out);

namespace cbor_detail {

double HalfToDouble(uint16_t half);

enum class Step { kOk, kGap, kInvalid };

// Where an item stands: a map's key, a map's value, an array's element, or the message itself.
enum class Slot { kKey, kValue, kElement, kTop };

template <typename Handler>
class Reader {
 public:
  Reader(const CborBytes& bytes, Handler& handler) : bytes_(bytes), handler_(handler) {}

  CborResult Run() {
    const Step step = Item(bytes_.total, 0, Slot::kTop);
    if (step == Step::kInvalid) return CborResult::kInvalid;
    if (step == Step::kGap || !bytes_.IsWhole()) return CborResult::kCut;
    return at_ == bytes_.total ? CborResult::kOk : CborResult::kInvalid;
  }

 private:
  struct Head {
    int major = 0;
    int info = 0;
    uint64_t value = 0;
  };

  // Reads an item header at at_. kGap when its bytes are missing.
  Step ReadHead(size_t end, Head* head) {
    // Every end is known exactly, also in a cut message: reading past one is a fault.
    if (at_ >= end) return Step::kInvalid;
    if (!bytes_.Has(at_, 1)) return Step::kGap;
    const unsigned char initial = *bytes_.At(at_);
    head->major = initial >> 5;
    head->info = initial & 0x1f;
    size_t extra = 0;
    if (head->info < 24) {
      head->value = static_cast<uint64_t>(head->info);
    } else if (head->info <= 27) {
      extra = size_t{1} << (head->info - 24);
    } else if (head->info == 31) {
      head->value = 0;
    } else {
      return Step::kInvalid;
    }
    if (extra > end - at_ - 1) return Step::kInvalid;
    if (!bytes_.Has(at_ + 1, extra)) return Step::kGap;
    if (extra > 0) {
      const unsigned char* p = bytes_.At(at_ + 1);
      uint64_t value = 0;
      for (size_t i = 0; i < extra; ++i) value = (value << 8) | p[i];
      head->value = value;
    }
    at_ += 1 + extra;
    return Step::kOk;
  }

  // One item ending at or before |end|. A key must be a string.
  Step Item(size_t end, int depth, Slot slot) {
    Head head;
    Step step = ReadHead(end, &head);
    if (step != Step::kOk) return step;
    const bool key = slot == Slot::kKey;
    if (key && head.major != 2 && head.major != 3) return Step::kInvalid;
    switch (head.major) {
      case 0:
        return Ok(handler_.number_unsigned(head.value));
      case 1:
        if (head.value <= static_cast<uint64_t>(INT64_MAX)) {
          return Ok(handler_.number_integer(-1 - static_cast<int64_t>(head.value)));
        }
        return Ok(handler_.number_float(-1.0 - static_cast<double>(head.value), std::string()));
      case 2:
      case 3:
        return String(head, end, slot);
      case 4:
      case 5:
        return Container(head, end, depth);
      case 6:
        if (head.info != 31 && head.value == 22) return Base64Bytes(end, slot);
        return Embedded(head, end, depth, slot);
      default:
        return Simple(head);
    }
  }

  Step Ok(bool accepted) { return accepted ? Step::kOk : Step::kInvalid; }

  Step String(const Head& head, size_t end, Slot slot) {
    const bool key = slot == Slot::kKey;
    if (head.info == 31 || head.value > end - at_) return Step::kInvalid;
    const size_t size = static_cast<size_t>(head.value);
    if (!bytes_.Has(at_, size)) {
      // Cut across the gap: a map's value is left out, with its key, and reading goes on after
      // it if it can. A key or an element left out would give what follows to the wrong key or
      // index: reading stops there.
      if (slot != Slot::kValue) return Step::kGap;
      at_ += size;
      return bytes_.Has(at_, 0) ? Step::kOk : Step::kGap;
    }
    std::string text;
    const char* data = reinterpret_cast<const char*>(bytes_.At(at_));
    if (head.major == 3) {
      text.assign(data, size);
    } else if (!Utf16ToUtf8(std::string_view(data, size), &text)) {
      return Step::kInvalid;
    }
    at_ += size;
    return Ok(key ? handler_.key(text) : handler_.string(text));
  }

  Step Container(const Head& head, size_t end, int depth) {
    if (depth >= kMaxCborDepth) return Step::kInvalid;
    const bool map = head.major == 5;
    const bool indefinite = head.info == 31;
    // The count is a hint the handler must not trust; every entry reads at least a byte.
    const size_t hint = indefinite ? static_cast<size_t>(-1) : static_cast<size_t>(head.value);
    if (!(map ? handler_.start_object(hint) : handler_.start_array(hint))) return Step::kInvalid;
    for (uint64_t i = 0; indefinite || i < head.value; ++i) {
      if (indefinite) {
        if (at_ >= end) return Step::kInvalid;
        if (!bytes_.Has(at_, 1)) return Close(map, Step::kGap);
        if (*bytes_.At(at_) == 0xff) {
          ++at_;
          break;
        }
      }
      Step step = map ? Item(end, depth + 1, Slot::kKey) : Step::kOk;
      if (step == Step::kOk) step = Item(end, depth + 1, map ? Slot::kValue : Slot::kElement);
      if (step != Step::kOk) return Close(map, step);
    }
    return Close(map, Step::kOk);
  }

  Step Close(bool map, Step step) {
    if (step == Step::kInvalid) return step;
    const bool accepted = map ? handler_.end_object() : handler_.end_array();
    return accepted ? step : Step::kInvalid;
  }

  // Tag 24: a byte string holding exactly one data item.
  Step Embedded(const Head& tag, size_t end, int depth, Slot slot) {
    if (tag.info == 31 || tag.value != 24 || slot == Slot::kKey) return Step::kInvalid;
    Head bytes;
    Step step = ReadHead(end, &bytes);
    if (step != Step::kOk) return step;
    if (bytes.major != 2 || bytes.info == 31) return Step::kInvalid;
    if (bytes.value > end - at_) return Step::kInvalid;
    // The engine wraps maps and arrays, never an envelope: a chain of them could recurse as
    // deep as the bytes go, past the depth limit that counts maps and arrays.
    if (bytes_.Has(at_, 2) && *bytes_.At(at_) == 0xd8 && *bytes_.At(at_ + 1) == 0x18) {
      return Step::kInvalid;
    }
    const size_t inner_end = at_ + static_cast<size_t>(bytes.value);
    step = Item(inner_end, depth, slot);
    if (step == Step::kGap && ResumableAt(inner_end)) {
      // The item was cut, but its envelope says where it ends: reading goes on there, in the
      // tail, with what follows it (the members after a request's body).
      at_ = inner_end;
      return Step::kOk;
    }
    if (step != Step::kOk) return step;
    return at_ == inner_end ? Step::kOk : Step::kInvalid;
  }

  // Tag 22 (expected to be base64 encoded) and a byte string: the engine's binary fields, such
  // as a request body's bytes. Given as base64 text, what the protocol's JSON form holds.
  Step Base64Bytes(size_t end, Slot slot) {
    if (slot == Slot::kKey) return Step::kInvalid;
    Head bytes;
    const Step step = ReadHead(end, &bytes);
    if (step != Step::kOk) return step;
    if (bytes.major != 2 || bytes.info == 31 || bytes.value > end - at_) return Step::kInvalid;
    const size_t size = static_cast<size_t>(bytes.value);
    if (!bytes_.Has(at_, size)) {
      if (slot != Slot::kValue) return Step::kGap;
      at_ += size;
      return bytes_.Has(at_, 0) ? Step::kOk : Step::kGap;
    }
    std::string text =
        Base64(std::string_view(reinterpret_cast<const char*>(bytes_.At(at_)), size));
    at_ += size;
    return Ok(handler_.string(text));
  }

  // Whether a cut message's reading can go on at |at|: it lies in the tail.
  bool ResumableAt(size_t at) const {
    return !bytes_.IsWhole() && at >= bytes_.total - bytes_.tail.size() && at <= bytes_.total &&
           !bytes_.tail.empty();
  }

  Step Simple(const Head& head) {
    switch (head.info) {
      case 20:
        return Ok(handler_.boolean(false));
      case 21:
        return Ok(handler_.boolean(true));
      case 22:
      case 23:
        return Ok(handler_.null());
      case 25:
        return Ok(
            handler_.number_float(HalfToDouble(static_cast<uint16_t>(head.value)), std::string()));
      case 26: {
        const uint32_t bits = static_cast<uint32_t>(head.value);
        float value;
        static_assert(sizeof(value) == sizeof(bits));
        std::memcpy(&value, &bits, sizeof(bits));
        return Ok(handler_.number_float(value, std::string()));
      }
      case 27: {
        double value;
        static_assert(sizeof(value) == sizeof(head.value));
        std::memcpy(&value, &head.value, sizeof(value));
        return Ok(handler_.number_float(value, std::string()));
      }
      default:
        return Step::kInvalid;
    }
  }

  const CborBytes& bytes_;
  Handler& handler_;
  size_t at_ = 0;
};

}  // namespace cbor_detail

template <typename Handler>
CborResult ReadCbor(const CborBytes& bytes, Handler& handler) {
  return cbor_detail::Reader<Handler>(bytes, handler).Run();
}

}  // namespace cefrt::devtools

#endif  // CEF_DEVTOOLS_CBOR_READER_H_
