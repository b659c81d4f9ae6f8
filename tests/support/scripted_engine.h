// Plays the engine's side of the DevTools pipe for tests above the devtools layer: answers
// every command with an empty result, keeps what was sent, and sends events on cue.
#ifndef TESTS_SUPPORT_SCRIPTED_ENGINE_H_
#define TESTS_SUPPORT_SCRIPTED_ENGINE_H_

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/support/fake_peer.h"

namespace cefrt::testing {

struct SentCommand {
  std::string method;
  std::string session_id;
  nlohmann::json params;
};

class ScriptedEngine {
 public:
  // Takes the peer's ends of |ends|; the other two go to the Connection under test.
  explicit ScriptedEngine(const devtools::testing::PipeEnds& ends);
  ~ScriptedEngine();

  // An event of |session_id|'s target (the browser target when empty).
  void Event(const std::string& method, nlohmann::json params,
             const std::string& session_id = std::string());

  // Each later command of |method| is answered with what |answer| makes of it: an object with
  // an "error" member is sent as the error, anything else as the result. Call before the
  // commands come; every other command gets an empty result. A null answer is no answer: the
  // command stays pending for good.
  using Answerer = std::function<nlohmann::json(const SentCommand&)>;
  void AnswerWith(const std::string& method, Answerer answer);

  // The reply to the next command of |method|, and every reply after it, wait in order until
  // ReleaseReplies: a target slow to take what it was sent.
  void HoldReplies(const std::string& method);
  void ReleaseReplies();

  // Every command received so far.
  std::vector<SentCommand> Commands() const;
  // The commands of |method| (to |session_id| unless it is "*").
  std::vector<SentCommand> Commands(const std::string& method,
                                    const std::string& session_id = "*") const;
  // Waits until |count| commands of |method| arrived.
  bool WaitFor(const std::string& method, const std::string& session_id = "*", size_t count = 1,
               std::chrono::milliseconds timeout = std::chrono::seconds(5)) const;

 private:
  void Answer();

  devtools::testing::FakePeer peer_;
  mutable std::mutex mu_;
  mutable std::condition_variable cv_;
  std::vector<SentCommand> commands_;
  std::vector<std::pair<std::string, Answerer>> answerers_;
  std::mutex write_mu_;
  std::string hold_from_;             // guarded by write_mu_
  std::vector<nlohmann::json> held_;  // guarded by write_mu_; non-empty once holding
  bool stop_ = false;
  std::thread answerer_;
};

}  // namespace cefrt::testing

#endif  // TESTS_SUPPORT_SCRIPTED_ENGINE_H_
