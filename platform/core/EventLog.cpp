#include "platform/core/EventLog.h"

#include <algorithm>

namespace kg {

void EventLog::add(std::string_view kind, std::string_view text) {
  if (events_.size() >= capacity_) {
    // Drop the oldest half at once so adding stays cheap on average.
    const std::size_t drop = capacity_ / 2 + 1;
    events_.erase(events_.begin(), events_.begin() + static_cast<std::ptrdiff_t>(std::min(drop, events_.size())));
    dropped_ += drop;
  }
  events_.push_back({time_ ? *time_ : 0.0f, std::string(kind), std::string(text)});
}

std::vector<LoggedEvent> EventLog::ofKind(std::string_view kind) const {
  std::vector<LoggedEvent> out;
  for (const auto& e : events_)
    if (e.kind == kind) out.push_back(e);
  return out;
}

}  // namespace kg
