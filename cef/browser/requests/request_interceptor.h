// Every request of every browser, paused by the engine at both stages, through the client's
// request and resource-request handlers on the IO thread.
#ifndef CEF_BROWSER_REQUESTS_REQUEST_INTERCEPTOR_H_
#define CEF_BROWSER_REQUESTS_REQUEST_INTERCEPTOR_H_

#include <memory>
#include <string>
#include <unordered_map>

#include "cef/browser/targets/session_table.h"
#include "cef/browser/threads/task_loop.h"
#include "cef/common/complain.h"
#include "cef/common/request_impl.h"
#include "cef/devtools/connection.h"
#include "cef/devtools/fetch_pause.h"
#include "include/cef_resource_request_handler.h"

namespace cefrt {

class BrowserImpl;

// The pause goes from the pipe's reader thread straight to the IO thread, unparsed, in the
// engine's order; the UI thread is never on the way. The IO thread never waits: a handler that
// answers RV_CONTINUE_ASYNC holds only its own request, until its callback runs. The IO loop
// must stop before the interceptor goes.
class RequestInterceptor : public std::enable_shared_from_this<RequestInterceptor> {
 public:
  RequestInterceptor(devtools::Connection& connection, SessionTable& sessions, TaskLoop& ui,
                     TaskLoop& io);
  RequestInterceptor(const RequestInterceptor&) = delete;
  RequestInterceptor& operator=(const RequestInterceptor&) = delete;

  // Takes the pauses from the connection; before it starts.
  void Register();
  // Asks the engine to pause every request; after the connection started.
  void Start();

  // IO thread: one pause, as the engine wrote it.
  void OnPause(const std::string& message);
  // IO thread: the callback of an RV_CONTINUE_ASYNC answer ran.
  void Resume(const std::string& request_id, bool allow);

  // Requests between their two stages; IO thread (for tests).
  size_t tracked() const { return tracked_.size(); }
  // The table's size that starts the first sweep.
  static constexpr size_t kFirstSweep = 256;

 private:
  // A request as the engine reported it, to tell what a handler changed.
  struct Before {
    uint32_t changes = 0;
    devtools::HeaderList headers;
    std::string url;
    std::string method;
  };
  // What a request was paused with at its request stage, kept for its response.
  struct Tracked {
    CefRefPtr<CefResourceRequestHandler> handler;
    CefRefPtr<CefBrowser> browser;
    CefRefPtr<CefFrame> frame;
    CefRefPtr<RequestImpl> request;
    // Until an asynchronous answer: what the request was before the handler saw it.
    bool waiting = false;
    // A sweep asked the engine about it and the answer is not in yet.
    bool asked = false;
    Before before;
  };
  struct Origin {
    CefRefPtr<CefClient> client;
    CefRefPtr<BrowserImpl> owner;   // the browser the request belongs to, if any
    CefRefPtr<CefBrowser> browser;  // as the handler sees it: null for workers' own requests
    CefRefPtr<CefFrame> frame;
  };

  Origin OriginOf(const std::string& frame_id) const;
  void OnRequestStage(devtools::FetchPause& pause);
  // The client's resource handler for the request, with the request as the handler sees it
  // in |request|; null when there is none, the request then answered.
  CefRefPtr<CefResourceRequestHandler> ResourceHandlerFor(const Origin& origin,
                                                          const devtools::FetchPause& pause,
                                                          CefRefPtr<RequestImpl>* request);
  // Moves what the request was paused with into |before|, to tell later what the handler
  // changed.
  static void KeepOriginal(devtools::FetchPause& pause, Before* before);
  void OnResponseStage(devtools::FetchPause& pause);
  void OnLoadError(const devtools::FetchPause& pause);
  void OnRefusedRedirect(const devtools::FetchPause& pause);
  // A frame's document that cannot load: its browser's client hears of it on the UI thread,
  // and the answer goes from there, ahead of any load the client asked for meanwhile. The
  // engine is told |engine_reason| unless the client loaded a page of its own.
  void FailDocument(const Origin& origin, const devtools::FetchPause& pause,
                    const std::string& error_name, const std::string& engine_reason);
  // Answers the request stage once the handler has decided.
  void Finish(const std::string& request_id, RequestImpl& request, const Before& before);
  void Track(const std::string& request_id, Tracked tracked);
  std::unique_ptr<Tracked> Untrack(const std::string& request_id);
  // Asks the engine about every request between its stages and forgets those it has ended.
  void Sweep();
  void OnSweepAnswer(const std::string& request_id, bool known);

  devtools::Connection& connection_;
  SessionTable& sessions_;
  TaskLoop& ui_;
  TaskLoop& io_;

  // IO thread only. The engine says nothing of a request it ends between the two stages (a
  // fetch aborted, a frame gone): the table is swept once it holds |sweep_at_| requests.
  std::unordered_map<std::string, std::unique_ptr<Tracked>> tracked_;
  size_t sweep_at_;
  ComplainOnce no_restart_;
};

}  // namespace cefrt

#endif  // CEF_BROWSER_REQUESTS_REQUEST_INTERCEPTOR_H_
