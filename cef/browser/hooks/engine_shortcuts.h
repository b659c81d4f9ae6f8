// The engine's own keyboard shortcuts on Linux, as in its accelerator tables: the keys a page
// must not let through to the engine, and the few the engine acts on whatever the page does.
#ifndef CEF_BROWSER_HOOKS_ENGINE_SHORTCUTS_H_
#define CEF_BROWSER_HOOKS_ENGINE_SHORTCUTS_H_

#include <set>
#include <string>

#include "include/internal/cef_types_wrappers.h"

namespace cefrt {

// Every shortcut as "keycode:modifiers", the modifiers being the exact shift (S), control (C)
// and alt (A) it needs, e.g. "82:C" for Ctrl+R. The page's key hook carries this table.
const std::set<std::string>& EngineShortcuts();

// True for a key-down the engine binds as a shortcut of its own.
bool IsEngineShortcut(const CefKeyEvent& event);

// True for a key the engine acts on before (or whatever) the page does (measured: Ctrl+K,
// which opens a browser window).
bool IsEngineFirst(const CefKeyEvent& event);

}  // namespace cefrt

#endif  // CEF_BROWSER_HOOKS_ENGINE_SHORTCUTS_H_
