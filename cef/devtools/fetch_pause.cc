#include "cef/devtools/fetch_pause.h"

#include <cstdint>

#include <nlohmann/json.hpp>

#include "cef/devtools/cbor_reader.h"
#include "cef/devtools/cbor_writer.h"

namespace cefrt::devtools {

namespace {

using nlohmann::json;

// Where the reader is in the event: only these places are kept.
enum class Place {
  kOther,
  kTop,
  kParams,
  kRequest,
  kRequestHeaders,
  kResponseHeaders,      // the array
  kResponseHeaderEntry,  // one {name, value}
};

// SAX reader of one event. Depth counts every open object and array; |places_| holds the
// place of each, so that nested values we skip never reach the fields.
class PauseReader : public json::json_sax_t {
 public:
  // The pause is borrowed and must outlive the reader.
  explicit PauseReader(FetchPause* pause) : pause_(pause) {}

  bool null() override { return Value(nullptr); }
  bool boolean(bool) override { return Value(nullptr); }
  bool number_integer(number_integer_t n) override { return Number(static_cast<int64_t>(n)); }
  // A value above the int64_t range turns negative here, and the range check in Number then stores
  // 0 as the status.
  bool number_unsigned(number_unsigned_t n) override { return Number(static_cast<int64_t>(n)); }
  bool number_float(number_float_t n, const string_t&) override {
    // Converting a value beyond int64_t (or NaN) is undefined: such a number is no status.
    return Number(n > -9.2e18 && n < 9.2e18 ? static_cast<int64_t>(n) : 0);
  }
  bool string(string_t& value) override { return Value(&value); }
  bool binary(binary_t&) override { return Value(nullptr); }

  bool start_object(std::size_t) override {
    places_.push_back(ChildPlace(/*object=*/true));
    return true;
  }
  bool end_object() override {
    // The pair is stored at the closing brace because name and value may come in either order. A
    // missing one is stored as an empty string. Clearing after the move keeps an entry without a
    // value from taking over leftovers of the one before.
    if (places_.back() == Place::kResponseHeaderEntry) {
      pause_->response_headers.emplace_back(std::move(entry_name_), std::move(entry_value_));
      entry_name_.clear();
      entry_value_.clear();
    }
    places_.pop_back();
    key_.clear();
    return true;
  }
  bool start_array(std::size_t) override {
    places_.push_back(ChildPlace(/*object=*/false));
    return true;
  }
  bool end_array() override {
    places_.pop_back();
    key_.clear();
    return true;
  }
  bool key(string_t& key) override {
    key_ = std::move(key);
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
    return false;
  }

 private:
  Place Here() const { return places_.empty() ? Place::kOther : places_.back(); }

  // The place of an object or array that opens at the current key.
  Place ChildPlace(bool object) const {
    // For {"params":{"request":{"headers":{}}}} the stack grows kTop, kParams, kRequest,
    // kRequestHeaders. A message whose outermost value is an array starts at kOther, so nothing in
    // it is stored and the read fails for want of a request id.
    if (places_.empty()) return object ? Place::kTop : Place::kOther;
    switch (Here()) {
      case Place::kTop:
        return object && key_ == "params" ? Place::kParams : Place::kOther;
      case Place::kParams:
        if (object && key_ == "request") return Place::kRequest;
        if (!object && key_ == "responseHeaders") {
          // Set when the array opens, so an empty header list marks the response stage as well.
          pause_->response_stage = true;
          return Place::kResponseHeaders;
        }
        return Place::kOther;
      case Place::kRequest:
        return object && key_ == "headers" ? Place::kRequestHeaders : Place::kOther;
      case Place::kResponseHeaders:
        return object ? Place::kResponseHeaderEntry : Place::kOther;
      default:
        return Place::kOther;
    }
  }

  bool Number(int64_t n) {
    if (Here() == Place::kParams && key_ == "responseStatusCode") {
      pause_->response_stage = true;
      // A status out of range becomes 0, yet the pause still counts as being at the response
      // stage.
      pause_->response_status = n >= 0 && n <= INT32_MAX ? static_cast<int>(n) : 0;
    }
    return true;
  }

  bool Value(std::string* value) {
    // Null, booleans and binary values arrive as a null pointer and leave the fields as they were.
    if (!value) return true;
    switch (Here()) {
      case Place::kTop:
        if (key_ == "sessionId") pause_->session_id = std::move(*value);
        break;
      case Place::kParams:
        StoreParam(*value);
        break;
      case Place::kRequest:
        if (key_ == "url") {
          // The fragment, when present, follows the url (the keys come in that order).
          pause_->url = std::move(*value);
        } else if (key_ == "urlFragment") {
          // Appended as it comes, with no separator added: "/x" and "#top" give "/x#top".
          pause_->url += *value;
        } else if (key_ == "method") {
          pause_->method = std::move(*value);
        }
        break;
      case Place::kRequestHeaders:
        // Repeated names stay separate entries, in message order. Moving key_ out is fine because
        // the parser reports a new key before the next value of this object.
        pause_->request_headers.emplace_back(std::move(key_), std::move(*value));
        break;
      case Place::kResponseHeaderEntry:
        if (key_ == "name") entry_name_ = std::move(*value);
        if (key_ == "value") entry_value_ = std::move(*value);
        break;
      default:
        break;
    }
    return true;
  }

  void StoreParam(std::string& value) {
    if (key_ == "requestId") {
      pause_->request_id = std::move(value);
    } else if (key_ == "frameId") {
      pause_->frame_id = std::move(value);
    } else if (key_ == "resourceType") {
      pause_->resource_type = std::move(value);
    } else if (key_ == "redirectedRequestId") {
      pause_->redirected_request_id = std::move(value);
    } else if (key_ == "responseStatusText") {
      pause_->response_status_text = std::move(value);
    } else if (key_ == "responseErrorReason") {
      pause_->response_stage = true;
      pause_->response_error_reason = std::move(value);
    }
  }

  FetchPause* pause_;
  std::vector<Place> places_;
  // One string is enough for all depths: after a nested container closes, its parent object
  // reports a new key before its next value.
  std::string key_;
  std::string entry_name_;
  std::string entry_value_;
};

void WriteHeaders(CborWriter& writer, const HeaderList& headers) {
  writer.Key("headers");
  writer.OpenArray();
  for (const auto& [name, value] : headers) {
    writer.OpenMap();
    writer.Key("name");
    writer.Text(name);
    writer.Key("value");
    writer.Text(value);
    writer.Close();
  }
  writer.Close();
}

CborWriter WithRequestId(std::string_view request_id, size_t reserve) {
  CborWriter writer;
  writer.Reserve(request_id.size() + reserve + 32);
  writer.OpenMap();
  writer.Key("requestId");
  writer.Text(request_id);
  return writer;
}

}  // namespace

namespace {

bool ReadPause(std::string_view message, FetchPause* pause) {
  *pause = FetchPause();
  PauseReader reader(pause);
  return ReadCbor(CborBytes::Whole(message), reader) == CborResult::kOk &&
         !pause->request_id.empty();
}

}  // namespace

bool ParseFetchPause(std::string_view message, FetchPause* pause) {
  return ReadPause(message, pause);
}

std::string ContinueRequestParams(std::string_view request_id, const HeaderList* headers,
                                  std::string_view url, std::string_view method) {
  size_t reserve = url.size() + method.size();
  if (headers) {
    for (const auto& [name, value] : *headers) reserve += name.size() + value.size() + 40;
  }
  CborWriter writer = WithRequestId(request_id, reserve);
  if (!url.empty()) {
    writer.Key("url");
    writer.Text(url);
  }
  if (!method.empty()) {
    writer.Key("method");
    writer.Text(method);
  }
  if (headers) WriteHeaders(writer, *headers);
  writer.Close();
  return writer.Take();
}

std::string FailRequestParams(std::string_view request_id, std::string_view reason) {
  CborWriter writer = WithRequestId(request_id, reason.size() + 20);
  writer.Key("errorReason");
  writer.Text(reason);
  writer.Close();
  return writer.Take();
}

}  // namespace cefrt::devtools
