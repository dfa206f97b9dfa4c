// Events of forms and controls: handlers are added with += and run in the
// order added. Raising is done by the run time, which journals each event.
#pragma once

#include <functional>
#include <vector>

namespace platform::forms {

template <class... A>
class Event {
 public:
  void operator+=(std::function<void(A...)> handler) { handlers_.push_back(std::move(handler)); }
  void Clear() { handlers_.clear(); }
  bool empty() const { return handlers_.empty(); }
  // Runs every handler; a handler added meanwhile runs from the next raise.
  template <class... B>
  void Invoke(B&&... args) const {
    auto copy = handlers_;
    for (auto& h : copy) h(args...);
  }

 private:
  std::vector<std::function<void(A...)>> handlers_;
};

}  // namespace platform::forms
