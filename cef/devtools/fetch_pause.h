// A paused request of the Fetch domain, read straight from the message's bytes, and the replies
// that answer it, written straight as bytes: the per-request path builds no tree. Header names
// and values are bytes, as the engine reports them and as they go back to it.
#ifndef CEF_DEVTOOLS_FETCH_PAUSE_H_
#define CEF_DEVTOOLS_FETCH_PAUSE_H_

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace cefrt::devtools {

using HeaderList = std::vector<std::pair<std::string, std::string>>;

// The fields of one Fetch.requestPaused event that the runtime uses; everything else (post
// data included) is skipped while reading.
struct FetchPause {
  std::string session_id;  // empty for the browser-wide pause
  std::string request_id;
  std::string frame_id;  // the frame, or the worker target, that made the request
  std::string resource_type;
  std::string redirected_request_id;
  std::string url;  // with the fragment, when the engine reports one
  std::string method;
  HeaderList request_headers;  // as the engine reports them, in order
  // Response stage: a status, or a network error in |response_error_reason|.
  bool response_stage = false;
  int response_status = 0;
  std::string response_status_text;
  std::string response_error_reason;
  HeaderList response_headers;  // in the server's order, duplicates kept
};

// Reads |message| (the whole event, as it came off the pipe). False when it is not valid CBOR
// or has no requestId.
bool ParseFetchPause(std::string_view message, FetchPause* pause);

// Params of the replies, each one CBOR map (for Connection::SendSerialized). |headers| null: the
// request goes on unchanged.
std::string ContinueRequestParams(std::string_view request_id, const HeaderList* headers,
                                  std::string_view url = {}, std::string_view method = {});
std::string FailRequestParams(std::string_view request_id, std::string_view reason);

}  // namespace cefrt::devtools

#endif  // CEF_DEVTOOLS_FETCH_PAUSE_H_
