// Reading the engine's events into their typed forms: the fields the runtime uses, and a field
// that is missing or of another type read as empty, 0 or false.
#include "cef/devtools/events.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace cefrt::devtools {
namespace {

// Each parser's result written as its fields joined by '|', in the struct's order.
std::string Join(const std::vector<std::string>& fields) {
  // Bars stand only between fields, and an empty field still gets its place: n fields always give
  // n - 1 bars of their own. That is how a missing value stays visible in the expected text.
  std::string out;
  for (size_t i = 0; i < fields.size(); ++i) out += (i == 0 ? "" : "|") + fields[i];
  return out;
}

std::string Flag(bool value) {
  return value ? "true" : "false";
}

// Six fields, so an empty TargetInfo reads as five bars and "false". Attached and InfoChanged both
// build on this text.
std::string Info(const TargetInfo& info) {
  return Join({info.target_id, info.type, info.opener_id, info.title, info.url,
               Flag(info.can_access_opener)});
}

// Info's bars run on after the session id without any bracket: with nothing readable the result is
// six bars and "false".
std::string Attached(const Event& e) {
  const AttachedToTarget a = ParseAttachedToTarget(e);
  return Join({a.session_id, Info(a.target_info)});
}
// The targetId that the sample event also carries does not show up here; only the session is
// compared.
std::string Detached(const Event& e) {
  return ParseDetachedFromTarget(e).session_id;
}
std::string Destroyed(const Event& e) {
  return ParseTargetDestroyed(e).target_id;
}
// The code is a number, so a missing one can't be told from a real 0. A code of 1.5 or "139" also
// gives 0: it is neither rounded nor converted.
std::string Crashed(const Event& e) {
  const TargetCrashed c = ParseTargetCrashed(e);
  return Join({c.target_id, c.status, std::to_string(c.error_code)});
}
// Takes the TargetInfo out of its event, so the expected text has no session in front, unlike
// Attached.
std::string InfoChanged(const Event& e) {
  return Info(ParseTargetInfoChanged(e).target_info);
}
std::string FrameAttach(const Event& e) {
  const FrameAttached f = ParseFrameAttached(e);
  return Join({f.frame_id, f.parent_frame_id});
}
std::string FrameDetach(const Event& e) {
  const FrameDetached f = ParseFrameDetached(e);
  return Join({f.frame_id, f.reason});
}
// has_parent_id is shown next to parent_id because the two can disagree: a parentId of 7 gives an
// empty id but a true flag. Code that tells main frames from sub-frames by an empty parent_id
// would get that event wrong.
std::string Navigated(const Event& e) {
  const FrameNavigated n = ParseFrameNavigated(e);
  return Join({n.frame_id, n.parent_id, Flag(n.has_parent_id), n.url, n.name});
}
std::string Lifecycle(const Event& e) {
  const LifecycleEvent l = ParseLifecycleEvent(e);
  return Join({l.frame_id, l.name});
}
std::string DialogOpening(const Event& e) {
  return ParseJavascriptDialogOpening(e).type;
}
// Without a result the dialog counts as not accepted, and the text "true" is not taken for the
// flag true.
std::string DialogClosed(const Event& e) {
  return Flag(ParseJavascriptDialogClosed(e).result);
}
// The brackets keep the bars of the inner feature list apart from those of the outer fields. Items
// that are no text are skipped and leave no empty place: "width=3", 4, null, "top=1" reads as
// [width=3|top=1].
std::string Open(const Event& e) {
  const WindowOpen w = ParseWindowOpen(e);
  return Join({w.url, w.window_name, "[" + Join(w.window_features) + "]", Flag(w.user_gesture)});
}
// The disposition comes before the reason here, while the sample event names them the other way
// round.
std::string RequestedNavigation(const Event& e) {
  const FrameRequestedNavigation n = ParseFrameRequestedNavigation(e);
  return Join({n.url, n.disposition, n.reason});
}
// The payload is passed on as the text it arrived as, with the JSON inside it unparsed. A payload
// sent as an object is therefore not text and reads as empty.
std::string Binding(const Event& e) {
  const BindingCalled b = ParseBindingCalled(e);
  return Join({b.name, b.payload, std::to_string(b.execution_context_id)});
}
// The three fields come from different depths: id and name from "context", the frame from
// "auxData" inside it. An id at the top level of the params is not picked up and gives 0.
std::string ContextCreated(const Event& e) {
  const ExecutionContextCreated c = ParseExecutionContextCreated(e);
  return Join({std::to_string(c.context_id), c.name, c.frame_id});
}
// Goes through to_string, so an id of null shows as "0" and not as an empty field.
std::string ContextDestroyed(const Event& e) {
  return std::to_string(ParseExecutionContextDestroyed(e).execution_context_id);
}
std::string Auth(const Event& e) {
  return ParseAuthRequired(e).request_id;
}

TEST(EventsTest, EachEventReadsItsFieldsAndDefaultsTheRest) {
  struct Case {
    const char* what;
    // The readers above share one signature, so a plain function pointer lets one table cover
    // parsers with different result types.
    std::string (*read)(const Event&);
    const char* params;  // JSON
    const char* read_as;
  } cases[] = {
      {"attached", Attached,
       R"({"sessionId":"S2","targetInfo":{"targetId":"T","type":"page","openerId":"O",
           "title":"t","url":"https://a/","canAccessOpener":true}})",
       "S2|T|page|O|t|https://a/|true"},
      {"attached without target info", Attached, R"({"sessionId":"S2"})", "S2||||||false"},
      {"attached with target info of the wrong type", Attached,
       R"({"sessionId":3,"targetInfo":["T"]})", "||||||false"},
      {"attached, opener access not a flag", Attached,
       R"({"targetInfo":{"targetId":"T","canAccessOpener":1}})", "|T|||||false"},
      {"detached", Detached, R"({"sessionId":"S2","targetId":"T"})", "S2"},
      {"destroyed", Destroyed, R"({"targetId":"T"})", "T"},
      {"crashed", Crashed, R"({"targetId":"T","status":"crashed","errorCode":139})",
       "T|crashed|139"},
      {"crashed without a code", Crashed, R"({"targetId":"T","status":"killed"})", "T|killed|0"},
      {"crashed with a code that is no integer", Crashed,
       R"({"targetId":"T","status":"crashed","errorCode":1.5})", "T|crashed|0"},
      {"crashed with text for a code", Crashed, R"({"errorCode":"139","status":null})", "||0"},
      {"info changed", InfoChanged,
       R"({"targetInfo":{"targetId":"T","type":"page","title":"Hello","url":"https://a/"}})",
       "T|page||Hello|https://a/|false"},
      {"frame attached", FrameAttach, R"({"frameId":"F2","parentFrameId":"F1"})", "F2|F1"},
      {"frame attached under a parent of the wrong type", FrameAttach,
       R"({"frameId":"F2","parentFrameId":{}})", "F2|"},
      {"frame detached", FrameDetach, R"({"frameId":"F2","reason":"swap"})", "F2|swap"},
      {"frame detached, no reason", FrameDetach, R"({"frameId":"F2"})", "F2|"},
      {"main frame navigated", Navigated,
       R"({"frame":{"id":"F1","url":"https://a/","name":"n","loaderId":"L"}})",
       "F1||false|https://a/|n"},
      {"sub-frame navigated", Navigated,
       R"({"frame":{"id":"F2","parentId":"F1","url":"https://b/"}})", "F2|F1|true|https://b/|"},
      // Only a main frame names no parent: a parent of the wrong type still names one.
      {"sub-frame with a parent of the wrong type", Navigated,
       R"({"frame":{"id":"F2","parentId":7}})", "F2||true||"},
      {"navigated without a frame", Navigated, R"({"type":"Navigation"})", "||false||"},
      {"navigated with a frame of the wrong type", Navigated, R"({"frame":"F1"})", "||false||"},
      {"lifecycle", Lifecycle, R"({"frameId":"F1","loaderId":"L","name":"load"})", "F1|load"},
      {"lifecycle of the wrong types", Lifecycle, R"({"frameId":1,"name":true})", "|"},
      {"dialog opening", DialogOpening, R"({"type":"beforeunload","message":""})", "beforeunload"},
      {"dialog closed, left", DialogClosed, R"({"result":true,"userInput":""})", "true"},
      {"dialog closed, stayed", DialogClosed, R"({"result":false})", "false"},
      {"dialog closed, no result", DialogClosed, R"({})", "false"},
      {"dialog closed, a result that is no flag", DialogClosed, R"({"result":"true"})", "false"},
      {"window open", Open,
       R"({"url":"https://a/p","windowName":"w","windowFeatures":["width=3","popup"],
           "userGesture":true})",
       "https://a/p|w|[width=3|popup]|true"},
      {"window open, features with other items", Open,
       R"({"url":"https://a/p","windowFeatures":["width=3",4,null,"top=1"]})",
       "https://a/p||[width=3|top=1]|false"},
      {"window open of the wrong types", Open,
       R"({"url":1,"windowName":[],"windowFeatures":"popup","userGesture":1})", "||[]|false"},
      {"navigation to another tab", RequestedNavigation,
       R"({"frameId":"F1","reason":"anchorClick","url":"https://a/n","disposition":"newTab"})",
       "https://a/n|newTab|anchorClick"},
      {"binding called", Binding,
       R"({"name":"cefrtKey","payload":"{\"keyCode\":65}","executionContextId":4})",
       "cefrtKey|{\"keyCode\":65}|4"},
      {"binding called without a context", Binding, R"({"name":"cefrtKey","payload":"x"})",
       "cefrtKey|x|0"},
      {"binding called with a payload that is no text", Binding,
       R"({"name":"cefrtKey","payload":{"keyCode":65},"executionContextId":"4"})", "cefrtKey||0"},
      {"context created", ContextCreated,
       R"({"context":{"id":7,"name":"w","auxData":{"frameId":"F1","isDefault":false}}})", "7|w|F1"},
      {"context created without aux data", ContextCreated, R"({"context":{"id":7,"name":"w"}})",
       "7|w|"},
      {"context created with no context", ContextCreated, R"({"id":7})", "0||"},
      {"context destroyed", ContextDestroyed, R"({"executionContextId":7})", "7"},
      {"context destroyed, no id", ContextDestroyed, R"({"executionContextId":null})", "0"},
      {"auth required", Auth, R"({"requestId":"job-1","authChallenge":{}})", "job-1"},
  };
  // The rows are independent, and EXPECT rather than ASSERT lets the loop go on after a mismatch;
  // |what| then tells which row failed.
  for (const Case& c : cases) {
    // The first field is left empty, so no parser may depend on it. The event's own session is
    // "S1", yet the attached rows expect "S2" or nothing: the new session is read from the params,
    // with no fallback to the event's. Broken JSON in a row makes parse() throw.
    const Event event{"", "S1", nlohmann::json::parse(c.params)};
    EXPECT_EQ(c.read(event), c.read_as) << c.what;
  }
}

// Looking up a key with at() or value() throws in nlohmann::json when the value is no object, so
// the parsers have to check the params themselves before reading a field.
TEST(EventsTest, ParamsThatAreNoObjectReadAsEmpty) {
  // A cut event, or one a test builds with no params.
  for (const nlohmann::json& params : {nlohmann::json(), nlohmann::json::array({"frameId"})}) {
    // The second value is an array holding the text "frameId", a real field name: finding the word
    // in the params must not count as having the field.
    const Event event{"", "S1", params};
    // The samples cover a nested object, a number, a nested struct and a list, each of which has
    // its own way of being empty. The expected texts equal those of an object without the fields.
    EXPECT_EQ(Navigated(event), "||false||");
    EXPECT_EQ(Crashed(event), "||0");
    EXPECT_EQ(Attached(event), "||||||false");
    EXPECT_EQ(Open(event), "||[]|false");
  }
}

}  // namespace
}  // namespace cefrt::devtools
