// The engine log: debug lines and warnings go to standard error, never to the player.
#pragma once

#include <functional>
#include <string_view>

namespace kg {

enum class LogLevel { Debug, Info, Warning, Error };

void log(LogLevel level, std::string_view message);
inline void logInfo(std::string_view m) { log(LogLevel::Info, m); }
inline void logWarning(std::string_view m) { log(LogLevel::Warning, m); }
inline void logError(std::string_view m) { log(LogLevel::Error, m); }
inline void logDebug(std::string_view m) { log(LogLevel::Debug, m); }

/// Lines below this level are dropped (Info by default; tests raise it to keep output clean).
void setLogLevel(LogLevel level);
/// Also hands every line (at any level, before the level filter) to `sink`; an empty function
/// removes it. Main thread only: tests read what the game logged.
void setLogSink(std::function<void(LogLevel, std::string_view)> sink);

}  // namespace kg
