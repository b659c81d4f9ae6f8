// The isolated-world hooks a client's handlers need, installed into one session's frames.
#ifndef CEF_BROWSER_HOOKS_CLIENT_HOOKS_H_
#define CEF_BROWSER_HOOKS_CLIENT_HOOKS_H_

#include "cef/browser/hooks/hook_documents.h"
#include "cef/devtools/session.h"
#include "include/cef_client.h"

namespace cefrt {

// Installs the context-menu hook, the page observer and the key hook as far as |client| has
// handlers for them, with the session's runtime domain turned on once for their bindings.
// UI thread.
void InstallClientHooks(const devtools::Session& session, CefRefPtr<CefClient> client,
                        HookDocuments documents);

}  // namespace cefrt

#endif  // CEF_BROWSER_HOOKS_CLIENT_HOOKS_H_
