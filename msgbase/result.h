// Refusals as values.
//
// A library call that can be refused for a reason its caller can handle (an
// area that is full, a text that is too long, a damaged record, a failed
// write) returns a Result: the value, or a Refusal with its status and the
// text the user is told. A screen can then keep the user's text and a run over
// many messages can set one message aside and go on; a command-line program
// ends on it through exitOnRefusal, with the same text and exit code as a
// fatal error. Damage to the area table itself still ends the program where it
// is found: nothing of the base can be trusted past it.
#pragma once

#include <optional>
#include <string>
#include <utility>

namespace msgbase {

struct Base;

enum class Status {
  ok,
  noSuchArea,       // the area is outside the base or has no description
  noSuchMessage,    // a negative number, or one at or beyond the count
  damaged,          // area files that cannot be opened, a record that cannot be decoded
  unreadableInput,  // the file that holds a body cannot be opened
  textTooLong,      // the body with the lines the writer adds exceeds what a message holds
  areaFull,         // the area holds the most messages it can number, or its text file the most bytes
  writeFailure,     // an area file could not be created or written
  unusableSetting,  // an argument or a setting of the base that the operation cannot use
  busy,             // another program holds the lock of what was to be changed
};

struct Refusal {
  Status status = Status::ok;
  std::string text;  // what the user is told, without bell or line end
};

// A value, or the refusal that stands in its place.
template <class T>
class [[nodiscard]] Result {
 public:
  Result(T value) : value_(std::move(value)) {}
  Result(Refusal refusal) : refusal_(std::move(refusal)) {}

  bool ok() const { return value_.has_value(); }
  explicit operator bool() const { return ok(); }
  Status status() const { return ok() ? Status::ok : refusal_.status; }
  const Refusal& refusal() const { return refusal_; }

  T& value() & { return *value_; }
  const T& value() const& { return *value_; }
  T&& value() && { return std::move(*value_); }
  T& operator*() & { return *value_; }
  const T& operator*() const& { return *value_; }
  T* operator->() { return &*value_; }
  const T* operator->() const { return &*value_; }

 private:
  std::optional<T> value_;
  Refusal refusal_;
};

// The value of a call that returns nothing else.
struct Done {};
using Outcome = Result<Done>;

inline Refusal refusal(Status status, std::string text) { return Refusal{status, std::move(text)}; }

// Ends the program on a refusal as fatalError does: exit code 1, the text
// logged and shown. A missing area is shown but not logged, like the other
// refusals of a number argument.
[[noreturn]] void exitOnRefusal(Base& base, const Refusal& refusal);

// The value, or the end of the program on its refusal.
template <class T>
T valueOrExit(Base& base, Result<T>&& result) {
  if (!result) exitOnRefusal(base, result.refusal());
  return std::move(result).value();
}

}  // namespace msgbase
