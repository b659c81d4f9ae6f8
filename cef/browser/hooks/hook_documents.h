// Which documents of a session an isolated-world hook is installed into.
#ifndef CEF_BROWSER_HOOKS_HOOK_DOCUMENTS_H_
#define CEF_BROWSER_HOOKS_HOOK_DOCUMENTS_H_

namespace cefrt {

enum class HookDocuments {
  kAlsoCurrent,  // the documents already there and every later one
  kNewOnly,      // only the documents that come after
};

}  // namespace cefrt

#endif  // CEF_BROWSER_HOOKS_HOOK_DOCUMENTS_H_
