// A D-Bus bus of the runtime's own for the engine, on which the only name besides the bus's is
// ibus's, owned by the runtime. ibus's GTK module hands keys to its daemon only while that name
// has an owner on the session bus; given this bus as its session bus, the engine types through
// ibus and finds no desktop service: the bus starts nothing and nothing else is on it.
#ifndef CEF_ENGINE_INPUT_METHOD_BUS_H_
#define CEF_ENGINE_INPUT_METHOD_BUS_H_

#include <sys/types.h>

#include <memory>
#include <string>

struct DBusConnection;

namespace cefrt {

class InputMethodBus {
 public:
  // The name ibus's GTK module watches.
  static constexpr char kIbusName[] = "org.freedesktop.IBus";

  // Starts dbus-daemon with its configuration and socket in |directory| (private, ours alone)
  // and takes the name. Null with *error set when it cannot.
  static std::unique_ptr<InputMethodBus> Start(const std::string& directory, std::string* error);
  // Lets the name go and ends the bus.
  ~InputMethodBus();
  InputMethodBus(const InputMethodBus&) = delete;
  InputMethodBus& operator=(const InputMethodBus&) = delete;

  // For DBUS_SESSION_BUS_ADDRESS.
  const std::string& address() const { return address_; }
  pid_t pid() const { return pid_; }

 private:
  InputMethodBus(pid_t pid, std::string socket_path);
  bool Connect(std::string* error);

  const pid_t pid_;
  const std::string socket_path_;
  std::string address_;
  DBusConnection* connection_ = nullptr;
};

}  // namespace cefrt

#endif  // CEF_ENGINE_INPUT_METHOD_BUS_H_
