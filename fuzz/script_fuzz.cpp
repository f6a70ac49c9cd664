// The script reader: any text is either a list of events or one ScriptError naming a line.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "platform/app/ScriptRunner.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  kgfuzz::quiet();
  try {
    const auto events = kg::parseScript(std::string(reinterpret_cast<const char*>(data), size));
    for (const auto& e : events)
      if (e.line <= 0 || !(e.time >= 0)) __builtin_trap();  // parsed events are well formed
  } catch (const kg::ScriptError&) {
  }
  return 0;
}
