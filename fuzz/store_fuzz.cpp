// The preference store opened on a mutated database file: it opens (healed, moved aside or in
// memory), reads and writes without crashing, and a value written is read back.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "platform/prefs/Prefs.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  kgfuzz::quiet();
  namespace fs = std::filesystem;
  const fs::path dir = kgfuzz::scratch() / "store";
  std::error_code ec;
  fs::remove_all(dir, ec);
  fs::create_directories(dir, ec);
  const fs::path file = dir / "prefs.db";
  kgfuzz::writeFile(file, data, size);
  {
    kg::Prefs prefs(file.string());
    (void)prefs.getInt("bestScore", 0);
    (void)prefs.getFloat("musicVol", 0.55f);
    (void)prefs.getString("playerName0", "Player 1");
    prefs.setInt("startupCounter", 7);
    prefs.setString("playerName0", "Ana");
    if (prefs.getInt("startupCounter") != 7 || prefs.getString("playerName0") != "Ana") __builtin_trap();
  }
  return 0;
}
