/*
 * Passes each message to the optional sink, then prints it to standard error if its level is high
 * enough.
 */
#include "platform/core/Log.h"

#include <cstdio>

namespace kg {

namespace {
LogLevel gLevel = LogLevel::Info;
// Built on first use, so static initializers in other files can log.
std::function<void(LogLevel, std::string_view)>& sinkSlot() {
  static std::function<void(LogLevel, std::string_view)> sink;
  return sink;
}
}  // namespace

void setLogLevel(LogLevel level) { gLevel = level; }
void setLogSink(std::function<void(LogLevel, std::string_view)> sink) { sinkSlot() = std::move(sink); }

void log(LogLevel level, std::string_view message) {
  if (sinkSlot()) sinkSlot()(level, message);
  if (level < gLevel) return;
  static const char* const kNames[] = {"debug", "info", "warning", "error"};
  // A string_view may lack a terminating null, so its size bounds the read.
  std::fprintf(stderr, "keglaro %s: %.*s\n", kNames[static_cast<int>(level)],
               static_cast<int>(message.size()), message.data());
}

}  // namespace kg
