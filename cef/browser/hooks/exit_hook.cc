#include "cef/browser/hooks/exit_hook.h"

#include "cef/devtools/commands.h"

namespace cefrt {

namespace {

constexpr char kWorld[] = "cefrt-exits";

// Runs in an isolated world: the page can neither see nor remove it. Only the engine's
// default action is stopped; propagation goes on.
constexpr char kHookScript[] = R"JS((() => {
  const web = new Set(['http:', 'https:', 'data:', 'blob:', 'about:', 'javascript:']);
  const linkOf = (event) => {
    for (const node of event.composedPath()) {
      if (node instanceof HTMLAnchorElement || node instanceof HTMLAreaElement) return node;
    }
    return null;
  };
  const stopOtherPrograms = (event) => {
    const link = linkOf(event);
    if (link && link.href && !web.has(link.protocol)) event.preventDefault();
  };
  addEventListener('click', stopOtherPrograms, true);
  addEventListener('auxclick', stopOtherPrograms, true);
  // A drop the page does not take would navigate to the file or link, or open it anew.
  const carriesAddress = (event) => {
    const types = event.dataTransfer ? Array.from(event.dataTransfer.types) : [];
    return types.includes('Files') || types.includes('text/uri-list');
  };
  for (const type of ['dragover', 'drop']) {
    addEventListener(type, (event) => {
      if (carriesAddress(event)) event.preventDefault();
    }, true);
  }
})();)JS";

}  // namespace

void InstallExitHook(const devtools::Session& session, HookDocuments documents) {
  devtools::commands::AddScriptToEvaluateOnNewDocument(
      session, kHookScript, kWorld, documents == HookDocuments::kAlsoCurrent);
}

void RefuseEngineDialogs(const devtools::Session& session) {
  devtools::commands::CancelFileChoosers(session);
  devtools::commands::InterceptWebAuthn(session);
}

}  // namespace cefrt
