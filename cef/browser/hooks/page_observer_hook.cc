/*
 * Installs a script that reports a document's response status, the top frame's title changes and
 * refused insecure form submissions, and reads those reports back into PageReport values.
 * InstallPageObserver opens the channel and registers the script; ReadPageReport takes the binding
 * calls that result. The two halves agree only through the kind strings and field names, so a
 * change to one needs the same change in the other.
 */
#include "cef/browser/hooks/page_observer_hook.h"

#include "cef/browser/hooks/exit_hook.h"
#include "cef/browser/hooks/hook_world.h"
#include "cef/browser/hooks/text_cut.h"
#include "cef/devtools/commands.h"
#include "cef/devtools/json_text.h"

namespace cefrt {

namespace {

// Runs in the isolated world at document start; the page's scripts cannot see it. The title
// is cut to the engine's own bound on titles (4096 characters), before a surrogate pair rather
// than inside it, and sent only when it changes.
constexpr char kObserverHead[] = R"JS((() => {
  const report = globalThis.cefrtPage;
  if (typeof report !== 'function') return;
  const insecureForm = )JS";
// Subframes stop after the document report, so titles come from the top frame alone. |last| starts
// as null, which differs from any string, so the first title is sent even when it is empty. A
// missing navigation entry or status becomes 0.
constexpr char kObserverBody[] = R"JS(;
  // The exit hook refuses the navigation; the frame's client hears of it as a load error.
  if (globalThis.navigation) {
    navigation.addEventListener('navigate', (event) => {
      if (!event.cancelable || event.navigationType === 'traverse') return;
      const to = new URL(event.destination.url);
      if (insecureForm(event, to)) {
        report(JSON.stringify({kind: 'insecure-form', url: CUT_TEXT(to.href, 8192)}));
      }
    });
  }
  const entry = performance.getEntriesByType('navigation')[0];
  report(JSON.stringify({kind: 'document', status: entry ? (entry.responseStatus | 0) : 0}));
  if (window !== top) return;
  let last = null;
  const title = () => {
    const now = CUT_TEXT(document.title, 4096);
    if (now === last) return;
    last = now;
    report(JSON.stringify({kind: 'title', title: now}));
  };
  new MutationObserver(title).observe(document,
      {subtree: true, childList: true, characterData: true});
  title();
})();)JS";

// A title report is at most 4096 UTF-16 units, some 12 KB in JSON; anything much larger is
// no report of ours.
constexpr size_t kMaxReportBytes = 64 * 1024;

std::string ObserverScript() {
  // The cut is applied to the joined text, because the body is where CUT_TEXT is used.
  return WithTextCut(std::string(kObserverHead) + InsecureFormTest() + kObserverBody);
}

}  // namespace

ReportChannel InstallPageObserver(const devtools::Session& session, HookDocuments documents) {
  // Opened before the script is registered: the script gives up at once if it finds no cefrtPage
  // function when it starts.
  ReportChannel channel = OpenReportChannel(session, kPageObserverBinding, kHookWorld, documents);
  static const std::string script = ObserverScript();
  devtools::commands::AddScriptToEvaluateOnNewDocument(session, script, kHookWorld,
                                                       documents == HookDocuments::kAlsoCurrent);
  return channel;
}

const char* PageObserverWorld() {
  return kHookWorld;
}

std::optional<PageReport> ReadPageReport(const devtools::BindingCalled& binding) {
  // Name and size are checked first, so foreign or oversized payloads are not parsed.
  if (binding.name != kPageObserverBinding || binding.payload.size() > kMaxReportBytes) {
    return std::nullopt;
  }
  const nlohmann::json report = devtools::ParseJson(binding.payload);
  if (!report.is_object()) return std::nullopt;
  PageReport out;
  out.context_id = binding.execution_context_id;
  const std::string kind = devtools::StringField(report, "kind");
  if (kind == "title") {
    std::optional<std::string> title = devtools::FindString(report, "title");
    // A missing title rejects the report, while an empty one is kept as a real value.
    if (!title) return std::nullopt;
    out.kind = PageReport::Kind::kTitle;
    out.title = std::move(*title);
    return out;
  }
  if (kind == "insecure-form") {
    std::optional<std::string> url = devtools::FindString(report, "url");
    if (!url) return std::nullopt;
    out.kind = PageReport::Kind::kInsecureForm;
    out.url = std::move(*url);
    return out;
  }
  // From here on it is a document report, and out.kind keeps the default that PageReport gives it.
  if (kind != "document") return std::nullopt;
  const int status = devtools::IntField(report, "status");
  // A status of 404 is stored; -1 or 1000 leaves the default in place, and the report is still
  // returned.
  if (status >= 0 && status < 1000) out.status = status;
  return out;
}

bool WantsPageReports(CefRefPtr<CefClient> client) {
  // Either handler is enough.
  return client && (client->GetLoadHandler() || client->GetDisplayHandler());
}

}  // namespace cefrt
