/*
 * Keeps the tail of what arrives on a pipe. A detached thread runs Read, which polls the pipe and
 * hands each chunk to Keep; WaitForEnd and Tail look at the same Shared state from other threads,
 * under its mutex. The reader stops at end of file, on an error or on the destructor's stop byte,
 * and marks the state ended in each case.
 */
#include "cef/engine/engine_log.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <thread>
#include <vector>

#include "cef/common/complain.h"

namespace cefrt {

namespace {

constexpr size_t kLineBytes = 300;
constexpr char kIndent[] = "  engine: ";

}  // namespace

EngineLog::EngineLog(int read_fd, size_t kept_bytes) : shared_(std::make_shared<Shared>()) {
  shared_->fd = read_fd;
  shared_->kept_bytes = kept_bytes;
  // If no stop pipe can be made, both ends stay -1 and only end of file or an error ends the
  // reader. The thread starts last because it uses the descriptors without the lock.
  if (pipe2(shared_->stop, O_CLOEXEC) != 0) shared_->stop[0] = shared_->stop[1] = -1;
  std::thread([shared = shared_] { Read(shared); }).detach();
}

EngineLog::~EngineLog() {
  if (shared_->stop[1] >= 0) (void)!write(shared_->stop[1], "x", 1);
  // The reader stops at once on the stop byte; the fds close with the last holder.
  WaitForEnd(std::chrono::seconds(2));
}

EngineLog::Shared::~Shared() {
  for (int each : {fd, stop[0], stop[1]}) {
    if (each >= 0) close(each);
  }
}

void EngineLog::Read(const std::shared_ptr<Shared>& shared) {
  char buffer[4096];
  for (;;) {
    struct pollfd ready[2] = {{shared->fd, POLLIN, 0}, {shared->stop[0], POLLIN, 0}};
    if (poll(ready, shared->stop[0] >= 0 ? 2 : 1, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    // Checked before the output, so a stop wins even while the pipe still has data.
    if (ready[1].revents) break;
    const ssize_t n = read(shared->fd, buffer, sizeof(buffer));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    Keep(*shared, buffer, static_cast<size_t>(n));
  }
  MutexLock lock(shared->mu);
  shared->ended = true;
  shared->ended_cv.NotifyAll();
}

void EngineLog::Keep(Shared& shared, const char* data, size_t size) {
  MutexLock lock(shared.mu);
  shared.kept.append(data, size);
  // Trimming only past twice the limit spares moving the text on every read: with 8192 kept, 16385
  // bytes are cut to the last 8192.
  if (shared.kept.size() > 2 * shared.kept_bytes) {
    shared.kept.erase(0, shared.kept.size() - shared.kept_bytes);
  }
}

bool EngineLog::WaitForEnd(std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  Shared& shared = *shared_;
  MutexLock lock(shared.mu);
  while (!shared.ended) {
    if (!shared.ended_cv.WaitUntil(shared.mu, deadline)) return shared.ended;
  }
  return true;
}

std::string EngineLog::Tail(size_t max_lines) const {
  std::string kept;
  {
    Shared& shared = *shared_;
    MutexLock lock(shared.mu);
    const size_t size = shared.kept.size();
    kept = size > shared.kept_bytes ? shared.kept.substr(size - shared.kept_bytes) : shared.kept;
  }
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < kept.size()) {
    size_t end = kept.find('\n', start);
    if (end == std::string::npos) end = kept.size();
    // Empty lines are dropped before |max_lines| is applied: "a\n\nb" counts as two lines.
    if (end > start) lines.push_back(kept.substr(start, end - start));
    start = end + 1;
  }
  if (lines.size() > max_lines) lines.erase(lines.begin(), lines.end() - max_lines);
  std::string tail;
  for (const std::string& line : lines) {
    tail += (tail.empty() ? "" : "\n") + std::string(kIndent) + PrintableExcerpt(line, kLineBytes);
  }
  return tail;
}

}  // namespace cefrt
