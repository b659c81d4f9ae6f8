#include "cef/engine/engine_log.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <vector>

#include "cef/common/complain.h"

namespace cefrt {

namespace {

constexpr size_t kLineBytes = 300;
constexpr char kIndent[] = "  engine: ";

}  // namespace

EngineLog::EngineLog(int read_fd, size_t kept_bytes) : fd_(read_fd), kept_bytes_(kept_bytes) {
  if (pipe2(stop_, O_CLOEXEC) != 0) stop_[0] = stop_[1] = -1;
  reader_ = std::thread([this] { Read(); });
}

EngineLog::~EngineLog() {
  if (stop_[1] >= 0) (void)!write(stop_[1], "x", 1);
  reader_.join();
  for (int fd : {fd_, stop_[0], stop_[1]}) {
    if (fd >= 0) close(fd);
  }
}

void EngineLog::Read() {
  char buffer[4096];
  for (;;) {
    struct pollfd ready[2] = {{fd_, POLLIN, 0}, {stop_[0], POLLIN, 0}};
    if (poll(ready, stop_[0] >= 0 ? 2 : 1, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (ready[1].revents) break;
    const ssize_t n = read(fd_, buffer, sizeof(buffer));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    Keep(buffer, static_cast<size_t>(n));
  }
  MutexLock lock(mu_);
  ended_ = true;
  ended_cv_.NotifyAll();
}

void EngineLog::Keep(const char* data, size_t size) {
  MutexLock lock(mu_);
  kept_.append(data, size);
  if (kept_.size() > 2 * kept_bytes_) kept_.erase(0, kept_.size() - kept_bytes_);
}

bool EngineLog::WaitForEnd(std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  MutexLock lock(mu_);
  while (!ended_) {
    if (!ended_cv_.WaitUntil(mu_, deadline)) return ended_;
  }
  return true;
}

std::string EngineLog::Tail(size_t max_lines) const {
  std::string kept;
  {
    MutexLock lock(mu_);
    kept = kept_.size() > kept_bytes_ ? kept_.substr(kept_.size() - kept_bytes_) : kept_;
  }
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < kept.size()) {
    size_t end = kept.find('\n', start);
    if (end == std::string::npos) end = kept.size();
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
