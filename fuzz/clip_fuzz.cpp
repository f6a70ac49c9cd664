// Sound clip facts from WAV and Ogg Vorbis files: a clip with sensible facts, or a
// ResourceError naming the clip.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "platform/audio/AudioClip.h"
#include "platform/resources/Resources.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  kgfuzz::quiet();
  const std::string file = (kgfuzz::scratch() / "clip").string();
  kgfuzz::writeFile(file, data, size);
  try {
    const kg::AudioClip clip = kg::AudioClip::fromFile("Sounds/fuzz", file);
    if (clip.frequency() <= 0 || clip.channels() <= 0 || clip.samples() < 0 || !(clip.length() >= 0)) __builtin_trap();
  } catch (const kg::ResourceError&) {
  }
  return 0;
}
