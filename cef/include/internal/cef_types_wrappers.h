#ifndef CEF_INCLUDE_INTERNAL_CEF_TYPES_WRAPPERS_H_
#define CEF_INCLUDE_INTERNAL_CEF_TYPES_WRAPPERS_H_

#include <cstddef>

#include "include/internal/cef_string.h"
#include "include/internal/cef_types.h"

struct CefSize {
  int width = 0;
  int height = 0;
  CefSize() = default;
  CefSize(int w, int h) : width(w), height(h) {}
  bool IsEmpty() const { return width <= 0 || height <= 0; }
  bool operator==(const CefSize& o) const { return width == o.width && height == o.height; }
};

struct CefPoint {
  int x = 0;
  int y = 0;
  CefPoint() = default;
  CefPoint(int px, int py) : x(px), y(py) {}
};

struct CefRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  CefRect() = default;
  CefRect(int px, int py, int w, int h) : x(px), y(py), width(w), height(h) {}
  bool IsEmpty() const { return width <= 0 || height <= 0; }
  bool operator==(const CefRect& o) const {
    return x == o.x && y == o.y && width == o.width && height == o.height;
  }
};

// The process's arguments. Windows passes the module instance; elsewhere argc/argv.
struct CefMainArgs {
#if defined(_WIN32)
  HINSTANCE instance = nullptr;
  CefMainArgs() = default;
  explicit CefMainArgs(HINSTANCE hinstance) : instance(hinstance) {}
#else
  int argc = 0;
  char** argv = nullptr;
  CefMainArgs() = default;
  CefMainArgs(int argc_in, char** argv_in) : argc(argc_in), argv(argv_in) {}
#endif
};

// Global settings for CefInitialize. |size| must be sizeof(CefSettings); every other field
// starts zero or empty. This runtime honours: no_sandbox, command_line_args_disabled,
// cache_path (empty: nothing of the profile outlives the process), user_agent,
// user_agent_product, locale, accept_language_list, log_severity, remote_debugging_port
// (must stay 0: the engine is driven over a private pipe only) and background_color.
struct CefSettings {
  size_t size = sizeof(CefSettings);
  int no_sandbox = 0;
  CefString browser_subprocess_path;
  CefString framework_dir_path;
  CefString main_bundle_path;
  int multi_threaded_message_loop = 0;
  int external_message_pump = 0;
  int windowless_rendering_enabled = 0;
  int command_line_args_disabled = 0;
  CefString cache_path;
  CefString root_cache_path;
  int persist_session_cookies = 0;
  CefString user_agent;
  CefString user_agent_product;
  CefString locale;
  CefString log_file;
  cef_log_severity_t log_severity = LOGSEVERITY_DEFAULT;
  cef_log_items_t log_items = LOG_ITEMS_DEFAULT;
  CefString javascript_flags;
  CefString resources_dir_path;
  CefString locales_dir_path;
  int remote_debugging_port = 0;
  int uncaught_exception_stack_size = 0;
  cef_color_t background_color = 0;
  CefString accept_language_list;
  CefString cookieable_schemes_list;
  int cookieable_schemes_exclude_defaults = 0;
  CefString chrome_policy_id;
  int chrome_app_icon_id = 0;
  int disable_signal_handlers = 0;
};

// Per-browser settings; zero means "the engine's default" for every field.
struct CefBrowserSettings {
  size_t size = sizeof(CefBrowserSettings);
  int windowless_frame_rate = 0;
  CefString standard_font_family;
  CefString fixed_font_family;
  int default_font_size = 0;
  int default_fixed_font_size = 0;
  int minimum_font_size = 0;
  CefString default_encoding;
  cef_state_t javascript = STATE_DEFAULT;
  cef_state_t javascript_close_windows = STATE_DEFAULT;
  cef_state_t javascript_access_clipboard = STATE_DEFAULT;
  cef_state_t image_loading = STATE_DEFAULT;
  cef_state_t local_storage = STATE_DEFAULT;
  cef_state_t databases = STATE_DEFAULT;
  cef_state_t webgl = STATE_DEFAULT;
  cef_color_t background_color = 0;
};

// A key event as the keyboard handler sees it.
struct CefKeyEvent {
  cef_key_event_type_t type = KEYEVENT_RAWKEYDOWN;
  uint32_t modifiers = 0;    // EVENTFLAG_* bits
  int windows_key_code = 0;  // Windows virtual-key code
  int native_key_code = 0;   // the platform's own code (an X11 keysym on Linux)
  int is_system_key = 0;
  char16_t character = 0;
  char16_t unmodified_character = 0;
  int focus_on_editable_field = 0;
};

struct CefPopupFeatures {
  int x = 0;
  int has_x = 0;
  int y = 0;
  int has_y = 0;
  int width = 0;
  int has_width = 0;
  int height = 0;
  int has_height = 0;
  int is_popup = 0;
};

// Native window parameters for a browser created outside Views.
struct CefWindowInfo {
  CefString window_name;
  CefRect bounds;
  cef_window_handle_t parent_window = kNullWindowHandle;
  int windowless_rendering_enabled = 0;
  cef_window_handle_t window = kNullWindowHandle;
  cef_runtime_style_t runtime_style = CEF_RUNTIME_STYLE_DEFAULT;
#if defined(_WIN32)
  DWORD ex_style = 0;
  DWORD style = 0;
  HMENU menu = nullptr;
#endif
};

// X11 window-manager hints a Views window may set.
struct CefLinuxWindowProperties {
  CefString wayland_app_id;
  CefString wm_class_class;
  CefString wm_class_name;
  CefString wm_role_name;
};

#endif  // CEF_INCLUDE_INTERNAL_CEF_TYPES_WRAPPERS_H_
