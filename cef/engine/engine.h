// The running engine: its private directory, its process and the connection on its pipe.
// Nothing of it outlives the shell: a normal close, Kill, the FATAL path and the guardian
// (for every other way the shell can die) each end the engine and remove the directory.
#ifndef CEF_ENGINE_ENGINE_H_
#define CEF_ENGINE_ENGINE_H_

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "cef/common/logging_settings.h"
#include "cef/common/thread_annotations.h"
#include "cef/devtools/connection.h"
#include "cef/engine/engine_process.h"
#include "cef/engine/engine_switches.h"
#include "cef/engine/input_method_bus.h"
#include "cef/engine/private_directory.h"

namespace cefrt {

class Engine {
 public:
  // Makes the private directory and spawns the engine on |config.app_url| with the pipe
  // connected but not yet read: register the connection's handlers, then call Start. From
  // here until destruction a FATAL log message ends the engine before the process aborts.
  static std::unique_ptr<Engine> Spawn(const std::string& binary, EngineConfig config,
                                       const PassedSwitches& passed_on, std::string* error);
  ~Engine();  // Kill
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  devtools::Connection& connection() { return *connection_; }
  pid_t pid() const { return process_->pid(); }
  const std::string& directory() const { return directory_->path(); }
  // Switches of the process kept from the engine, as "--name", for the caller to name.
  const std::vector<std::string>& dropped_switches() const { return dropped_switches_; }

  // Starts reading the pipe, sends a first command, runs |send_more| (whose commands follow
  // it on the pipe before any reply: the engine reads them all as soon as it serves the pipe)
  // and waits until the engine answers the first. On failure *error says how the engine
  // ended or that it did not answer. Main thread.
  bool Start(std::chrono::milliseconds timeout, const std::function<void()>& send_more,
             std::string* error);

  // True once the engine has exited; |how| says how.
  bool HasExited(std::string* how = nullptr) { return process_->HasExited(how); }

  // Asks the engine to close, waits for it (bounded), then kills what is left, stops the
  // connection and removes the directory. Main thread.
  void Close();
  // Kills the engine and its helpers and removes the directory; any thread, also while Close
  // runs (the signal thread uses it).
  void Kill();

 private:
  Engine(std::unique_ptr<PrivateDirectory> directory, std::string binary)
      : directory_(std::move(directory)), binary_(std::move(binary)) {}

  // The FATAL path, on the failing thread: the guardian ends the engine and removes the
  // directory while we wait. No lock: the failure may have struck inside Kill.
  static void OnFatal(void* engine);
  // Removes what is in the directory while the engine may still run; Kill removes the rest.
  void EmptyDirectory();

  std::unique_ptr<PrivateDirectory> directory_;
  std::unique_ptr<InputMethodBus> input_method_bus_;  // outlives the engine's process
  const std::string binary_;
  std::unique_ptr<EngineProcess> process_;
  std::unique_ptr<devtools::Connection> connection_;
  std::vector<std::string> dropped_switches_;
  bool started_ = false;  // the pipe is read: a close can be asked for on it
  FatalHook fatal_hook_{&Engine::OnFatal, this};
  Mutex kill_mu_;  // Kill and Close's final steps
};

}  // namespace cefrt

#endif  // CEF_ENGINE_ENGINE_H_
