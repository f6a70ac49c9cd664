/*
 * Writes a usage event to two places: the scene's event log and a size-capped file of JSON lines
 * beside the preferences. Before an append that would pass the cap, the file is cut back to its
 * newest lines. Exceptions from file work are caught and turned into a single warning, so the
 * caller carries on.
 */
#include "services/UsageEvents.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <vector>

#include "platform/core/EventLog.h"
#include "platform/core/Log.h"
#include "platform/prefs/Prefs.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Services.h"

namespace keglaro {

namespace fs = std::filesystem;

std::string usageEventsFile(const kg::Scene& scene) {
  const kg::Prefs* prefs = scene.services().prefs;
  if (!prefs || prefs->path().empty()) return {};
  // Swaps the file name and keeps the folder: a store at "data/prefs.json" gives
  // "data/usage-events.jsonl".
  return (fs::path(prefs->path()).parent_path() / kUsageEventsFile).string();
}

namespace {

void warnOnce(const std::string& message) {
  // One flag covers the whole process, so a later failure with a different message is silent too.
  static bool warned = false;
  if (!warned) kg::logWarning(message);
  warned = true;
}

// Keeps the newest lines that fit in `keep` bytes.
void trim(const std::string& file, std::size_t keep) {
  std::ifstream in(file, std::ios::binary);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) lines.push_back(line);
  in.close();
  // Walks back from the newest line, counting one extra byte for each newline. With lines of 10,
  // 20 and 30 bytes and keep at 55, it takes 31, then 52, and stops because 63 is too many.
  std::size_t size = 0, first = lines.size();
  while (first > 0 && size + lines[first - 1].size() + 1 <= keep) size += lines[--first].size() + 1;
  const std::string temp = file + ".tmp";
  {
    // The inner block closes the stream before the rename puts the finished copy in place of the
    // old file.
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    for (std::size_t i = first; i < lines.size(); ++i) out << lines[i] << '\n';
    if (!out) throw std::runtime_error("cannot write " + temp);
  }
  fs::rename(temp, file);
}

}  // namespace

void appendUsageEvent(const std::string& file, const std::string& name, std::size_t maxBytes) {
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  const nlohmann::json entry = {{"event", name},
                                {"time", std::chrono::duration_cast<std::chrono::milliseconds>(now).count() / 1000.0}};
  // Invalid UTF-8 in the name is replaced rather than thrown on, which matters because this line
  // is outside the try block.
  const std::string line = entry.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  try {
    std::error_code ec;
    const auto size = fs::exists(file, ec) ? fs::file_size(file, ec) : 0;
    // The 1 is the newline. With a cap of 65536, a file of 65500 bytes and a line of 40 give
    // 65541, so the file is first trimmed to at most 32768.
    if (!ec && size + line.size() + 1 > maxBytes) trim(file, maxBytes / 2);
    std::ofstream out(file, std::ios::binary | std::ios::app);
    out << line << '\n';
    if (!out) throw std::runtime_error("cannot write " + file);
  } catch (const std::exception& e) {
    warnOnce(std::string("usage events not recorded: ") + e.what());
  }
}

void recordUsageEvent(const kg::Scene& scene, const std::string& name) {
  if (kg::EventLog* events = scene.services().events) events->add("analytics", name);
  const std::string file = usageEventsFile(scene);
  if (!file.empty()) appendUsageEvent(file, name, kUsageEventsMaxBytes);
}

}  // namespace keglaro
