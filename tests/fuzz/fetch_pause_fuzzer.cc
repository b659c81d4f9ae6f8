// The paused request's field reader, which reads a Fetch.requestPaused event without a tree:
// on any bytes it must not crash; on a valid event it must find what a tree of the same bytes
// finds, and the replies written from what it found must read back as the same bytes.
#include <string>

#include <nlohmann/json.hpp>

#include "cef/devtools/cbor_tree.h"
#include "cef/devtools/fetch_pause.h"
#include "tests/fuzz/cbor_checks.h"
#include "tests/fuzz/fuzz_input.h"
#include "tests/support/cbor_codec.h"

namespace {

using cefrt::devtools::FetchPause;
using cefrt::devtools::HeaderList;
using nlohmann::json;

std::string StringAt(const json& object, const char* key) {
  auto it = object.find(key);
  return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// The fields as a tree reads them, for events whose keys each appear once.
void CheckAgainstTree(const FetchPause& pause, const json& event) {
  const json& params = event.at("params");
  FUZZ_CHECK(pause.session_id == StringAt(event, "sessionId"));
  FUZZ_CHECK(pause.request_id == StringAt(params, "requestId"));
  FUZZ_CHECK(pause.frame_id == StringAt(params, "frameId"));
  FUZZ_CHECK(pause.resource_type == StringAt(params, "resourceType"));
  auto request = params.find("request");
  if (request != params.end() && request->is_object()) {
    FUZZ_CHECK(pause.method == StringAt(*request, "method"));
    auto headers = request->find("headers");
    if (headers != request->end() && headers->is_object()) {
      size_t strings = 0;
      for (const auto& [name, value] : headers->items()) strings += value.is_string() ? 1 : 0;
      FUZZ_CHECK(pause.request_headers.size() == strings);
    }
  }
}

// The reply's params read back, by another reader, as the same request id and header bytes.
void CheckReplies(const FetchPause& pause) {
  const std::string go_on = cefrt::devtools::ContinueRequestParams(
      pause.request_id, &pause.request_headers, pause.url, pause.method);
  const json reply = cefrt::devtools::testing::DecodeFramed(go_on);
  FUZZ_CHECK(reply.is_object());
  FUZZ_CHECK(reply["requestId"] == pause.request_id);
  FUZZ_CHECK(reply["headers"].size() == pause.request_headers.size());
  for (size_t i = 0; i < pause.request_headers.size(); ++i) {
    FUZZ_CHECK(reply["headers"][i]["name"] == pause.request_headers[i].first);
    FUZZ_CHECK(reply["headers"][i]["value"] == pause.request_headers[i].second);
  }
  if (!pause.url.empty()) FUZZ_CHECK(reply["url"] == pause.url);
  const std::string fail =
      cefrt::devtools::FailRequestParams(pause.request_id, pause.response_error_reason);
  const json failed = cefrt::devtools::testing::DecodeFramed(fail);
  FUZZ_CHECK(failed.is_object() && failed["requestId"] == pause.request_id);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  FetchPause pause;
  if (!cefrt::devtools::ParseFetchPause(text, &pause)) return 0;
  CheckReplies(pause);
  const json event = cefrt::devtools::DecodeCbor(text);
  FUZZ_CHECK(event.is_object());
  auto params = event.find("params");
  if (params != event.end() && params->is_object() && !fuzz::HasRepeatedKeyOrNan(text)) {
    CheckAgainstTree(pause, event);
  }
  return 0;
}
