/*
 * Runs InputMethodBus against a real libdbus connection and checks which names are on the bus,
 * that its process and socket go when the owning object does, and that an overlong socket path is
 * reported. The fixture gives each test a fresh directory to pass to Start. Client looks at the
 * bus from outside, and registered() must be true before Names or TakeName is called.
 */
#include "cef/engine/input_method_bus.h"

#include <dbus/dbus.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <set>
#include <string>

#include <gtest/gtest.h>

namespace cefrt {
namespace {

// A client of the bus, as the engine is one.
class Client {
 public:
  explicit Client(const std::string& address) {
    DBusError error;
    dbus_error_init(&error);
    connection_ = dbus_connection_open_private(address.c_str(), &error);
    if (connection_) {
      // Keeps libdbus from ending the test process when the bus goes away.
      dbus_connection_set_exit_on_disconnect(connection_, FALSE);
      // The bus takes no other call until this hello has given the connection its unique name.
      registered_ = dbus_bus_register(connection_, &error);
    }
    dbus_error_free(&error);
  }
  ~Client() {
    if (!connection_) return;
    // A private connection must be closed before its last reference is dropped.
    dbus_connection_close(connection_);
    dbus_connection_unref(connection_);
  }
  bool registered() const { return registered_; }

  // The bus's answer to a method of org.freedesktop.DBus that returns a list of names.
  std::set<std::string> Names(const char* method) {
    DBusMessage* call = dbus_message_new_method_call(
        "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", method);
    DBusError error;
    dbus_error_init(&error);
    // Waits at most 5000 ms. A timeout or an error reply gives null, so Names returns an empty
    // set, which matches neither set the test expects.
    DBusMessage* reply = dbus_connection_send_with_reply_and_block(connection_, call, 5000, &error);
    dbus_message_unref(call);
    std::set<std::string> names;
    if (reply) {
      char** list = nullptr;
      int count = 0;
      if (dbus_message_get_args(reply, &error, DBUS_TYPE_ARRAY, DBUS_TYPE_STRING, &list, &count,
                                DBUS_TYPE_INVALID)) {
        for (int i = 0; i < count; ++i) names.insert(list[i]);
        dbus_free_string_array(list);
      }
      dbus_message_unref(reply);
    }
    dbus_error_free(&error);
    return names;
  }

  // Returns the bus's reply code, or -1 when the call fails. Without the do-not-queue flag, a
  // client that cannot replace the owner is put in the name's queue.
  int TakeName(const char* name) {
    DBusError error;
    dbus_error_init(&error);
    const int reply =
        dbus_bus_request_name(connection_, name, DBUS_NAME_FLAG_REPLACE_EXISTING, &error);
    dbus_error_free(&error);
    return reply;
  }

 private:
  DBusConnection* connection_ = nullptr;
  bool registered_ = false;
};

class InputMethodBusTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char dir[] = "/tmp/input-method-bus-XXXXXX";
    ASSERT_TRUE(mkdtemp(dir));
    dir_ = dir;
  }
  void TearDown() override {
    unlink((dir_ + "/input-method-bus.conf").c_str());
    rmdir(dir_.c_str());
  }
  std::string dir_;
};

TEST_F(InputMethodBusTest, OnlyIbusNameIsOnTheBusAndNothingCanBeStartedThroughIt) {
  std::string error;
  auto bus = InputMethodBus::Start(dir_, &error);
  ASSERT_TRUE(bus) << error;
  EXPECT_EQ(bus->address().rfind("unix:path=" + dir_ + "/input-method-bus", 0), 0u)
      << bus->address();
  Client client(bus->address());
  ASSERT_TRUE(client.registered());
  std::set<std::string> well_known;
  for (const std::string& name : client.Names("ListNames")) {
    // Unique names such as ":1.0" are skipped, as each connection has one, this client included.
    if (name[0] != ':') well_known.insert(name);
  }
  EXPECT_EQ(well_known, (std::set<std::string>{"org.freedesktop.DBus", "org.freedesktop.IBus"}));
  EXPECT_EQ(client.Names("ListActivatableNames"), std::set<std::string>{"org.freedesktop.DBus"});
  // The engine cannot take the name from us.
  EXPECT_EQ(client.TakeName(InputMethodBus::kIbusName), DBUS_REQUEST_NAME_REPLY_IN_QUEUE);
}

TEST_F(InputMethodBusTest, TheBusEndsWithItsOwnerAndLeavesNoSocket) {
  std::string error;
  auto bus = InputMethodBus::Start(dir_, &error);
  ASSERT_TRUE(bus) << error;
  const pid_t pid = bus->pid();
  bus.reset();
  // Signal 0 would still succeed on a zombie.
  EXPECT_NE(kill(pid, 0), 0);  // reaped, not only ended
  struct stat st;
  EXPECT_NE(stat((dir_ + "/input-method-bus").c_str(), &st), 0);
}

TEST_F(InputMethodBusTest, APathTooLongForASocketIsSaid) {
  std::string error;
  // The fixture's 28 characters, a slash and 120 more make 149, beyond the 108 bytes Linux has for
  // a socket path.
  const std::string deep = dir_ + "/" + std::string(120, 'd');
  EXPECT_FALSE(InputMethodBus::Start(deep, &error));
  EXPECT_NE(error.find("too long"), std::string::npos) << error;
}

}  // namespace
}  // namespace cefrt
