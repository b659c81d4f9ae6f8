// Typed protocol commands: every command the runtime sends, with the policy for a failed reply
// in one place. Each may be called from any thread (see Connection::Send).
#ifndef CEF_DEVTOOLS_COMMANDS_H_
#define CEF_DEVTOOLS_COMMANDS_H_

#include <functional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "cef/devtools/connection.h"
#include "cef/devtools/fetch_pause.h"
#include "cef/devtools/protocol.h"
#include "cef/devtools/session.h"

namespace cefrt::devtools::commands {

// The reply policy of every command below: a failure that only means the target has gone or
// lacks the domain (a worker has no Page) is expected and ignored; any other failure is said
// on stderr once per method. Runs on the reader thread.
ReplyCallback Tolerant(std::string method);
// True for the failures Tolerant ignores.
bool IsExpectedFailure(const Reply& reply);

// Browser target (no session).
void SetDiscoverTargets(Connection& connection);
// Auto-attach, flattened, with every new target paused until it is started: on the browser
// target, or on one session's target.
void SetAutoAttach(Connection& connection);
void SetAutoAttach(const Session& session);
void CloseTarget(Connection& connection, const std::string& target_id);

// Pauses every request of every target at both stages, browser-wide.
void EnableFetch(Connection& connection);
// Answers an auth challenge as cancelled: the response goes on as the server sent it (a 401
// shows its own page).
void CancelAuth(Connection& connection, const std::string& request_id);
// Answers to one paused request. A request the engine no longer knows (its page went away) is
// no failure. |headers| null: the request goes on with its own; an empty |url| or |method|
// keeps the request's.
void ContinueRequest(Connection& connection, std::string_view request_id,
                     const HeaderList* headers = nullptr, std::string_view url = {},
                     std::string_view method = {});
// The protocol's reasons for failing a request: the framework's cancel (and the error a
// cancelled request shows), and a failure the protocol has no name of its own for.
inline constexpr char kAbortedReason[] = "Aborted";
inline constexpr char kFailedReason[] = "Failed";
void FailRequest(Connection& connection, std::string_view request_id, std::string_view reason);
// Whether the engine still knows a request it paused, without acting on it: |answer| (reader
// thread) gets false only once the engine has ended the request (aborted, failed, finished).
// A request paused at its response stage at that moment has its body read ahead, no more.
void AskRequestKnown(Connection& connection, const std::string& request_id,
                     std::function<void(bool known)> answer);

// Session set-up.
void SetUserAgentOverride(const Session& session, const std::string& user_agent,
                          const nlohmann::json& metadata);
void EnablePage(const Session& session);
void EnableLifecycleEvents(const Session& session);
// Needed before a binding delivers anything in the session's target.
void EnableRuntime(const Session& session);
void RunIfWaitingForDebugger(const Session& session);
void AddBinding(const Session& session, const std::string& name, const std::string& world);
// |also_now| runs it in the documents already there too.
void AddScriptToEvaluateOnNewDocument(const Session& session, const std::string& source,
                                      const std::string& world, bool also_now);

// Runs |done| on the reader thread once the session's target has handled every command sent
// to it before this one. The engine takes some commands in its browser process (a navigation)
// ahead of those its renderer has still to take (domains, hooks), so set-up waits on this.
void AfterPendingCommands(const Session& session, std::function<void()> done);

// Runs |answered| on the reader thread once the session's renderer answers a trivial
// evaluation, whatever the answer: a renderer busy in a script answers only when it ends.
void PingRenderer(const Session& session, std::function<void()> answered);
// Ends the session's renderer at once, also while its script spins; the engine then reports
// the target crashed. No reply comes.
void CrashRenderer(const Session& session);

// Page operations. |frame_id| empty means the main frame.
void Navigate(const Session& session, const std::string& url, const std::string& frame_id = "");
void Reload(const Session& session);
void StopLoading(const Session& session);
void ResetNavigationHistory(const Session& session);
// Runs the page's beforeunload handlers, then closes it.
void ClosePage(const Session& session);
void BringToFront(const Session& session);

// No way out of the page. A file chooser the page opens is cancelled at once (the page sees a
// cancelled pick); the engine reports the crash of a target's renderer.
void CancelFileChoosers(const Session& session);
// Security-key requests go to the engine's virtual authenticators (none), with no dialog.
void InterceptWebAuthn(const Session& session);
void EnableInspector(const Session& session);
// Nothing the session's target asks for is loaded any more.
void BlockAllRequests(const Session& session);
// Every download of the session's browser context is refused before it starts (no dialog,
// nothing written). The page-level command reaches the engine's off-the-record context,
// which the browser-level one cannot name.
void DenyDownloads(const Session& session);
// Every permission of a browser context (empty: the default one) is denied without a prompt.
void DenyPermissions(Connection& connection, const std::string& browser_context_id);

}  // namespace cefrt::devtools::commands

#endif  // CEF_DEVTOOLS_COMMANDS_H_
