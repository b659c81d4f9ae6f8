// Typed protocol events: every engine event the runtime reads, with the fields it uses. Each
// Parse function reads one event without trusting its shape: a field that is missing or of
// another type takes its type's empty value (empty text, 0, false), as a consumer would read
// it. The event's session is the envelope's (Event::session_id), not repeated here.
#ifndef CEF_DEVTOOLS_EVENTS_H_
#define CEF_DEVTOOLS_EVENTS_H_

#include <string>
#include <vector>

#include "cef/devtools/protocol.h"

namespace cefrt::devtools {

// The target description the Target.* events carry.
struct TargetInfo {
  std::string target_id;
  std::string type;  // "page", "iframe", "worker", ...
  std::string opener_id;
  std::string title;
  std::string url;
  bool can_access_opener = false;
};

// Target.attachedToTarget: |session_id| is the new session's; the event's own is its parent's
// (empty for the browser target).
struct AttachedToTarget {
  std::string session_id;
  TargetInfo target_info;
};
AttachedToTarget ParseAttachedToTarget(const Event& event);

struct DetachedFromTarget {
  std::string session_id;
};
DetachedFromTarget ParseDetachedFromTarget(const Event& event);

struct TargetDestroyed {
  std::string target_id;
};
TargetDestroyed ParseTargetDestroyed(const Event& event);

// A target's renderer ended: |status| is the engine's ("crashed", "killed", ...), with its
// exit or error code.
struct TargetCrashed {
  std::string target_id;
  std::string status;
  int error_code = 0;
};
TargetCrashed ParseTargetCrashed(const Event& event);

struct TargetInfoChanged {
  TargetInfo target_info;
};
TargetInfoChanged ParseTargetInfoChanged(const Event& event);

struct FrameAttached {
  std::string frame_id;
  std::string parent_frame_id;
};
FrameAttached ParseFrameAttached(const Event& event);

// |reason| is "remove", or "swap" for a frame that moves into (or out of) a process of its own.
struct FrameDetached {
  std::string frame_id;
  std::string reason;
  // The frame lives on, in the session that holds it now, which reports it next.
  bool swapped() const { return reason == "swap"; }
};
FrameDetached ParseFrameDetached(const Event& event);

// A document committed in a frame (the event's "frame" object).
struct FrameNavigated {
  std::string frame_id;
  std::string parent_id;  // empty for a main frame
  // Whether the frame names a parent at all, whatever the value: only a main frame has none.
  bool has_parent_id = false;
  std::string url;
  std::string name;
};
FrameNavigated ParseFrameNavigated(const Event& event);

// Page.lifecycleEvent: |name| is "init", "DOMContentLoaded", "load", ...
struct LifecycleEvent {
  std::string frame_id;
  std::string name;
};
LifecycleEvent ParseLifecycleEvent(const Event& event);

// |type| is "alert", "confirm", "prompt" or "beforeunload".
struct JavascriptDialogOpening {
  std::string type;
};
JavascriptDialogOpening ParseJavascriptDialogOpening(const Event& event);

// |result|: the user accepted the dialog (for beforeunload: chose to leave).
struct JavascriptDialogClosed {
  bool result = false;
};
JavascriptDialogClosed ParseJavascriptDialogClosed(const Event& event);

// A page asked for a new window (window.open, a link with a target).
struct WindowOpen {
  std::string url;
  std::string window_name;
  std::vector<std::string> window_features;  // "width=300", "popup", ...; non-text items left out
  bool user_gesture = false;
};
WindowOpen ParseWindowOpen(const Event& event);

// A frame asked for a navigation the engine leaves to its embedder: |disposition| "newTab" or
// "newWindow" for a modified or middle click; |reason| says what started it ("anchorClick",
// "formSubmissionGet", ...).
struct FrameRequestedNavigation {
  std::string url;
  std::string disposition;
  std::string reason;
};
FrameRequestedNavigation ParseFrameRequestedNavigation(const Event& event);

// A binding of the page's was called (the runtime's hooks report this way).
struct BindingCalled {
  std::string name;
  std::string payload;
  int execution_context_id = 0;
};
BindingCalled ParseBindingCalled(const Event& event);

// Runtime.executionContextCreated, its "context" object: |name| is the world's, |frame_id|
// its auxData's.
struct ExecutionContextCreated {
  int context_id = 0;
  std::string name;
  std::string frame_id;
};
ExecutionContextCreated ParseExecutionContextCreated(const Event& event);

struct ExecutionContextDestroyed {
  int execution_context_id = 0;
};
ExecutionContextDestroyed ParseExecutionContextDestroyed(const Event& event);

// Fetch.authRequired: a paused request got an auth challenge.
struct AuthRequired {
  std::string request_id;
};
AuthRequired ParseAuthRequired(const Event& event);

}  // namespace cefrt::devtools

#endif  // CEF_DEVTOOLS_EVENTS_H_
