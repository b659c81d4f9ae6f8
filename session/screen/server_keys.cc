/*
 * Turns off the X server's screen-switch and terminate key actions through XKB, in the compiled
 * key map and in the symbol interpretations. Start subscribes to keyboard and map notices and
 * strips once; Handle strips again when one comes in. Both strip functions fetch a fresh copy from
 * the server, edit it, send it back only when something changed and free it, so between runs only
 * the count is kept.
 */
#include "session/screen/server_keys.h"

#include <X11/XKBlib.h>

namespace quintar_screen {
namespace {

bool IsServerAction(unsigned char type) {
  return type == XkbSA_SwitchScreen || type == XkbSA_Terminate;
}

}  // namespace

bool ServerKeys::Start(Display* display) {
  display_ = display;
  int opcode = 0, error_base = 0, major = XkbMajorVersion, minor = XkbMinorVersion;
  if (!XkbQueryExtension(display, &opcode, &event_base_, &error_base, &major, &minor)) return false;
  // Selected before the first strip, so that a map change between the two is still reported.
  XkbSelectEvents(display, XkbUseCoreKbd, XkbNewKeyboardNotifyMask | XkbMapNotifyMask,
                  XkbNewKeyboardNotifyMask | XkbMapNotifyMask);
  last_stripped_ = StripInterpretations() + StripKeyActions();
  return true;
}

bool ServerKeys::Handle(const XEvent& event) {
  if (event_base_ == 0 || event.type != event_base_) return false;
  // Our own change comes back as a map event too; the strip then finds nothing to change.
  last_stripped_ = StripInterpretations() + StripKeyActions();
  return true;
}

int ServerKeys::StripKeyActions() {
  XkbDescPtr xkb =
      XkbGetMap(display_, XkbKeyTypesMask | XkbKeySymsMask | XkbKeyActionsMask, XkbUseCoreKbd);
  if (!xkb) return 0;
  int stripped = 0, first = -1, last = -1;
  for (int key = xkb->min_key_code; key <= xkb->max_key_code; ++key) {
    if (!XkbKeyHasActions(xkb, key)) continue;
    XkbAction* actions = XkbKeyActionsPtr(xkb, key);
    for (int i = 0; i < XkbKeyNumActions(xkb, key); ++i) {
      if (!IsServerAction(actions[i].type)) continue;
      actions[i].type = XkbSA_NoAction;
      ++stripped;
      if (first < 0) first = key;
      last = key;
    }
  }
  if (stripped) {
    XkbMapChangesRec changes = {};
    changes.changed = XkbKeyActionsMask;
    changes.first_key_act = first;
    // One request covers one run of keycodes: hits at 67 and 76 send 76 - 67 + 1 = 10 keys, those
    // between as fetched.
    changes.num_key_acts = last - first + 1;
    XkbChangeMap(display_, xkb, &changes);
  }
  XkbFreeKeyboard(xkb, 0, True);
  return stripped;
}

int ServerKeys::StripInterpretations() {
  XkbDescPtr xkb = XkbGetMap(display_, 0, XkbUseCoreKbd);
  if (!xkb) return 0;
  int stripped = 0;
  if (XkbGetCompatMap(display_, XkbSymInterpMask, xkb) == Success && xkb->compat) {
    for (int i = 0; i < xkb->compat->num_si; ++i) {
      XkbAnyAction& action = xkb->compat->sym_interpret[i].act;
      if (!IsServerAction(action.type)) continue;
      action.type = XkbSA_NoAction;
      ++stripped;
    }
    // False: the server does not recompute the keys' actions from this; StripKeyActions edits
    // those itself.
    if (stripped) XkbSetCompatMap(display_, XkbSymInterpMask, xkb, False);
  }
  XkbFreeKeyboard(xkb, 0, True);
  return stripped;
}

}  // namespace quintar_screen
