#ifndef CEF_INCLUDE_CEF_COMMAND_LINE_H_
#define CEF_INCLUDE_CEF_COMMAND_LINE_H_

#include <map>
#include <vector>

#include "include/cef_base.h"

// A program, its switches ("--name" or "--name=value", also "-name") and its arguments, parsed
// as Chromium does on POSIX: switch names are case-sensitive, a bare "--" ends switch parsing,
// and switches keep the order in which they were first added. Methods may be called on any
// thread; the global command line is read-only and mutators on it do nothing.
class CefCommandLine : public virtual CefBaseRefCounted {
 public:
  typedef std::vector<CefString> ArgumentList;
  typedef std::map<CefString, CefString> SwitchMap;

  // A new, empty, writable command line.
  static CefRefPtr<CefCommandLine> CreateCommandLine();
  // The process's own (read-only) command line; null until the runtime has set it.
  static CefRefPtr<CefCommandLine> GetGlobalCommandLine();

  virtual bool IsValid() = 0;
  virtual bool IsReadOnly() = 0;
  // A writable copy.
  virtual CefRefPtr<CefCommandLine> Copy() = 0;

  // Replace the contents: argv[0] is the program, the rest switches and arguments.
  virtual void InitFromArgv(int argc, const char* const* argv) = 0;
  // Replace the contents from one string split on whitespace; double quotes group, and inside
  // them \" and \\ stand for a quote and a backslash.
  virtual void InitFromString(const CefString& command_line) = 0;
  // Drop switches and arguments; keep the program (and any wrapper before it).
  virtual void Reset() = 0;

  // Program, switches, then arguments, with "--" before the arguments when one of them would
  // otherwise read as a switch; InitFromArgv of the result gives the same command line.
  virtual void GetArgv(std::vector<CefString>& argv) = 0;
  // The same, joined by spaces; parts with whitespace or quotes are quoted so that
  // InitFromString of the result gives the same command line.
  virtual CefString GetCommandLineString() = 0;

  virtual CefString GetProgram() = 0;
  virtual void SetProgram(const CefString& program) = 0;

  virtual bool HasSwitches() = 0;
  // |name| without the leading dashes.
  virtual bool HasSwitch(const CefString& name) = 0;
  // Empty when the switch is absent or has no value.
  virtual CefString GetSwitchValue(const CefString& name) = 0;
  virtual void GetSwitches(SwitchMap& switches) = 0;
  // Adding a switch that exists replaces its value and keeps its place. Empty names are ignored.
  virtual void AppendSwitch(const CefString& name) = 0;
  virtual void AppendSwitchWithValue(const CefString& name, const CefString& value) = 0;

  virtual bool HasArguments() = 0;
  virtual void GetArguments(ArgumentList& arguments) = 0;
  virtual void AppendArgument(const CefString& argument) = 0;

  // Put a launcher before the program, e.g. "gdb --args": its first word becomes the program
  // and the rest, then the old program, come before the switches.
  virtual void PrependWrapper(const CefString& wrapper) = 0;
};

#endif  // CEF_INCLUDE_CEF_COMMAND_LINE_H_
