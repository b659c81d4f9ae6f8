#ifndef CEF_COMMON_COMMAND_LINE_IMPL_H_
#define CEF_COMMON_COMMAND_LINE_IMPL_H_

#include <string>
#include <utility>
#include <vector>

#include "cef/common/thread_annotations.h"
#include "include/cef_command_line.h"

namespace cefrt {

// The one implementation of CefCommandLine. A mutex guards the contents because a command line
// may be handed between threads; the read-only global one is shared by all of them.
class CommandLineImpl : public CefCommandLine {
 public:
  CommandLineImpl() = default;

  // Makes every mutator a no-op from now on.
  void SetReadOnly();

  bool IsValid() override;
  bool IsReadOnly() override;
  CefRefPtr<CefCommandLine> Copy() override;
  void InitFromArgv(int argc, const char* const* argv) override;
  void InitFromString(const CefString& command_line) override;
  void Reset() override;
  void GetArgv(std::vector<CefString>& argv) override;
  CefString GetCommandLineString() override;
  CefString GetProgram() override;
  void SetProgram(const CefString& program) override;
  bool HasSwitches() override;
  bool HasSwitch(const CefString& name) override;
  CefString GetSwitchValue(const CefString& name) override;
  void GetSwitches(SwitchMap& switches) override;
  void AppendSwitch(const CefString& name) override;
  void AppendSwitchWithValue(const CefString& name, const CefString& value) override;
  bool HasArguments() override;
  void GetArguments(ArgumentList& arguments) override;
  void AppendArgument(const CefString& argument) override;
  void PrependWrapper(const CefString& wrapper) override;

  // Every copy of every switch, also those a later copy of the same name replaced: the
  // replaced ones first, in their order, then the switches as GetSwitches has them.
  std::vector<std::pair<std::string, std::string>> SwitchCopies();

 private:
  struct Contents {
    CefString program;
    // Words between the program and the switches, left there by PrependWrapper.
    std::vector<CefString> wrapper_rest;
    // Insertion order is kept for GetArgv and GetCommandLineString.
    std::vector<std::pair<CefString, CefString>> switches;
    // Copies replaced by a later one of the same name.
    std::vector<std::pair<CefString, CefString>> replaced;
    std::vector<CefString> arguments;
  };

  // These expect mutex_ held.
  void InitFromTokens(const std::vector<CefString>& tokens) REQUIRES(mutex_);
  void SetSwitch(const CefString& name, const CefString& value) REQUIRES(mutex_);
  // The words of GetArgv, each quoted for GetCommandLineString when |quote|.
  std::vector<std::u16string> BuildWords(bool quote) const REQUIRES(mutex_);

  Mutex mutex_;
  bool read_only_ GUARDED_BY(mutex_) = false;
  Contents c_ GUARDED_BY(mutex_);

  IMPLEMENT_REFCOUNTING(CommandLineImpl);
};

// Sets the process's command line that CefCommandLine::GetGlobalCommandLine returns, as a
// read-only copy of argv. Called by the runtime at start-up; a second call replaces it.
void SetGlobalCommandLine(int argc, const char* const* argv);

}  // namespace cefrt

#endif  // CEF_COMMON_COMMAND_LINE_IMPL_H_
