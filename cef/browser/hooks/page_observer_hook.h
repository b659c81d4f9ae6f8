// What the engine does not report by event: the page's title as it changes, each document's
// HTTP status, and a secure page's form refused for going out in the clear (the engine would
// show its own "not secure" page). A script in an isolated world of every frame reports them.
#ifndef CEF_BROWSER_HOOKS_PAGE_OBSERVER_HOOK_H_
#define CEF_BROWSER_HOOKS_PAGE_OBSERVER_HOOK_H_

#include <optional>
#include <string>

#include "cef/browser/hooks/hook_documents.h"
#include "cef/browser/hooks/report_channel.h"
#include "cef/devtools/events.h"
#include "cef/devtools/protocol.h"
#include "cef/devtools/session.h"
#include "include/cef_client.h"

namespace cefrt {

// One report of the observer, parsed without trusting its shape.
struct PageReport {
  enum class Kind { kDocument, kTitle, kInsecureForm };
  Kind kind = Kind::kDocument;
  int status = 0;     // kDocument: the HTTP status of the document's response, 0 if none
  std::string title;  // kTitle: the main frame's document.title, cut to the engine's bound
  std::string url;    // kInsecureForm: the form's address
  int context_id = 0;
};

// Installs the observer in every frame of the session's target, now and after each
// navigation; the title is reported by the main frame only.
// |documents| says whether the documents already there get it too: a page still on the
// runtime's placeholder needs it only from its next document on.
// Its reports go through the channel it returns (report_channel.h).
ReportChannel InstallPageObserver(const devtools::Session& session, HookDocuments documents);

// The observer's world: its execution contexts carry this name.
const char* PageObserverWorld();

// The binding name of the observer's reports.
inline constexpr char kPageObserverBinding[] = "cefrtPage";

// The report of a Runtime.bindingCalled event, or nullopt for another binding's call or a
// report that is no report of ours.
std::optional<PageReport> ReadPageReport(const devtools::BindingCalled& binding);

// True when |client| wants load or display events, which need the observer.
bool WantsPageReports(CefRefPtr<CefClient> client);

}  // namespace cefrt

#endif  // CEF_BROWSER_HOOKS_PAGE_OBSERVER_HOOK_H_
