// The isolated world every hook of the runtime runs in.
#ifndef CEF_BROWSER_HOOKS_HOOK_WORLD_H_
#define CEF_BROWSER_HOOKS_HOOK_WORLD_H_

namespace cefrt {

// One world for all: each world is a script context of its own in every document, and was
// most of what the hooks cost a document (five worlds: about 12 ms a frame on a loaded
// machine, against a few hundred microseconds for their scripts). The hooks keep apart by
// their bindings' names and by running each in a function of its own.
constexpr char kHookWorld[] = "cefrt";

}  // namespace cefrt

#endif  // CEF_BROWSER_HOOKS_HOOK_WORLD_H_
