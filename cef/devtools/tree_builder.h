// A SAX handler that builds the tree of what it is told, for nlohmann::json or ordered_json.
#ifndef CEF_DEVTOOLS_TREE_BUILDER_H_
#define CEF_DEVTOOLS_TREE_BUILDER_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace cefrt::devtools {

// What was built before the reading stopped (a cut message) stays: the containers open then hold
// what they had. A key repeated in one map keeps its last value.
template <typename Json>
class TreeBuilder {
 public:
  Json Take() { return std::move(root_); }

  bool null() { return Add(nullptr); }
  bool boolean(bool value) { return Add(value); }
  bool number_integer(int64_t value) { return Add(value); }
  bool number_unsigned(uint64_t value) { return Add(value); }
  bool number_float(double value, const std::string&) { return Add(value); }
  bool string(std::string& value) { return Add(std::move(value)); }
  bool start_object(size_t) { return Open(Json::object()); }
  bool start_array(size_t) { return Open(Json::array()); }
  bool key(std::string& name) {
    key_ = std::move(name);
    return true;
  }
  bool end_object() { return Close(); }
  bool end_array() { return Close(); }

 private:
  bool Add(Json value) { return Place(std::move(value)) != nullptr; }

  Json* Place(Json value) {
    if (open_.empty()) {
      root_ = std::move(value);
      return &root_;
    }
    Json& parent = *open_.back();
    if (parent.is_array()) {
      parent.push_back(std::move(value));
      return &parent.back();
    }
    Json& slot = parent[key_];
    slot = std::move(value);
    return &slot;
  }
  bool Open(Json container) {
    open_.push_back(Place(std::move(container)));
    return true;
  }
  bool Close() {
    open_.pop_back();
    return true;
  }

  Json root_;
  // Containers not yet closed, innermost last. A child's address is stable while it is open:
  // nothing is added to its parent meanwhile.
  std::vector<Json*> open_;
  std::string key_;
};

}  // namespace cefrt::devtools

#endif  // CEF_DEVTOOLS_TREE_BUILDER_H_
