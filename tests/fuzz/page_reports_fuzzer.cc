// The reports of the page hooks (Runtime.bindingCalled events: the observer's title and
// document status, the context-menu listener's request), read without trusting their shape.
// The input is the event's params as JSON. A report read gives bounded, well-formed text.
#include <string>

#include <nlohmann/json.hpp>

#include "cef/browser/hooks/context_menu_hook.h"
#include "cef/browser/hooks/context_menu_params_impl.h"
#include "cef/browser/hooks/page_observer_hook.h"
#include "cef/browser/page/page_title.h"
#include "tests/fuzz/fuzz_input.h"

namespace {

using cefrt::devtools::BindingCalled;
using cefrt::devtools::Event;
using nlohmann::json;

void ReadTitleOrStatus(const BindingCalled& binding) {
  const std::optional<cefrt::PageReport> report = cefrt::ReadPageReport(binding);
  if (!report) return;
  if (report->kind == cefrt::PageReport::Kind::kDocument) {
    FUZZ_CHECK(report->status >= 0 && report->status < 1000);
    return;
  }
  cefrt::PageTitle title;
  title.SetEngineTitle("viewer.quintar.example/aurelith/");
  title.SetDocumentTitle(report->title);
  const std::optional<std::string> shown = title.Take();
  FUZZ_CHECK(shown && !shown->empty());
  FUZZ_CHECK(!title.Take());  // said once
  // What the client's title handler gets goes both ways unchanged.
  FUZZ_CHECK(CefString(*shown).ToString() == *shown);
}

void ReadContextMenu(const BindingCalled& binding) {
  if (binding.name != cefrt::kContextMenuHookBinding) return;
  const json report = json::parse(binding.payload, nullptr, /*allow_exceptions=*/false);
  if (!report.is_object()) return;
  CefRefPtr<cefrt::ContextMenuParamsImpl> params(new cefrt::ContextMenuParamsImpl(report));
  params->GetXCoord();
  params->GetYCoord();
  params->GetTypeFlags();
  params->IsEditable();
  using Params = cefrt::ContextMenuParamsImpl;
  const struct {
    const char* field;
    CefString text;
    size_t bound;
  } kTexts[] = {{"link", params->GetLinkUrl(), Params::kMaxUrlBytes},
                {"page", params->GetPageUrl(), Params::kMaxUrlBytes},
                {"frame", params->GetFrameUrl(), Params::kMaxUrlBytes},
                {"selection", params->GetSelectionText(), Params::kMaxSelectionBytes}};
  for (const auto& [field, text, bound] : kTexts) {
    const std::string utf8 = text.ToString();
    FUZZ_CHECK(utf8.size() <= bound);
    // Cut at a character's start, so no U+FFFD was made: what is left starts the page's text.
    const std::string sent = cefrt::devtools::StringField(report, field);
    FUZZ_CHECK(sent.compare(0, utf8.size(), utf8) == 0);
    if (sent.size() <= bound) FUZZ_CHECK(utf8 == sent);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  json params = json::parse(data, data + size, nullptr, /*allow_exceptions=*/false);
  if (!params.is_object()) return 0;
  const BindingCalled binding = cefrt::devtools::ParseBindingCalled(
      Event{"Runtime.bindingCalled", "session", std::move(params)});
  ReadTitleOrStatus(binding);
  ReadContextMenu(binding);
  return 0;
}
