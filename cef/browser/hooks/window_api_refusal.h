// Page APIs that would open a window of the engine's own over the page: the eye dropper's
// magnifier, a video's picture-in-picture window, a document picture-in-picture window.
#ifndef CEF_BROWSER_HOOKS_WINDOW_API_REFUSAL_H_
#define CEF_BROWSER_HOOKS_WINDOW_API_REFUSAL_H_

#include "cef/browser/hooks/hook_documents.h"
#include "cef/devtools/session.h"

namespace cefrt {

// In every frame of the session's target, before any page script runs: each of those APIs
// refuses as the standard says an unavailable one does (a rejected promise with its
// DOMException), picture-in-picture reads as disabled, and videos carry
// disablePictureInPicture so that their media menu does not offer it. UI thread.
void RefuseWindowApis(const devtools::Session& session, HookDocuments documents);

}  // namespace cefrt

#endif  // CEF_BROWSER_HOOKS_WINDOW_API_REFUSAL_H_
