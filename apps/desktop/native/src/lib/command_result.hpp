#pragma once
// A native command's single answer: a JSON value (null when there is none) or one
// error text, which the page receives as the rejection of its call. The value keeps
// its keys in the order they were written (an e-Devlet answer starts with "status").

#include <nlohmann/json.hpp>

#include <string>
#include <utility>

namespace tamrel {

class CommandResult {
 public:
  static CommandResult success(nlohmann::ordered_json value = nullptr) {
    CommandResult r;
    r.value_ = std::move(value);
    return r;
  }
  static CommandResult failure(std::string text) {
    CommandResult r;
    r.ok_ = false;
    r.error_ = std::move(text);
    return r;
  }

  [[nodiscard]] bool ok() const { return ok_; }
  [[nodiscard]] const nlohmann::ordered_json& value() const { return value_; }
  [[nodiscard]] const std::string& error() const { return error_; }

  bool operator==(const CommandResult& other) const {
    return ok_ == other.ok_ && value_ == other.value_ && error_ == other.error_;
  }

 private:
  CommandResult() = default;
  bool ok_ = true;
  nlohmann::ordered_json value_ = nullptr;
  std::string error_;
};

}  // namespace tamrel
