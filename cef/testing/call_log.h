#ifndef CEF_TESTING_CALL_LOG_H_
#define CEF_TESTING_CALL_LOG_H_

#include <algorithm>
#include <string>
#include <vector>

namespace cef_testing {

// The names of the calls made on one or more fakes, in the order they were made, so a test
// can compare them with a table.
class CallLog {
 public:
  void Add(const std::string& call) { calls_.push_back(call); }
  const std::vector<std::string>& calls() const { return calls_; }
  int Count(const std::string& call) const {
    return static_cast<int>(std::count(calls_.begin(), calls_.end(), call));
  }
  void Clear() { calls_.clear(); }

 private:
  std::vector<std::string> calls_;
};

}  // namespace cef_testing

#endif  // CEF_TESTING_CALL_LOG_H_
