#include "cef/devtools/commands.h"

#include "cef/common/complain.h"

#include <utility>

namespace cefrt::devtools::commands {

namespace {

// Server error of the method table: the target has no such domain or method (a worker has no
// Page domain, a frame no Target domain).
constexpr int kMethodNotFound = -32601;
// Not among the failures IsExpectedFailure accepts by code; AskRequestKnown uses it to recognise a
// request that has ended.
constexpr int kInvalidParams = -32602;

// Texts the engine answers with when the target went away before the command reached it.
constexpr const char* kGoneTexts[] = {
    "connection closed",      "Session with given id not found",      "No target with given id",
    "Target closed",          "Inspected target navigated or closed", "No frame with given id",
    "Invalid InterceptionId",
};

// Says a method's first unexpected failure; later ones of the same method stay quiet.
void SayOnce(const std::string& method, const Reply& reply) {
  // Static, so that the memory of reported methods is shared by all connections and sessions of
  // the process.
  static ComplainOnce failures;
  failures.Say(method, "devtools: " + method + " failed (" + std::to_string(reply.error_code) +
                           "): " + reply.error);
}

void Send(const Session& session, const char* method, nlohmann::json params = {}) {
  // The default argument is a null value, but a command's parameters must be an object, so null
  // becomes {}.
  if (params.is_null()) params = nlohmann::json::object();
  session.Send(method, std::move(params), Tolerant(method));
}

void Send(Connection& connection, const char* method, nlohmann::json params) {
  // The empty session id addresses the browser target itself.
  connection.Send(method, std::move(params), {}, Tolerant(method));
}

// Without captures, so that the per-request answers allocate no callback state.
void FetchReply(Reply reply) {
  // Continued and failed requests share the key "Fetch", so the first unexpected failure of either
  // one silences both.
  if (!IsExpectedFailure(reply)) SayOnce("Fetch", reply);
}

nlohmann::json AutoAttachParams() {
  // waitForDebuggerOnStart holds each new target until RunIfWaitingForDebugger is sent to it,
  // which leaves time to set it up. With flatten, messages of a target travel on the same
  // connection, marked with a session id.
  return {{"autoAttach", true}, {"waitForDebuggerOnStart", true}, {"flatten", true}};
}

}  // namespace

bool IsExpectedFailure(const Reply& reply) {
  if (reply.ok) return true;
  // Accepted by code alone, whatever the text says.
  if (reply.error_code == kMethodNotFound) return true;
  for (const char* text : kGoneTexts) {
    // A substring match, because the engine may put more detail around the fixed text.
    if (reply.error.find(text) != std::string::npos) return true;
  }
  return false;
}

ReplyCallback Tolerant(std::string method) {
  // The callback runs after this function has returned, so it owns its copy of the method name.
  return [method = std::move(method)](Reply reply) {
    if (!IsExpectedFailure(reply)) SayOnce(method, reply);
  };
}

void SetDiscoverTargets(Connection& connection) {
  Send(connection, "Target.setDiscoverTargets", {{"discover", true}});
}

void SetAutoAttach(Connection& connection) {
  Send(connection, "Target.setAutoAttach", AutoAttachParams());
}

void SetAutoAttach(const Session& session) {
  Send(session, "Target.setAutoAttach", AutoAttachParams());
}

void CloseTarget(Connection& connection, const std::string& target_id) {
  Send(connection, "Target.closeTarget", {{"targetId", target_id}});
}

void EnableFetch(Connection& connection) {
  nlohmann::json patterns = nlohmann::json::array();
  // A pattern names a single stage, so pausing at both takes two patterns with the same URL
  // wildcard.
  for (const char* stage : {"Request", "Response"}) {
    patterns.push_back({{"urlPattern", "*"}, {"requestStage", stage}});
  }
  // Auth challenges come as Fetch.authRequired, so the engine never draws its login dialog.
  Send(connection, "Fetch.enable",
       {{"patterns", std::move(patterns)}, {"handleAuthRequests", true}});
}

void CancelAuth(Connection& connection, const std::string& request_id) {
  Send(connection, "Fetch.continueWithAuth",
       {{"requestId", request_id}, {"authChallengeResponse", {{"response", "CancelAuth"}}}});
}

void ContinueRequest(Connection& connection, std::string_view request_id, const HeaderList* headers,
                     std::string_view url, std::string_view method) {
  connection.SendSerialized("Fetch.continueRequest",
                            ContinueRequestParams(request_id, headers, url, method), {},
                            &FetchReply);
}

void FailRequest(Connection& connection, std::string_view request_id, std::string_view reason) {
  connection.SendSerialized("Fetch.failRequest", FailRequestParams(request_id, reason), {},
                            &FetchReply);
}

void AskRequestKnown(Connection& connection, const std::string& request_id,
                     std::function<void(bool known)> answer) {
  // The one Fetch command that changes nothing of a request between its stages (it fails
  // there); an id the engine let go fails as invalid params with its own text.
  connection.Send("Fetch.getResponseBody", {{"requestId", request_id}}, {},
                  [answer = std::move(answer)](Reply reply) {
                    // Three things must agree before the request counts as gone: a failure, the
                    // code -32602 and a text that starts with the id message. Another failure,
                    // such as "connection closed", proves nothing about the request and is
                    // answered as still known.
                    const bool gone = !reply.ok && reply.error_code == kInvalidParams &&
                                      reply.error.rfind("Invalid InterceptionId", 0) == 0;
                    answer(!gone);
                  });
}

void SetUserAgentOverride(const Session& session, const std::string& user_agent,
                          const nlohmann::json& metadata) {
  nlohmann::json params = {{"userAgent", user_agent}};
  // Without metadata the member is left out rather than sent as null.
  if (!metadata.is_null()) params["userAgentMetadata"] = metadata;
  Send(session, "Emulation.setUserAgentOverride", std::move(params));
}

void EnablePage(const Session& session) {
  Send(session, "Page.enable");
}

void EnableLifecycleEvents(const Session& session) {
  Send(session, "Page.setLifecycleEventsEnabled", {{"enabled", true}});
}

void EnableRuntime(const Session& session) {
  Send(session, "Runtime.enable");
}

void RunIfWaitingForDebugger(const Session& session) {
  Send(session, "Runtime.runIfWaitingForDebugger");
}

void AddBinding(const Session& session, const std::string& name, const std::string& world) {
  Send(session, "Runtime.addBinding", {{"name", name}, {"executionContextName", world}});
}

void AddScriptToEvaluateOnNewDocument(const Session& session, const std::string& source,
                                      const std::string& world, bool also_now) {
  Send(session, "Page.addScriptToEvaluateOnNewDocument",
       {{"source", source}, {"worldName", world}, {"runImmediately", also_now}});
}

void AfterPendingCommands(const Session& session, std::function<void()> done) {
  // Answered by the renderer, in order after what the session was sent before.
  session.Send("Runtime.evaluate", {{"expression", "0"}},
               [policy = Tolerant("Runtime.evaluate"), done = std::move(done)](Reply reply) {
                 policy(std::move(reply));
                 // Runs after a failed reply too, so that set-up waiting on it is not stuck when
                 // the target goes away. It therefore must not take the target's presence for
                 // granted.
                 done();
               });
}

void PingRenderer(const Session& session, std::function<void()> answered) {
  session.Send("Runtime.evaluate", {{"expression", "0"}, {"silent", true}},
               [answered = std::move(answered)](Reply) { answered(); });
}

void CrashRenderer(const Session& session) {
  session.Send("Page.crash");
}

void Navigate(const Session& session, const std::string& url, const std::string& frame_id) {
  nlohmann::json params = {{"url", url}};
  // The member is left out for the main frame, since an empty string would not be a valid frame
  // id.
  if (!frame_id.empty()) params["frameId"] = frame_id;
  Send(session, "Page.navigate", std::move(params));
}

void Reload(const Session& session) {
  Send(session, "Page.reload");
}

void StopLoading(const Session& session) {
  Send(session, "Page.stopLoading");
}

void ResetNavigationHistory(const Session& session) {
  Send(session, "Page.resetNavigationHistory");
}

void ClosePage(const Session& session) {
  Send(session, "Page.close");
}

void BringToFront(const Session& session) {
  Send(session, "Page.bringToFront");
}

void CancelFileChoosers(const Session& session) {
  // Interception has to be enabled for the cancel flag to have an effect, so both are sent
  // together.
  Send(session, "Page.setInterceptFileChooserDialog", {{"enabled", true}, {"cancel", true}});
}

void InterceptWebAuthn(const Session& session) {
  Send(session, "WebAuthn.enable", {{"enableUI", false}});
}

void BlockAllRequests(const Session& session) {
  // Two separate commands, the domain first and then the list. The lone "*" matches any URL.
  Send(session, "Network.enable");
  Send(session, "Network.setBlockedURLs", {{"urls", nlohmann::json::array({"*"})}});
}

void EnableInspector(const Session& session) {
  Send(session, "Inspector.enable");
}

void DenyDownloads(const Session& session) {
  Send(session, "Page.setDownloadBehavior", {{"behavior", "deny"}});
}

void DenyPermissions(Connection& connection, const std::string& browser_context_id) {
  // Granting the empty set denies every other permission, for every origin.
  nlohmann::json params = {{"permissions", nlohmann::json::array()}};
  // Left out when empty, which makes the command apply to the default browser context.
  if (!browser_context_id.empty()) params["browserContextId"] = browser_context_id;
  Send(connection, "Browser.grantPermissions", std::move(params));
}

}  // namespace cefrt::devtools::commands
