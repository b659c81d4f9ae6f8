#include "cef/browser/hooks/context_menu_hook.h"

#include <memory>

#include "cef/browser/hooks/context_menu_params_impl.h"
#include "cef/browser/hooks/hook_world.h"
#include "cef/browser/hooks/text_cut.h"
#include "cef/common/complain.h"
#include "cef/common/menu_model_impl.h"
#include "cef/devtools/commands.h"
#include "cef/devtools/json_text.h"
#include "include/cef_client.h"

namespace cefrt {

namespace {

// Runs in the isolated world, the first listener of all; the page's own scripts cannot see or
// remove it.
constexpr char kHookScript[] = R"JS((() => {
  addEventListener('contextmenu', (event) => {
    event.preventDefault();
    // A page script can dispatch menu events of its own: only the user's are reported.
    if (!event.isTrusted) return;
    const target = event.target instanceof Element ? event.target : null;
    const link = target && target.closest('a[href]');
    const editable = !!target &&
        (target.isContentEditable || target.tagName === 'INPUT' || target.tagName === 'TEXTAREA');
    const report = globalThis.cefrtContextMenu;
    if (typeof report !== 'function') return;
    report(JSON.stringify({
      x: Math.round(event.clientX), y: Math.round(event.clientY),
      link: link ? link.href : '', selection: CUT_TEXT(String(getSelection()), 4096), editable,
      frame: location.href, page: window === top ? location.href : '', subframe: window !== top,
    }));
  }, true);
})();)JS";

// Runs in the page's own world before its scripts. The isolated listener above cancels every
// menu event first, so that no page script, however it stops the event (at once, from another
// frame's realm, inside a closed shadow root), can bring the engine's menu back. Page scripts
// are then shown the event as plain chromium shows it: cancelled only when the page itself
// cancelled it (libraries such as CodeMirror take a cancelled menu event as handled elsewhere
// and leave the focus where it is). Other events are untouched. The replacements stay as
// configurable as the engine's own: they guard nothing, the cancel above does.
constexpr char kPageView[] = R"JS((() => {
  const proto = Event.prototype;
  const own = (name) => Object.getOwnPropertyDescriptor(proto, name);
  const typeOf = own('type').get, trusted = (e) => e.isTrusted === true;
  const prevented = own('defaultPrevented').get, returnValue = own('returnValue');
  const cancel = proto.preventDefault, cancelable = own('cancelable').get;
  const ours = (e) => trusted(e) && typeOf.call(e) === 'contextmenu';
  const cancelledByPage = new WeakSet();
  const define = (name, descriptor) =>
      Object.defineProperty(proto, name, Object.assign({configurable: true}, descriptor));
  define('preventDefault', {writable: true, value: function preventDefault() {
    if (ours(this) && cancelable.call(this)) cancelledByPage.add(this);
    return cancel.call(this);
  }});
  define('defaultPrevented', {get: function() {
    return ours(this) ? cancelledByPage.has(this) : prevented.call(this);
  }});
  define('returnValue', {
    get: function() {
      return ours(this) ? !cancelledByPage.has(this) : returnValue.get.call(this);
    },
    set: function(value) {
      if (!ours(this)) return returnValue.set.call(this, value);
      if (!value && cancelable.call(this)) cancelledByPage.add(this);
    },
  });
})();)JS";

// A report is a few hundred bytes; anything much larger is no report of ours.
constexpr size_t kMaxReportBytes = 64 * 1024;

// The engine's page menu, by what was clicked.
void FillDefaultMenu(CefRefPtr<CefContextMenuParams> params, CefRefPtr<CefMenuModel> model) {
  // Editable is tested before selection, so selected text in an input field gets the full editing
  // menu, not just Copy. A link adds no item of its own: without a selection it gets the page
  // menu.
  if (params->IsEditable()) {
    model->AddItem(MENU_ID_UNDO, "Undo");
    model->AddItem(MENU_ID_REDO, "Redo");
    model->AddSeparator();
    model->AddItem(MENU_ID_CUT, "Cut");
    model->AddItem(MENU_ID_COPY, "Copy");
    model->AddItem(MENU_ID_PASTE, "Paste");
    model->AddItem(MENU_ID_DELETE, "Delete");
    model->AddSeparator();
    model->AddItem(MENU_ID_SELECT_ALL, "Select All");
    return;
  }
  if (!params->GetSelectionText().empty()) {
    model->AddItem(MENU_ID_COPY, "Copy");
    return;
  }
  model->AddItem(MENU_ID_BACK, "Back");
  model->AddItem(MENU_ID_FORWARD, "Forward");
  model->AddItem(MENU_ID_RELOAD, "Reload");
  model->AddSeparator();
  model->AddItem(MENU_ID_PRINT, "Print...");
  model->AddItem(MENU_ID_VIEW_SOURCE, "View Page Source");
}

}  // namespace

ReportChannel InstallContextMenuHook(const devtools::Session& session, HookDocuments documents) {
  ReportChannel channel =
      OpenReportChannel(session, kContextMenuHookBinding, kHookWorld, documents);
  static const std::string script = WithTextCut(kHookScript);
  const bool also_now = documents == HookDocuments::kAlsoCurrent;
  devtools::commands::AddScriptToEvaluateOnNewDocument(session, script, kHookWorld, also_now);
  // An empty world name is the page's own.
  devtools::commands::AddScriptToEvaluateOnNewDocument(session, kPageView, "", also_now);
  return channel;
}

bool WantsContextMenus(CefRefPtr<CefClient> client) {
  return client && client->GetContextMenuHandler();
}

bool DispatchContextMenu(CefRefPtr<CefBrowser> browser, const devtools::BindingCalled& binding) {
  CefRefPtr<CefClient> client = browser->GetHost()->GetClient();
  CefRefPtr<CefContextMenuHandler> handler = client ? client->GetContextMenuHandler() : nullptr;
  if (!handler) return false;

  if (binding.payload.size() > kMaxReportBytes) return false;
  nlohmann::json report = devtools::ParseJson(binding.payload);
  if (!report.is_object()) return false;
  CefRefPtr<CefContextMenuParams> params(new ContextMenuParamsImpl(report));
  CefRefPtr<CefMenuModel> model(new MenuModelImpl);
  FillDefaultMenu(params, model);
  // Sub-frames have no frame objects of their own yet: the main frame stands for them.
  handler->OnBeforeContextMenu(browser, browser->GetMainFrame(), params, model);
  return model->GetCount() > 0;
}

ReportRoute ContextMenuReports() {
  auto unshown = std::make_shared<ComplainOnce>();
  return {
      kContextMenuHookBinding, /*before_creation=*/false,
      [unshown](CefRefPtr<CefBrowser> browser, const std::string&,
                const devtools::BindingCalled& report) {
        if (DispatchContextMenu(browser, report)) {
          unshown->Say("context menus with items are not drawn by this runtime; none was shown");
        }
      }};
}

}  // namespace cefrt
