/*
 * Parses, edits and rebuilds a command line held as a program, wrapper words, switches and plain
 * arguments. Argv and string input both become words that InitFromTokens sorts into these parts;
 * BuildWords turns the parts back into words, raw for argv and quoted for the string form. Methods
 * that touch the contents take the mutex, while InitFromTokens, SetSwitch and BuildWords rely on
 * their caller holding it. Once the object is read-only, edits return without changing anything.
 */
#include "cef/common/command_line_impl.h"

#include <string>

#include "cef/common/thread_annotations.h"

namespace cefrt {
namespace {

bool IsSpace(char16_t c) {
  return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\v' || c == u'\f';
}

// Splits on whitespace. A double quote opens or closes a quoted run (it may start mid-word, as
// in --dir="a b"); inside one, \" and \\ are a literal quote and backslash. A quoted empty
// run ("") is an empty word.
std::vector<CefString> Tokenize(const std::u16string& s) {
  std::vector<CefString> tokens;
  std::u16string word;
  // Kept apart from the word's text, so that "" still counts as a word although it adds no
  // characters.
  bool in_word = false;
  bool in_quotes = false;
  for (size_t i = 0; i < s.size(); ++i) {
    const char16_t c = s[i];
    if (in_quotes) {
      // A backslash before any other character is kept as it is, and outside quotes it has no
      // special meaning at all.
      if (c == u'\\' && i + 1 < s.size() && (s[i + 1] == u'"' || s[i + 1] == u'\\')) {
        word.push_back(s[++i]);
      } else if (c == u'"') {
        in_quotes = false;
      } else {
        word.push_back(c);
      }
    } else if (IsSpace(c)) {
      if (in_word) {
        tokens.emplace_back(std::move(word));
        word.clear();
        in_word = false;
      }
    } else {
      in_word = true;
      if (c == u'"') {
        in_quotes = true;
      } else {
        word.push_back(c);
      }
    }
  }
  // An unclosed quote runs to the end of the string.
  if (in_word) tokens.emplace_back(std::move(word));
  return tokens;
}

// The inverse of Tokenize for one word.
std::u16string Quote(const std::u16string& s) {
  // An empty word must be quoted or Tokenize would lose it. A backslash alone needs no quotes,
  // since Tokenize takes it literally outside them.
  bool needs = s.empty();
  for (char16_t c : s) needs = needs || IsSpace(c) || c == u'"';
  if (!needs) return s;
  std::u16string out = u"\"";
  for (char16_t c : s) {
    if (c == u'"' || c == u'\\') out.push_back(u'\\');
    out.push_back(c);
  }
  out.push_back(u'"');
  return out;
}

// "--name", "--name=value", "-name" and "-name=value" are switches; "-", "--" and words with an
// empty name ("--=x") are not.
bool ParseSwitch(const std::u16string& word, std::u16string* name, std::u16string* value) {
  size_t prefix = 0;
  // The longer prefix is tested first; otherwise "--name" would give the name "-name".
  if (word.compare(0, 2, u"--") == 0) {
    prefix = 2;
  } else if (word.compare(0, 1, u"-") == 0) {
    prefix = 1;
  } else {
    return false;
  }
  // Only the first equals sign splits: "--a=b=c" has the name "a" and the value "b=c".
  const size_t eq = word.find(u'=', prefix);
  const size_t name_end = eq == std::u16string::npos ? word.size() : eq;
  if (name_end == prefix) return false;
  *name = word.substr(prefix, name_end - prefix);
  *value = eq == std::u16string::npos ? std::u16string() : word.substr(eq + 1);
  return true;
}

// True for words that InitFromTokens would not read back as plain arguments: switches and the bare
// separator.
bool LooksLikeSwitch(const CefString& word) {
  std::u16string name, value;
  return word.ToString16() == u"--" || ParseSwitch(word.ToString16(), &name, &value);
}

// Name and value are quoted separately, which gives --dir="a b". An empty value drops the equals
// sign, so "--x=" comes back as "--x", and a switch read with one dash comes back with two.
std::u16string SwitchWord(const CefString& name, const CefString& value, bool quote) {
  const std::u16string& n = name.ToString16();
  const std::u16string& v = value.ToString16();
  std::u16string out = u"--";
  out += quote ? Quote(n) : n;
  if (!v.empty()) {
    out += u'=';
    out += quote ? Quote(v) : v;
  }
  return out;
}

}  // namespace

void CommandLineImpl::SetReadOnly() {
  MutexLock lock(mutex_);
  read_only_ = true;
}

bool CommandLineImpl::IsValid() {
  return true;
}

bool CommandLineImpl::IsReadOnly() {
  MutexLock lock(mutex_);
  return read_only_;
}

CefRefPtr<CefCommandLine> CommandLineImpl::Copy() {
  CefRefPtr<CommandLineImpl> copy = new CommandLineImpl();
  MutexLock lock(mutex_);
  // No other thread can reach the new object yet, so holding both locks cannot deadlock.
  MutexLock copy_lock(copy->mutex_);
  // Only the contents are copied, not read_only_, so the copy of a read-only command line can be
  // edited.
  copy->c_ = c_;
  return copy;
}

void CommandLineImpl::InitFromArgv(int argc, const char* const* argv) {
  std::vector<CefString> tokens;
  // A null argv gives no words, which leaves the command line empty.
  for (int i = 0; argv && i < argc; ++i) {
    // A null entry keeps argv[0]'s place as the program but is otherwise skipped.
    if (argv[i] || i == 0) tokens.emplace_back(argv[i]);
  }
  MutexLock lock(mutex_);
  if (read_only_) return;
  InitFromTokens(tokens);
}

void CommandLineImpl::InitFromString(const CefString& command_line) {
  const std::vector<CefString> tokens = Tokenize(command_line.ToString16());
  MutexLock lock(mutex_);
  if (read_only_) return;
  InitFromTokens(tokens);
}

void CommandLineImpl::InitFromTokens(const std::vector<CefString>& tokens) {
  // Starting over also drops wrapper words and replaced switches from before.
  c_ = Contents();
  if (tokens.empty()) return;
  c_.program = tokens[0];
  // The first bare "--" ends the switches and is not stored; a later one is an argument. The words
  // p --a=1 x -- --b give the program p, the switch a=1 and the arguments x and --b.
  bool parse_switches = true;
  for (size_t i = 1; i < tokens.size(); ++i) {
    const std::u16string& word = tokens[i].ToString16();
    if (parse_switches && word == u"--") {
      parse_switches = false;
      continue;
    }
    std::u16string name, value;
    if (parse_switches && ParseSwitch(word, &name, &value)) {
      SetSwitch(CefString(std::move(name)), CefString(std::move(value)));
    } else {
      c_.arguments.push_back(tokens[i]);
    }
  }
}

void CommandLineImpl::SetSwitch(const CefString& name, const CefString& value) {
  if (name.empty()) return;
  for (auto& entry : c_.switches) {
    if (entry.first == name) {
      // The last value wins but the switch keeps its first place, and the old pair is kept for
      // SwitchCopies. After --a=1 --b --a=2 the switches are a=2 and b, with a=1 in replaced.
      c_.replaced.push_back(entry);
      entry.second = value;
      return;
    }
  }
  c_.switches.emplace_back(name, value);
}

void CommandLineImpl::Reset() {
  MutexLock lock(mutex_);
  if (read_only_) return;
  // The program and its wrapper words stay.
  c_.switches.clear();
  c_.replaced.clear();
  c_.arguments.clear();
}

void CommandLineImpl::GetArgv(std::vector<CefString>& argv) {
  argv.clear();
  MutexLock lock(mutex_);
  for (auto& word : BuildWords(false)) argv.emplace_back(std::move(word));
}

CefString CommandLineImpl::GetCommandLineString() {
  MutexLock lock(mutex_);
  const std::vector<std::u16string> words = BuildWords(true);
  std::u16string out;
  for (size_t i = 0; i < words.size(); ++i) {
    if (i) out += u' ';
    out += words[i];
  }
  return CefString(std::move(out));
}

std::vector<std::u16string> CommandLineImpl::BuildWords(bool quote) const {
  std::vector<std::u16string> words;
  // Empty contents give no words at all, rather than one empty program word.
  if (c_.program.empty() && c_.wrapper_rest.empty() && c_.switches.empty() &&
      c_.arguments.empty()) {
    return words;
  }
  auto add = [&](const CefString& word) {
    words.push_back(quote ? Quote(word.ToString16()) : word.ToString16());
  };
  // Added even when empty, because the first word is read back as the program; without it a switch
  // would take that place.
  add(c_.program);
  for (const auto& word : c_.wrapper_rest) add(word);
  for (const auto& entry : c_.switches)
    words.push_back(SwitchWord(entry.first, entry.second, quote));
  // One argument that looks like a switch puts "--" before all the arguments, so that they are
  // read back as arguments. The program p with the argument --x gives p -- --x.
  bool separate = false;
  for (const auto& arg : c_.arguments) separate = separate || LooksLikeSwitch(arg);
  if (separate) words.emplace_back(u"--");
  for (const auto& arg : c_.arguments) add(arg);
  return words;
}

CefString CommandLineImpl::GetProgram() {
  MutexLock lock(mutex_);
  return c_.program;
}

void CommandLineImpl::SetProgram(const CefString& program) {
  MutexLock lock(mutex_);
  if (read_only_) return;
  c_.program = program;
}

bool CommandLineImpl::HasSwitches() {
  MutexLock lock(mutex_);
  return !c_.switches.empty();
}

bool CommandLineImpl::HasSwitch(const CefString& name) {
  MutexLock lock(mutex_);
  // Parsed names are stored without their dashes, so "--dir" is found as "dir".
  for (const auto& entry : c_.switches) {
    if (entry.first == name) return true;
  }
  return false;
}

CefString CommandLineImpl::GetSwitchValue(const CefString& name) {
  MutexLock lock(mutex_);
  for (const auto& entry : c_.switches) {
    if (entry.first == name) return entry.second;
  }
  // A missing switch and one without a value both give an empty string; HasSwitch tells them
  // apart.
  return CefString();
}

void CommandLineImpl::GetSwitches(SwitchMap& switches) {
  switches.clear();
  MutexLock lock(mutex_);
  for (const auto& entry : c_.switches) switches[entry.first] = entry.second;
}

void CommandLineImpl::AppendSwitch(const CefString& name) {
  // Appending a switch that already has a value this way clears the value.
  AppendSwitchWithValue(name, CefString());
}

void CommandLineImpl::AppendSwitchWithValue(const CefString& name, const CefString& value) {
  MutexLock lock(mutex_);
  if (read_only_) return;
  SetSwitch(name, value);
}

std::vector<std::pair<std::string, std::string>> CommandLineImpl::SwitchCopies() {
  MutexLock lock(mutex_);
  std::vector<std::pair<std::string, std::string>> copies;
  // Replaced pairs come first, so a reader that lets later pairs win ends with the current values:
  // --a=1 --a=2 gives (a, 1), then (a, 2).
  for (const auto* list : {&c_.replaced, &c_.switches}) {
    for (const auto& [name, value] : *list) copies.emplace_back(name.ToString(), value.ToString());
  }
  return copies;
}

bool CommandLineImpl::HasArguments() {
  MutexLock lock(mutex_);
  return !c_.arguments.empty();
}

void CommandLineImpl::GetArguments(ArgumentList& arguments) {
  MutexLock lock(mutex_);
  arguments = c_.arguments;
}

void CommandLineImpl::AppendArgument(const CefString& argument) {
  MutexLock lock(mutex_);
  if (read_only_) return;
  c_.arguments.push_back(argument);
}

void CommandLineImpl::PrependWrapper(const CefString& wrapper) {
  std::vector<CefString> words = Tokenize(wrapper.ToString16());
  MutexLock lock(mutex_);
  if (read_only_ || words.empty()) return;
  // Each new wrapper goes outside the earlier ones. Wrapping p in "w -x" makes w the program,
  // followed by -x and p; wrapping that in "v" gives v w -x p. The wrapper's own options stay in
  // wrapper_rest, so the switch lookups do not see them.
  std::vector<CefString> rest(words.begin() + 1, words.end());
  if (!c_.program.empty()) rest.push_back(c_.program);
  rest.insert(rest.end(), c_.wrapper_rest.begin(), c_.wrapper_rest.end());
  c_.program = words[0];
  c_.wrapper_rest = std::move(rest);
}

namespace {

struct Global {
  Mutex mutex;
  CefRefPtr<CommandLineImpl> command_line GUARDED_BY(mutex);
};

// Never destroyed, so threads still running at exit can read it.
Global& GetGlobal() {
  static Global* global = new Global();
  return *global;
}

}  // namespace

void SetGlobalCommandLine(int argc, const char* const* argv) {
  CefRefPtr<CommandLineImpl> command_line = new CommandLineImpl();
  command_line->InitFromArgv(argc, argv);
  // Locked against edits before it is published, since GetGlobalCommandLine hands every caller
  // this same object.
  command_line->SetReadOnly();
  Global& global = GetGlobal();
  MutexLock lock(global.mutex);
  // A second call swaps in a new object; callers that hold the old one keep it alive by their
  // reference.
  global.command_line = command_line;
}

}  // namespace cefrt

CefRefPtr<CefCommandLine> CefCommandLine::CreateCommandLine() {
  return new cefrt::CommandLineImpl();
}

CefRefPtr<CefCommandLine> CefCommandLine::GetGlobalCommandLine() {
  cefrt::Global& global = cefrt::GetGlobal();
  cefrt::MutexLock lock(global.mutex);
  // Null until SetGlobalCommandLine has run.
  return global.command_line;
}
