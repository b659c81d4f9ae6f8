// What keeps a frame from leading out of the page by itself: file choosers are cancelled, and
// an isolated-world listener stops clicks on links to other programs (mailto:, ssh:, custom
// schemes) and engine pages, drops of files or links, which the engine would open or navigate
// to, and navigations of the frame (scripts, forms) to other programs, engine pages, or a
// secure page's form sent in the clear.
#ifndef CEF_BROWSER_HOOKS_EXIT_HOOK_H_
#define CEF_BROWSER_HOOKS_EXIT_HOOK_H_

#include "cef/browser/hooks/hook_documents.h"
#include "cef/devtools/session.h"

namespace cefrt {

// For every frame of the session's target after each navigation (and in the documents there
// now, for kAlsoCurrent), before any page script runs. The page's own click and drop
// listeners still see the events.
void InstallExitHook(const devtools::Session& session, HookDocuments documents);
// File choosers are cancelled and security-key requests answered without the engine's
// dialogs, in every frame of the session's target.
void RefuseEngineDialogs(const devtools::Session& session);

// A JavaScript function (navigate event, destination URL) => whether the navigation sends a
// form of a secure page in the clear; the hook refuses those, and the page observer reports
// them as load errors.
const char* InsecureFormTest();

}  // namespace cefrt

#endif  // CEF_BROWSER_HOOKS_EXIT_HOOK_H_
