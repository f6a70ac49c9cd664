// The game's own usage-event sink: no analytics service exists here, so each custom event is a
// JSON line in the data folder's "usage-events.jsonl" (capped in size: the oldest lines go
// first) and an entry of kind "analytics" in the state file's event log. Nothing leaves the
// machine.
#pragma once

#include <cstddef>
#include <string>

namespace kg {
class Scene;
}

namespace keglaro {

/// The file's size cap in bytes; once a line would pass it, the oldest lines are dropped so the
/// file keeps about half of it.
inline constexpr std::size_t kUsageEventsMaxBytes = 64 * 1024;
inline constexpr const char* kUsageEventsFile = "usage-events.jsonl";

/// The sink's file for a scene: beside the preference store. Empty when there is no store.
std::string usageEventsFile(const kg::Scene& scene);

/// Records the custom event `name` (no parameters). A failed write is logged once and loses
/// nothing else.
void recordUsageEvent(const kg::Scene& scene, const std::string& name);

/// The same into `file` with the cap given (for the tests of the cap).
void appendUsageEvent(const std::string& file, const std::string& name, std::size_t maxBytes);

}  // namespace keglaro
