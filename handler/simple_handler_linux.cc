// The Linux part of SimpleHandler: the native window's title through X11. Screen-capture
// blanking has no counterpart here.

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "handler/simple_handler.h"

namespace {

xcb_intern_atom_cookie_t RequestAtom(xcb_connection_t* connection, const char* name) {
  return xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name);
}

xcb_atom_t TakeAtom(xcb_connection_t* connection, xcb_intern_atom_cookie_t cookie) {
  xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
  const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
  std::free(reply);
  return atom;
}

// WM_NAME readers expect Latin-1 (STRING); false when |text| has characters beyond it.
bool ToLatin1(const std::u16string& text, std::string* latin1) {
  latin1->clear();
  for (const char16_t c : text) {
    if (c > 0xFF) return false;
    latin1->push_back(static_cast<char>(c));
  }
  return true;
}

}  // namespace

// The handler's own X connection, opened at the first native title and kept. It is an xcb
// connection, whose errors come back to the request that caused them: a window that has just
// gone answers BadWindow, and neither that nor a lost server can end the process, as Xlib's
// process-wide default handlers would.
struct SimpleHandler::NativeCalls {
  ~NativeCalls() { Disconnect(); }

  // Opens the connection unless it is open and sound; false when the display is unreachable.
  bool Connect() {
    if (connection && !xcb_connection_has_error(connection)) return true;
    Disconnect();
    connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
      Disconnect();
      return false;
    }
    const xcb_intern_atom_cookie_t utf8 = RequestAtom(connection, "UTF8_STRING");
    const xcb_intern_atom_cookie_t name = RequestAtom(connection, "_NET_WM_NAME");
    utf8_string = TakeAtom(connection, utf8);
    net_wm_name = TakeAtom(connection, name);
    return true;
  }

  void Disconnect() {
    if (connection) xcb_disconnect(connection);
    connection = nullptr;
  }

  // _NET_WM_NAME in UTF-8; WM_NAME in Latin-1, or in UTF-8 (which readers widely accept) when
  // the title goes beyond Latin-1, rather than with holes.
  void SetTitle(xcb_window_t window, const CefString& title) {
    const std::string utf8 = title.ToString();
    std::string latin1;
    const bool is_latin1 = ToLatin1(title.ToString16(), &latin1);
    const std::string& wm_name = is_latin1 ? latin1 : utf8;
    const xcb_void_cookie_t sent[] = {
        xcb_change_property_checked(connection, XCB_PROP_MODE_REPLACE, window, net_wm_name,
                                    utf8_string, 8, static_cast<uint32_t>(utf8.size()),
                                    utf8.data()),
        xcb_change_property_checked(connection, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME,
                                    is_latin1 ? xcb_atom_t{XCB_ATOM_STRING} : utf8_string, 8,
                                    static_cast<uint32_t>(wm_name.size()), wm_name.data()),
    };
    // Errors (the window is gone) are dropped: the title goes with the window.
    for (const xcb_void_cookie_t& cookie : sent) std::free(xcb_request_check(connection, cookie));
  }

  xcb_connection_t* connection = nullptr;
  xcb_atom_t utf8_string = XCB_ATOM_NONE;
  xcb_atom_t net_wm_name = XCB_ATOM_NONE;
};

// static
void SimpleHandler::DeleteNativeCalls(NativeCalls* calls) {
  delete calls;
}

void SimpleHandler::SetNativeWindowTitle(CefRefPtr<CefBrowser> browser, const CefString& title) {
  // On Linux the handle is the X window id.
  const CefWindowHandle handle = browser->GetHost()->GetWindowHandle();
  if (handle == kNullWindowHandle) return;
  if (!native_calls_) native_calls_.reset(new NativeCalls);
  if (!native_calls_->Connect()) return;
  native_calls_->SetTitle(static_cast<xcb_window_t>(handle), title);
}

void SimpleHandler::BlankCaptures(CefWindowHandle handle) {
  // Nothing to do: X11 and Wayland have no per-window capture exclusion.
}
