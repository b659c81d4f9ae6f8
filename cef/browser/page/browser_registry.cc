/*
 * Owns the browsers through the identifier map and reaches them by native window through raw
 * pointers, so a window entry must not outlast its browser. Forget and Clear unbind a browser's
 * sessions while a reference still holds it. The set of focused windows is independent of both
 * maps and is left alone by these two.
 */
#include "cef/browser/page/browser_registry.h"

#include "cef/browser/page/browser_impl.h"
#include "cef/browser/targets/session_table.h"

namespace cefrt {

void BrowserRegistry::Add(CefRefPtr<BrowserImpl> browser) {
  by_id_[browser->GetIdentifier()] = browser;
}

void BrowserRegistry::Forget(BrowserImpl* browser) {
  sessions_.Unbind(browser);
  by_window_.erase(browser->native_window());
  // Last: this may let the browser go.
  by_id_.erase(browser->GetIdentifier());
}

void BrowserRegistry::SetWindow(BrowserImpl* browser, x11::WindowId window) {
  by_window_[window] = browser;
}

void BrowserRegistry::SetWindowFocused(x11::WindowId window, bool focused) {
  if (focused) {
    focused_windows_.insert(window);
  } else {
    focused_windows_.erase(window);
  }
}

BrowserImpl* BrowserRegistry::ByWindow(x11::WindowId window) const {
  auto it = by_window_.find(window);
  return it != by_window_.end() ? it->second : nullptr;
}

std::optional<KeyTarget> BrowserRegistry::KeyTargetOf(x11::WindowId window) const {
  BrowserImpl* browser = ByWindow(window);
  if (!browser) {
    for (const auto& [id, open] : by_id_) {
      // There is no break, so the highest identifier wins: with 1 and 2 both created and not
      // closing, 2 gets the keys.
      if (open->created() && !open->closing()) browser = open.get();
    }
  }
  if (!browser || !browser->created() || browser->closing()) return std::nullopt;
  return KeyTarget{browser, browser->page_blocked()};
}

std::vector<CefRefPtr<BrowserImpl>> BrowserRegistry::All() const {
  std::vector<CefRefPtr<BrowserImpl>> all;
  // The copied references keep the walk valid while Forget erases from by_id_.
  for (const auto& [id, browser] : by_id_) all.push_back(browser);
  return all;
}

bool BrowserRegistry::AnyOpen() const {
  for (const auto& [id, browser] : by_id_) {
    if (!browser->closing()) return true;
  }
  return false;
}

void BrowserRegistry::Clear() {
  std::map<int, CefRefPtr<BrowserImpl>> browsers;
  // Swapped out first, so a call back into the registry during the walk finds it empty.
  browsers.swap(by_id_);
  by_window_.clear();
  for (const auto& [id, browser] : browsers) {
    sessions_.Unbind(browser.get());
    browser->DropFrames();
  }
}

}  // namespace cefrt
