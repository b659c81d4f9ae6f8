// The page's title in the framework's meaning: the main document's title, or, for an untitled
// page, its address as the engine shows it. UI thread.
#ifndef CEF_BROWSER_PAGE_PAGE_TITLE_H_
#define CEF_BROWSER_PAGE_PAGE_TITLE_H_

#include <optional>
#include <string>

namespace cefrt {

class PageTitle {
 public:
  // The engine's title of the page target: its address for an untitled page (the engine
  // reports it when a document commits, not when a title changes).
  void SetEngineTitle(const std::string& title) { engine_title_ = title; }
  // The main document's title as its observer reports it; empty when it has none.
  void SetDocumentTitle(const std::string& title) { document_title_ = title; }
  // The title to report now, when it differs from the last one taken.
  std::optional<std::string> Take();

 private:
  std::string engine_title_;
  std::string document_title_;
  std::optional<std::string> reported_;
};

}  // namespace cefrt

#endif  // CEF_BROWSER_PAGE_PAGE_TITLE_H_
