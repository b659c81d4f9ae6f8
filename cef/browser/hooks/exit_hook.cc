/*
 * Builds one script and registers it for the hook world of a session's documents, where it cancels
 * the default action of clicks, drops and navigations that would leave the web. The script is
 * joined from three constants, so that the form test in the middle can also be handed out alone
 * through InsecureFormTest. The page observer embeds that same expression, which keeps what is
 * refused here in step with what is reported there. Dialogs are dealt with apart from the script,
 * by commands on the session.
 */
#include "cef/browser/hooks/exit_hook.h"

#include <string>

#include "cef/browser/hooks/hook_world.h"
#include "cef/devtools/commands.h"

namespace cefrt {

namespace {

// Whether a navigate event sends a form of a secure page in the clear.
constexpr char kInsecureFormTest[] = R"JS(((event, to) =>
    location.protocol === 'https:' && to.protocol === 'http:' &&
    (event.formData != null || event.sourceElement instanceof HTMLFormElement)))JS";

// Runs in an isolated world: the page can neither see nor remove it. Only the engine's
// default action is stopped; propagation goes on.
constexpr char kHookHead[] = R"JS((() => {
  const insecureForm = )JS";
// Opens with the semicolon that ends the declaration begun in kHookHead. For a link to mailto:x
// the protocol is not in the web set, so the click is cancelled; about:settings is stopped by its
// pathname, while about:blank passes.
constexpr char kHookBody[] = R"JS(;
  const web = new Set(['http:', 'https:', 'data:', 'blob:', 'about:', 'javascript:']);
  const aboutPages = new Set(['blank', 'srcdoc']);
  // Another program's scheme, a file or an engine page (about:settings, chrome:).
  const leavesTheWeb = (url) =>
      !web.has(url.protocol) || (url.protocol === 'about:' && !aboutPages.has(url.pathname));
  const linkOf = (event) => {
    for (const node of event.composedPath()) {
      if (node instanceof HTMLAnchorElement || node instanceof HTMLAreaElement) return node;
    }
    return null;
  };
  const stopOtherPrograms = (event) => {
    const link = linkOf(event);
    if (link && link.href && leavesTheWeb(new URL(link.href))) event.preventDefault();
  };
  addEventListener('click', stopOtherPrograms, true);
  addEventListener('auxclick', stopOtherPrograms, true);
  // A navigation of this frame by a script, a form or a link. Leaving the web would end on the
  // engine's "blocked" page; a form of a secure page sent in the clear, on the engine's "not
  // secure" page that offers to send it anyway.
  if (globalThis.navigation) {
    navigation.addEventListener('navigate', (event) => {
      if (!event.cancelable || event.navigationType === 'traverse') return;
      const to = new URL(event.destination.url);
      if (leavesTheWeb(to) || insecureForm(event, to)) event.preventDefault();
    });
  }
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

std::string HookScript() {
  // The order is fixed: the head ends in an open assignment, the test is the function assigned,
  // and the body uses it as insecureForm.
  return std::string(kHookHead) + kInsecureFormTest + kHookBody;
}

}  // namespace

const char* InsecureFormTest() {
  return kInsecureFormTest;
}

void InstallExitHook(const devtools::Session& session, HookDocuments documents) {
  // Built on the first call and shared by every later one, as the text does not depend on the
  // session.
  static const std::string script = HookScript();
  devtools::commands::AddScriptToEvaluateOnNewDocument(session, script, kHookWorld,
                                                       documents == HookDocuments::kAlsoCurrent);
}

void RefuseEngineDialogs(const devtools::Session& session) {
  devtools::commands::CancelFileChoosers(session);
  devtools::commands::InterceptWebAuthn(session);
}

}  // namespace cefrt
