/*
 * Lets good values through at once and, for refused ones, consults a mutex-guarded set so that
 * only the first thread to add a key logs it.
 */
#include "platform/core/Refusal.h"

#include <cassert>
#include <mutex>
#include <set>
#include <string>

#include "platform/core/Log.h"

namespace kg {

bool acceptOrRefuse(bool ok, std::string_view who, std::string_view what, float value) {
  if (ok) return true;
  assert(!"a setter was given a value it cannot take");
  static std::mutex mutex;
  static std::set<std::string> warned;
  // The value is not part of the key, so a changing bad value still warns once.
  std::string key = std::string(who) + "\n" + std::string(what);
  bool first = false;
  {
    const std::lock_guard<std::mutex> lock(mutex);
    first = warned.insert(std::move(key)).second;
  }
  if (first) logWarning(std::string(who) + ": " + std::string(what) + " " + std::to_string(value) + " refused");
  return false;
}

}  // namespace kg
