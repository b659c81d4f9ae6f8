#include "cef/browser/hooks/window_api_refusal.h"

#include "cef/browser/hooks/hook_world.h"
#include "cef/devtools/commands.h"

namespace cefrt {

namespace {

// The page's own world: the APIs live there. Run before any page script, so the page never
// holds the engine's functions; the replacements cannot be reconfigured.
constexpr char kApiRefusal[] = R"JS((() => {
  const refuse = (proto, name, error, message) => {
    if (!proto || !(name in proto)) return;
    const refused = function() { return Promise.reject(new DOMException(message, error)); };
    Object.defineProperty(proto, name, {value: refused, writable: false, configurable: false});
  };
  const disabled = (proto, name) => {
    if (!proto || !(name in proto)) return;
    Object.defineProperty(proto, name, {get: () => false, configurable: false});
  };
  refuse(globalThis.HTMLVideoElement && HTMLVideoElement.prototype, 'requestPictureInPicture',
         'NotSupportedError', 'Picture-in-Picture is not available.');
  disabled(globalThis.Document && Document.prototype, 'pictureInPictureEnabled');
  refuse(globalThis.DocumentPictureInPicture && DocumentPictureInPicture.prototype,
         'requestWindow', 'NotAllowedError', 'Picture-in-Picture is not available.');
})();)JS";

// An isolated world: the media menu offers picture-in-picture for a video without the
// attribute. A page that removes it gets it back.
constexpr char kMenuRefusal[] = R"JS((() => {
  const mark = (root) => {
    const videos = root instanceof HTMLVideoElement ? [root] :
        root.querySelectorAll ? root.querySelectorAll('video') : [];
    for (const video of videos) {
      if (!video.disablePictureInPicture) video.disablePictureInPicture = true;
    }
  };
  mark(document);
  new MutationObserver((changes) => {
    for (const change of changes) {
      if (change.type === 'attributes') mark(change.target);
      for (const node of change.addedNodes) mark(node);
    }
  }).observe(document, {subtree: true, childList: true, attributes: true,
                        attributeFilter: ['disablepictureinpicture']});
})();)JS";

}  // namespace

void RefuseWindowApis(const devtools::Session& session, HookDocuments documents) {
  const bool also_now = documents == HookDocuments::kAlsoCurrent;
  // An empty world name is the page's own.
  devtools::commands::AddScriptToEvaluateOnNewDocument(session, kApiRefusal, "", also_now);
  devtools::commands::AddScriptToEvaluateOnNewDocument(session, kMenuRefusal, kHookWorld, also_now);
}

}  // namespace cefrt
