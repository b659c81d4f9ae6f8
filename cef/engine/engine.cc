#include "cef/engine/engine.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <future>
#include <memory>

#include "cef/common/complain.h"
#include "cef/engine/engine_environment.h"
#include "cef/engine/engine_preferences.h"

namespace cefrt {

namespace {

constexpr auto kCloseTimeout = std::chrono::milliseconds(1000);
constexpr auto kExitTimeout = std::chrono::milliseconds(3000);
constexpr auto kLogEndTimeout = std::chrono::milliseconds(500);

bool KeepEngineOutput() {
  const char* value = getenv("CEF_ENGINE_LOG");
  return value && *value && std::string(value) != "0";
}

// ibus's GTK module, asked for by GTK_IM_MODULE=ibus, types only while ibus's name is owned on
// the engine's session bus: a bus of our own where nothing else is. Without it keys stay
// plain letters, said once on stderr.
std::unique_ptr<InputMethodBus> StartInputMethodBus(const PrivateDirectory& dir,
                                                    std::map<std::string, std::string>* env) {
  if (!UsesIbusModule(environ)) return nullptr;
  const std::string fallback = "; GTK_IM_MODULE=xim with XMODIFIERS=@im=ibus types without it";
  std::string error;
  std::unique_ptr<InputMethodBus> bus = InputMethodBus::Start(dir.path(), &error);
  if (!bus) {
    Complain("GTK_IM_MODULE=ibus types no input method: " + error + fallback);
    return nullptr;
  }
  const std::map<std::string, std::string> daemon = IbusDaemonVariables(environ, LocalMachineId());
  const auto file = daemon.find("IBUS_ADDRESS_FILE");
  struct stat st;
  if (daemon.empty() || (file != daemon.end() && stat(file->second.c_str(), &st) != 0)) {
    Complain("GTK_IM_MODULE=ibus finds no ibus daemon" +
             (file != daemon.end() ? " (no " + file->second + ")" : std::string()) +
             ": start ibus-daemon before the shell");
  }
  (*env)["DBUS_SESSION_BUS_ADDRESS"] = bus->address();
  env->insert(daemon.begin(), daemon.end());
  return bus;
}

}  // namespace

std::unique_ptr<Engine> Engine::Spawn(const std::string& binary, EngineConfig config,
                                      const PassedSwitches& passed_on, std::string* error) {
  std::unique_ptr<PrivateDirectory> directory = PrivateDirectory::Create(error);
  if (!directory) return nullptr;
  std::unique_ptr<Engine> engine(new Engine(std::move(directory), binary));
  const PrivateDirectory& dir = *engine->directory_;

  config.profile_dir = dir.Sub("profile");
  if (!WriteEnginePreferences(config.profile_dir, error)) return nullptr;
  EngineProcess::Options options;
  options.binary = binary;
  options.args = MakeEngineArgs(config, passed_on, &engine->dropped_switches_);
  // The engine writes under HOME, the XDG directories and TMPDIR whatever its profile says:
  // keep all of it inside the private directory.
  options.environment = {{"HOME", dir.path()},
                         {"XDG_CONFIG_HOME", dir.Sub("config")},
                         {"XDG_CACHE_HOME", dir.Sub("cache")},
                         {"XDG_DATA_HOME", dir.Sub("data")},
                         {"XDG_RUNTIME_DIR", dir.Sub("run")},
                         {"TMPDIR", dir.path()}};
  engine->input_method_bus_ = StartInputMethodBus(dir, &options.environment);
  options.keep_output = KeepEngineOutput();
  options.directory = dir.path();
  options.directory_fd = dir.fd();

  int read_fd = -1, write_fd = -1;
  engine->process_ = EngineProcess::Spawn(options, &read_fd, &write_fd, error);
  if (!engine->process_) return nullptr;  // the directory goes with |engine|
  engine->connection_ = std::make_unique<devtools::Connection>(read_fd, write_fd);
  SetFatalHook(&engine->fatal_hook_);
  return engine;
}

Engine::~Engine() {
  ClearFatalHook(&fatal_hook_);
  Kill();
}

void Engine::OnFatal(void* engine) {
  static_cast<Engine*>(engine)->process_->FinishNow();
}

bool Engine::Start(std::chrono::milliseconds timeout, const std::function<void()>& send_more,
                   std::string* error) {
  started_ = connection_->Start();
  auto answered = std::make_shared<std::promise<bool>>();
  std::future<bool> version = answered->get_future();
  connection_->Send("Browser.getVersion", nlohmann::json::object(), {},
                    [answered](const devtools::Reply& reply) { answered->set_value(reply.ok); });
  if (send_more) send_more();
  if (version.wait_for(timeout) == std::future_status::ready && version.get()) return true;
  std::string how;
  if (process_->WaitForExit(std::chrono::milliseconds(500)) && process_->HasExited(&how)) {
    *error = "the engine " + binary_ + " failed to start (" + how + ")";
  } else {
    *error = "the engine " + binary_ + " did not answer within " +
             std::to_string(timeout.count() / 1000) + " s";
  }
  if (KeepEngineOutput()) return false;  // its output went to ours
  // Its helpers may hold the log open a little longer than the engine itself.
  const std::string tail = process_->OutputTail(kLogEndTimeout);
  *error += tail.empty() ? "; it said nothing" : "; its last output:\n" + tail;
  return false;
}

void Engine::Close() {
  if (started_ && !connection_->closed()) {
    connection_->SendAndWait("Browser.close", {}, {}, kCloseTimeout);
  }
  // The engine takes tens of milliseconds to shut down: most of the directory goes
  // meanwhile, and what it writes after is left to the passes below.
  EmptyDirectory();
  if (process_->WaitForExit(kExitTimeout)) {
    // Again while the guardian waits for the helpers to end.
    process_->RequestKill();
    EmptyDirectory();
  }
  Kill();
  connection_->Close();
}

void Engine::EmptyDirectory() {
  MutexLock lock(kill_mu_);
  directory_->Empty();
}

void Engine::Kill() {
  MutexLock lock(kill_mu_);
  if (process_) process_->Kill();
  // Only once nothing of the engine runs any more, or a helper could write into it again.
  directory_->Remove();
}

}  // namespace cefrt
