#ifndef CEF_INCLUDE_CEF_SANDBOX_WIN_H_
#define CEF_INCLUDE_CEF_SANDBOX_WIN_H_

#ifdef __cplusplus
extern "C" {
#endif

// Creates the sandbox record that the entry point passes to CefExecuteProcess and
// CefInitialize, and destroys it as its last step. On Windows it comes with the sandbox
// library. On Linux the engine runs its own sandbox, and the record this runtime hands out
// carries nothing the engine needs; it exists so the entry point reads the same everywhere.
void* cef_sandbox_info_create(void);
void cef_sandbox_info_destroy(void* sandbox_info);

#ifdef __cplusplus
}
#endif

#endif  // CEF_INCLUDE_CEF_SANDBOX_WIN_H_
