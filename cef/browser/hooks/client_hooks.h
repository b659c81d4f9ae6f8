// The isolated-world hooks a client's handlers need, installed into one session's frames.
#ifndef CEF_BROWSER_HOOKS_CLIENT_HOOKS_H_
#define CEF_BROWSER_HOOKS_CLIENT_HOOKS_H_

#include <vector>

#include "cef/browser/hooks/hook_documents.h"
#include "cef/browser/hooks/report_channel.h"
#include "cef/devtools/session.h"
#include "include/cef_client.h"

namespace cefrt {

// Installs the context-menu hook, the page observer and the key hook as far as |client| has
// handlers for them; returns their report channels. UI thread.
std::vector<ReportChannel> InstallClientHooks(const devtools::Session& session,
                                              CefRefPtr<CefClient> client, HookDocuments documents);

}  // namespace cefrt

#endif  // CEF_BROWSER_HOOKS_CLIENT_HOOKS_H_
