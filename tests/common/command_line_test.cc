/*
 * Checks that a command line means the same in each of its forms: an argv array, one quoted
 * string, and a program with switches and arguments. Small helpers copy the API's string
 * containers into standard ones so that whole results can be compared at once. The tests cover
 * parsing, the order and replacement of switches, quoting, wrappers, and copies. The last one sets
 * the process-wide command line, which stays set afterwards, and checks that it refuses changes.
 */
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "cef/common/command_line_impl.h"
#include "include/cef_command_line.h"

namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using testing::Pair;

// Gives the flat form, program first, with any "--" separator the command line puts in. Switches
// stand in command-line order here, unlike in Switches().
std::vector<std::string> Argv(CefRefPtr<CefCommandLine> cl) {
  std::vector<CefString> argv;
  cl->GetArgv(argv);
  std::vector<std::string> out;
  for (const auto& a : argv) out.push_back(a.ToString());
  return out;
}

std::vector<std::string> Arguments(CefRefPtr<CefCommandLine> cl) {
  CefCommandLine::ArgumentList args;
  cl->GetArguments(args);
  std::vector<std::string> out;
  for (const auto& a : args) out.push_back(a.ToString());
  return out;
}

// The switch map sorts by name, so expected lists are alphabetical with capitals first ("Kiosk"
// before "kiosk"), whatever order the switches were given in.
std::vector<std::pair<std::string, std::string>> Switches(CefRefPtr<CefCommandLine> cl) {
  CefCommandLine::SwitchMap switches;
  cl->GetSwitches(switches);
  std::vector<std::pair<std::string, std::string>> out;
  for (const auto& s : switches) out.emplace_back(s.first.ToString(), s.second.ToString());
  return out;
}

// The count is passed separately, so the array needs no null at its end.
CefRefPtr<CefCommandLine> FromArgv(std::vector<const char*> argv) {
  CefRefPtr<CefCommandLine> cl = CefCommandLine::CreateCommandLine();
  cl->InitFromArgv(static_cast<int>(argv.size()), argv.data());
  return cl;
}

TEST(CefCommandLine, CreatedEmptyAndWritable) {
  CefRefPtr<CefCommandLine> cl = CefCommandLine::CreateCommandLine();
  ASSERT_TRUE(cl);
  EXPECT_TRUE(cl->IsValid());
  EXPECT_FALSE(cl->IsReadOnly());
  EXPECT_TRUE(cl->GetProgram().empty());
  EXPECT_FALSE(cl->HasSwitches());
  EXPECT_FALSE(cl->HasArguments());
  EXPECT_THAT(Argv(cl), IsEmpty());
  // An empty program adds nothing, not even a pair of quotes.
  EXPECT_EQ("", cl->GetCommandLineString().ToString());
}

TEST(CefCommandLine, InitFromArgvSplitsProgramSwitchesAndArguments) {
  // A switch may start with one dash or two, and its value begins after the first "=", so the url
  // keeps its own "a=b". A lone "-" is an argument, and arguments may stand between switches.
  CefRefPtr<CefCommandLine> cl =
      FromArgv({"/usr/bin/quintar", "--kiosk", "page.html", "--url=https://x.example/?a=b&c=d",
                "-single=1", "-", "--Kiosk=upper", "--", "--not-a-switch", "-x", "--", "tail"});
  EXPECT_EQ("/usr/bin/quintar", cl->GetProgram().ToString());
  EXPECT_THAT(Switches(cl),
              ElementsAre(Pair("Kiosk", "upper"), Pair("kiosk", ""), Pair("single", "1"),
                          Pair("url", "https://x.example/?a=b&c=d")));
  // Only the first "--" ends switch parsing; later ones are ordinary arguments.
  EXPECT_THAT(Arguments(cl), ElementsAre("page.html", "-", "--not-a-switch", "-x", "--", "tail"));

  EXPECT_TRUE(cl->HasSwitch("kiosk"));
  EXPECT_TRUE(cl->HasSwitch("Kiosk"));
  // Switch names are case-sensitive: "kiosk" and "Kiosk" are two switches, and "KIOSK" is neither.
  EXPECT_FALSE(cl->HasSwitch("KIOSK"));
  EXPECT_FALSE(cl->HasSwitch("not-a-switch"));
  EXPECT_EQ("upper", cl->GetSwitchValue("Kiosk").ToString());
  EXPECT_EQ("", cl->GetSwitchValue("kiosk").ToString());
  // A missing switch and one without a value both read as empty; only HasSwitch tells them apart.
  EXPECT_EQ("", cl->GetSwitchValue("absent").ToString());

  // Initialising again replaces everything.
  const char* again[] = {"other"};
  cl->InitFromArgv(1, again);
  EXPECT_EQ("other", cl->GetProgram().ToString());
  EXPECT_FALSE(cl->HasSwitches());
  EXPECT_FALSE(cl->HasArguments());
}

TEST(CefCommandLine, RepeatedSwitchKeepsFirstPlaceAndLastValue) {
  // The value of b goes from 1 to 2 to 3 while b stays first; a gains "x y" in second place, and
  // c, being new, goes to the end.
  CefRefPtr<CefCommandLine> cl = FromArgv({"prog", "--b=1", "--a", "--b=2"});
  cl->AppendSwitchWithValue("a", "x y");
  cl->AppendSwitch("c");
  cl->AppendSwitchWithValue("b", "3");
  EXPECT_EQ("3", cl->GetSwitchValue("b").ToString());
  EXPECT_THAT(Argv(cl), ElementsAre("prog", "--b=3", "--a=x y", "--c"));
  cl->AppendSwitch("b");  // Replaces the value with none.
  EXPECT_TRUE(cl->HasSwitch("b"));
  EXPECT_EQ("", cl->GetSwitchValue("b").ToString());
  // An empty name is ignored, so the map below still has three entries.
  cl->AppendSwitch("");
  EXPECT_THAT(Switches(cl), ElementsAre(Pair("a", "x y"), Pair("b", ""), Pair("c", "")));
}

// The runtime names every copy it keeps from the engine: the replaced ones stay known, also
// through a copy, and go with a reset.
TEST(CefCommandLine, EveryCopyOfARepeatedSwitchIsKnown) {
  CefRefPtr<CefCommandLine> cl = FromArgv({"prog", "--b=1", "--a", "--b=2"});
  cl->AppendSwitchWithValue("a", "x");
  CefRefPtr<CefCommandLine> copy = cl->Copy();
  // The list holds each switch as it was given, in order, replaced values included: b=1, a, b=2,
  // a=x. The cast is needed because SwitchCopies belongs to the implementation, not to the public
  // interface.
  EXPECT_THAT(static_cast<cefrt::CommandLineImpl*>(copy.get())->SwitchCopies(),
              ElementsAre(Pair("b", "1"), Pair("a", ""), Pair("b", "2"), Pair("a", "x")));
  cl->Reset();
  EXPECT_THAT(static_cast<cefrt::CommandLineImpl*>(cl.get())->SwitchCopies(), IsEmpty());
}

TEST(CefCommandLine, InitFromStringGroupsQuotedWords) {
  CefRefPtr<CefCommandLine> cl = CefCommandLine::CreateCommandLine();
  // Spaces and tabs part words only outside quotes, and a quote may open in mid-word, as after
  // "--user-data-dir=". Inside quotes, a backslash before a quote or another backslash yields that
  // character alone; in the unquoted plain\path it stays. The bare pair of quotes makes an empty
  // argument.
  cl->InitFromString(
      "  \"/opt/my app/quintar\"\t--user-data-dir=\"/tmp/a b\" --say=\"\\\"hi\\\" \\\\o/\" "
      "\"two words\" \"\" plain\\path  ");
  EXPECT_EQ("/opt/my app/quintar", cl->GetProgram().ToString());
  EXPECT_THAT(Switches(cl),
              ElementsAre(Pair("say", "\"hi\" \\o/"), Pair("user-data-dir", "/tmp/a b")));
  EXPECT_THAT(Arguments(cl), ElementsAre("two words", "", "plain\\path"));
}

TEST(CefCommandLine, CommandLineStringJoinsInOrderAndQuotes) {
  CefRefPtr<CefCommandLine> cl = CefCommandLine::CreateCommandLine();
  cl->SetProgram("/opt/my app/quintar");
  cl->AppendSwitch("zeta");
  // Only the value gets quotes in the string, because it holds a space; the switch name stays
  // outside them.
  cl->AppendSwitchWithValue("alpha", "a b");
  cl->AppendSwitchWithValue("plain", "v");
  cl->AppendArgument("file one");
  cl->AppendArgument("two");
  EXPECT_EQ("\"/opt/my app/quintar\" --zeta --alpha=\"a b\" --plain=v \"file one\" two",
            cl->GetCommandLineString().ToString());

  // An argument that reads as a switch needs "--" before the arguments.
  cl->AppendArgument("--literal");
  EXPECT_EQ(
      "\"/opt/my app/quintar\" --zeta --alpha=\"a b\" --plain=v -- \"file one\" two --literal",
      cl->GetCommandLineString().ToString());
  // The argv form gets the same "--" but no quotes, since each element is already one word.
  EXPECT_THAT(Argv(cl), ElementsAre("/opt/my app/quintar", "--zeta", "--alpha=a b", "--plain=v",
                                    "--", "file one", "two", "--literal"));
}

// Whatever the contents, the string and argv forms parse back to the same command line.
TEST(CefCommandLine, StringAndArgvFormsRoundTrip) {
  CefRefPtr<CefCommandLine> cl = CefCommandLine::CreateCommandLine();
  cl->SetProgram("C:\\odd \"prog\"");
  cl->AppendSwitchWithValue("quote", "say \"hi\"");
  // Ends in a backslash, which must not swallow a closing quote when the string is parsed back.
  cl->AppendSwitchWithValue("slashes", "a\\\\b\\");
  cl->AppendSwitchWithValue("tab", "a\tb");
  cl->AppendSwitchWithValue("eq", "k=v");
  // Holds a two-byte and a four-byte UTF-8 character; the latter takes a surrogate pair in UTF-16.
  cl->AppendSwitchWithValue("unicode", "caf\xC3\xA9 \xF0\x9F\x98\x80");
  // These arguments are easy to lose or misread: an empty one, a lone dash, the separator itself
  // and one shaped like a switch.
  cl->AppendArgument("");
  cl->AppendArgument("-");
  cl->AppendArgument("--");
  cl->AppendArgument("-x=1");
  cl->AppendArgument("end\\\"");

  CefRefPtr<CefCommandLine> from_string = CefCommandLine::CreateCommandLine();
  from_string->InitFromString(cl->GetCommandLineString());
  // Must outlive the pointer array below, which points into these strings.
  std::vector<std::string> argv_strings = Argv(cl);
  std::vector<const char*> argv;
  for (const auto& a : argv_strings) argv.push_back(a.c_str());
  CefRefPtr<CefCommandLine> from_argv = FromArgv(argv);

  for (auto& parsed : {from_string, from_argv}) {
    EXPECT_EQ(cl->GetProgram(), parsed->GetProgram());
    EXPECT_EQ(Switches(cl), Switches(parsed));
    EXPECT_EQ(Arguments(cl), Arguments(parsed));
    EXPECT_EQ(cl->GetCommandLineString(), parsed->GetCommandLineString());
  }
}

TEST(CefCommandLine, ResetKeepsOnlyTheProgram) {
  CefRefPtr<CefCommandLine> cl = FromArgv({"prog", "--a=1", "arg"});
  cl->PrependWrapper("gdb --args");
  cl->Reset();
  // The wrapper counts as part of the program, so Reset keeps all of "gdb --args prog", while
  // GetProgram gives only its first word.
  EXPECT_EQ("gdb", cl->GetProgram().ToString());
  EXPECT_FALSE(cl->HasSwitches());
  EXPECT_FALSE(cl->HasArguments());
  EXPECT_EQ("gdb --args prog", cl->GetCommandLineString().ToString());
}

TEST(CefCommandLine, PrependWrapperPutsLauncherFirst) {
  CefRefPtr<CefCommandLine> cl = FromArgv({"/bin/q", "--a", "x"});
  // An empty wrapper changes nothing.
  cl->PrependWrapper("");
  EXPECT_EQ("/bin/q", cl->GetProgram().ToString());
  cl->PrependWrapper("valgrind --tool=memcheck");
  // Each new wrapper goes before the earlier ones, and its text is split into words with the
  // quotes taken off.
  cl->PrependWrapper("\"/usr/bin/time\" -v");
  EXPECT_EQ("/usr/bin/time", cl->GetProgram().ToString());
  EXPECT_THAT(Argv(cl), ElementsAre("/usr/bin/time", "-v", "valgrind", "--tool=memcheck", "/bin/q",
                                    "--a", "x"));
  // The wrapper's own options are not the program's switches.
  EXPECT_THAT(Switches(cl), ElementsAre(Pair("a", "")));
  EXPECT_THAT(Arguments(cl), ElementsAre("x"));
}

TEST(CefCommandLine, CopyIsIndependentAndWritable) {
  CefRefPtr<CefCommandLine> cl = FromArgv({"prog", "--a=1", "arg"});
  CefRefPtr<CefCommandLine> copy = cl->Copy();
  // Replaces a value the original also has, which would show if the two shared their switches.
  copy->AppendSwitchWithValue("a", "2");
  copy->AppendArgument("more");
  EXPECT_EQ("1", cl->GetSwitchValue("a").ToString());
  EXPECT_THAT(Arguments(cl), ElementsAre("arg"));
  EXPECT_EQ("prog --a=2 arg more", copy->GetCommandLineString().ToString());
}

TEST(CefCommandLine, GlobalIsReadOnlyCopyOfProcessArgv) {
  // Holds only while nothing in this process has set the global yet.
  EXPECT_FALSE(CefCommandLine::GetGlobalCommandLine());

  std::string program = "/usr/bin/quintar", flag = "--kiosk";
  const char* argv[] = {program.c_str(), flag.c_str(), "page"};
  cefrt::SetGlobalCommandLine(3, argv);
  program = "changed";  // The global must not alias the caller's argv.
  flag = "--other";

  CefRefPtr<CefCommandLine> global = CefCommandLine::GetGlobalCommandLine();
  ASSERT_TRUE(global);
  EXPECT_EQ(global, CefCommandLine::GetGlobalCommandLine());
  EXPECT_TRUE(global->IsReadOnly());
  EXPECT_EQ("/usr/bin/quintar --kiosk page", global->GetCommandLineString().ToString());

  // Each of these calls must leave a read-only command line as it was, without failing; the string
  // is compared again after the last one.
  global->AppendSwitch("sneaky");
  global->AppendArgument("x");
  global->SetProgram("p");
  global->Reset();
  global->PrependWrapper("w");
  global->InitFromString("p --q");
  EXPECT_EQ("/usr/bin/quintar --kiosk page", global->GetCommandLineString().ToString());

  // Copying is the way to get a writable version of the global.
  CefRefPtr<CefCommandLine> copy = global->Copy();
  EXPECT_FALSE(copy->IsReadOnly());
  copy->AppendSwitch("mine");
  EXPECT_TRUE(copy->HasSwitch("mine"));
  EXPECT_FALSE(global->HasSwitch("mine"));
}

}  // namespace
