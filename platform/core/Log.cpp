#include "platform/core/Log.h"

#include <cstdio>

namespace kg {

namespace {
LogLevel gLevel = LogLevel::Info;
}

void setLogLevel(LogLevel level) { gLevel = level; }

void log(LogLevel level, std::string_view message) {
  if (level < gLevel) return;
  static const char* const kNames[] = {"debug", "info", "warning", "error"};
  std::fprintf(stderr, "keglaro %s: %.*s\n", kNames[static_cast<int>(level)],
               static_cast<int>(message.size()), message.data());
}

}  // namespace kg
