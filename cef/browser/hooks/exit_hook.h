// What keeps a frame from leading out of the page by itself: file choosers are cancelled, and
// an isolated-world listener stops clicks on links to other programs (mailto:, ssh:, custom
// schemes) and drops of files or links, which the engine would open or navigate to.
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

}  // namespace cefrt

#endif  // CEF_BROWSER_HOOKS_EXIT_HOOK_H_
