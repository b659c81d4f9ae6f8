// Facts about JSON text that the fuzz targets' properties depend on.
#ifndef TESTS_FUZZ_JSON_CHECKS_H_
#define TESTS_FUZZ_JSON_CHECKS_H_

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace fuzz {

// Whether an object in |text| (valid JSON) names one key twice: then which value counts is a
// reader's choice, and properties comparing readers do not hold.
inline bool HasRepeatedKey(std::string_view text) {
  class Sax : public nlohmann::json_sax<nlohmann::json> {
   public:
    bool found = false;
    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t&) override { return true; }
    bool string(string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    bool start_object(std::size_t) override {
      keys_.emplace_back();
      return true;
    }
    bool key(string_t& name) override {
      found = found || !keys_.back().insert(name).second;
      return true;
    }
    bool end_object() override {
      keys_.pop_back();
      return true;
    }
    bool start_array(std::size_t) override { return true; }
    bool end_array() override { return true; }
    bool parse_error(std::size_t, const std::string&,
                     const nlohmann::detail::exception&) override {
      return false;
    }

   private:
    std::vector<std::set<std::string>> keys_;
  } sax;
  nlohmann::json::sax_parse(text.begin(), text.end(), &sax);
  return sax.found;
}

}  // namespace fuzz

#endif  // TESTS_FUZZ_JSON_CHECKS_H_
