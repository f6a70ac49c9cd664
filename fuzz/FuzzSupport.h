// Helpers shared by the fuzz targets: quiet logs and a private scratch file per process.
#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/core/Log.h"

namespace kgfuzz {

/// The fuzzers call the code millions of times: warnings would drown the report.
inline void quiet() {
  static const bool once = [] {
    kg::setLogLevel(kg::LogLevel::Error);
    return true;
  }();
  (void)once;
}

/// A folder of this process's own for inputs that must be files (left behind: a crash must not
/// lose the input, and the next run of the same process id starts it afresh).
inline std::filesystem::path scratch() {
  static const std::filesystem::path dir = [] {
    // In memory where there is a memory file system: the store syncs every write.
    const std::filesystem::path base =
        std::filesystem::is_directory("/dev/shm") ? std::filesystem::path("/dev/shm") : std::filesystem::temp_directory_path();
    const auto d = base / ("keglaro-fuzz-" + std::to_string(::getpid()));
    std::filesystem::create_directories(d);
    return d;
  }();
  return dir;
}

/// Writes the input to `file` (replacing it).
inline void writeFile(const std::filesystem::path& file, const std::uint8_t* data, std::size_t size) {
  if (FILE* f = std::fopen(file.c_str(), "wb")) {
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
}

}  // namespace kgfuzz
