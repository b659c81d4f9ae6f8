#include "tests/support/scripted_engine.h"

namespace cefrt::testing {

// The thread starts inside the initialiser list, so `answerer_` has to stay the last member
// declared: the locks, the lists and `stop_` must exist before `Answer` touches them.
ScriptedEngine::ScriptedEngine(const devtools::testing::PipeEnds& ends)
    : peer_(ends.peer_read, ends.peer_write), answerer_([this] { Answer(); }) {}

ScriptedEngine::~ScriptedEngine() {
  {
    std::lock_guard<std::mutex> lock(mu_);
    stop_ = true;
  }
  // Joined before the pipe is closed, because the thread may still be reading from or writing to
  // `peer_`.
  answerer_.join();
  peer_.CloseAll();
}

void ScriptedEngine::Answer() {
  for (;;) {
    {
      std::lock_guard<std::mutex> lock(mu_);
      if (stop_) return;
    }
    std::optional<nlohmann::json> message = peer_.ReadJson(std::chrono::milliseconds(20));
    if (!message || !message->is_object()) continue;
    SentCommand command{message->value("method", ""), message->value("sessionId", ""),
                        message->value("params", nlohmann::json::object())};
    nlohmann::json answer = nlohmann::json::object();
    {
      std::lock_guard<std::mutex> lock(mu_);
      for (const auto& [method, answerer] : answerers_) {
        if (method == command.method) answer = answerer(command);
      }
    }
    if (answer.is_null()) {
      // Left unanswered, as an evaluation waiting for a promise that never settles.
      std::lock_guard<std::mutex> lock(mu_);
      commands_.push_back(std::move(command));
      cv_.notify_all();
      continue;
    }
    {
      std::lock_guard<std::mutex> lock(write_mu_);
      nlohmann::json reply = {{"id", message->value("id", 0)}};
      if (answer.is_object() && answer.contains("error")) {
        reply["error"] = answer["error"];
      } else {
        reply["result"] = answer;
      }
      if (!command.session_id.empty()) reply["sessionId"] = command.session_id;
      if (!held_.empty() || (!hold_from_.empty() && command.method == hold_from_)) {
        held_.push_back(std::move(reply));
      } else {
        peer_.Write(reply);
      }
    }
    std::lock_guard<std::mutex> lock(mu_);
    commands_.push_back(std::move(command));
    cv_.notify_all();
  }
}

void ScriptedEngine::AnswerWith(const std::string& method, Answerer answer) {
  std::lock_guard<std::mutex> lock(mu_);
  answerers_.emplace_back(method, std::move(answer));
}

void ScriptedEngine::HoldReplies(const std::string& method) {
  std::lock_guard<std::mutex> lock(write_mu_);
  hold_from_ = method;
}

void ScriptedEngine::ReleaseReplies() {
  std::lock_guard<std::mutex> lock(write_mu_);
  hold_from_.clear();
  for (const nlohmann::json& reply : held_) peer_.Write(reply);
  held_.clear();
}

void ScriptedEngine::Event(const std::string& method, nlohmann::json params,
                           const std::string& session_id) {
  nlohmann::json message = {{"method", method}, {"params", std::move(params)}};
  if (!session_id.empty()) message["sessionId"] = session_id;
  // Events are not queued with held replies; they go out at once.
  std::lock_guard<std::mutex> lock(write_mu_);
  peer_.Write(message);
}

std::vector<SentCommand> ScriptedEngine::Commands() const {
  std::lock_guard<std::mutex> lock(mu_);
  return commands_;
}

std::vector<SentCommand> ScriptedEngine::Commands(const std::string& method,
                                                  const std::string& session_id) const {
  std::vector<SentCommand> matching;
  for (const SentCommand& command : Commands()) {
    if (command.method == method && (session_id == "*" || command.session_id == session_id)) {
      matching.push_back(command);
    }
  }
  return matching;
}

bool ScriptedEngine::WaitFor(const std::string& method, const std::string& session_id, size_t count,
                             std::chrono::milliseconds timeout) const {
  // Counted as they come, not copied at each wake: a test may send thousands.
  size_t seen = 0;
  size_t checked = 0;
  std::unique_lock<std::mutex> lock(mu_);
  return cv_.wait_for(lock, timeout, [&] {
    for (; checked < commands_.size(); ++checked) {
      const SentCommand& command = commands_[checked];
      if (command.method == method && (session_id == "*" || command.session_id == session_id)) {
        ++seen;
      }
    }
    return seen >= count;
  });
}

}  // namespace cefrt::testing
