#include "platform/audio/AudioClip.h"

#include <SDL.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <optional>

#include "platform/resources/Resources.h"

namespace kg {

namespace {

struct Facts {
  int frequency = 0;
  int channels = 0;
  std::int64_t samples = 0;
};

// SDL's loader allocates what a chunk claims before it reads it, so a damaged length would ask
// for gigabytes. A chunk that claims more than the file holds is refused here, as SDL's strict
// reading would refuse it once read.
bool chunksFitTheFile(const std::string& file, std::string& why) {
  std::ifstream in(file, std::ios::binary | std::ios::ate);
  const auto end = static_cast<std::uint64_t>(std::max<std::streamoff>(in.tellg(), 0));
  std::uint64_t offset = 12;  // after "RIFF", its size and "WAVE"
  while (offset + 8 <= end) {
    unsigned char head[8];
    in.seekg(static_cast<std::streamoff>(offset));
    if (!in.read(reinterpret_cast<char*>(head), 8)) break;
    const std::uint64_t size = std::uint64_t(head[4]) | std::uint64_t(head[5]) << 8 | std::uint64_t(head[6]) << 16 |
                               std::uint64_t(head[7]) << 24;
    if (offset + 8 + size > end) {
      std::string name(reinterpret_cast<const char*>(head), 4);
      for (char& c : name) c = c >= ' ' && c <= '~' ? c : '?';
      why = "its '" + name + "' chunk claims " + std::to_string(size) +
            " bytes, more than the file holds";
      return false;
    }
    offset += 8 + size + (size & 1);
  }
  return true;
}

// A WAV file as SDL's own loader reads it (every format it decodes). A data chunk cut short
// is refused by chunksFitTheFile before SDL sees it, so SDL's truncation hint is left alone:
// hints are global to the process, and the sound decoder reads them on its own thread.
std::optional<Facts> wavFacts(const std::string& file, std::string& why) {
  if (!chunksFitTheFile(file, why)) return std::nullopt;
  SDL_AudioSpec format{};
  Uint8* buffer = nullptr;
  Uint32 bytes = 0;
  const bool loaded = SDL_LoadWAV(file.c_str(), &format, &buffer, &bytes) != nullptr;
  if (!loaded) {
    why = std::string("SDL cannot read it as WAV: ") + SDL_GetError();
    return std::nullopt;
  }
  SDL_FreeWAV(buffer);
  const int frameBytes = static_cast<int>(SDL_AUDIO_BITSIZE(format.format) / 8) * format.channels;
  if (format.freq <= 0 || format.channels == 0 || frameBytes <= 0) {
    why = "its format gives no sample rate or channels";
    return std::nullopt;
  }
  return Facts{format.freq, format.channels, static_cast<std::int64_t>(bytes) / frameBytes};
}

const char* vorbisError(int code) {
  switch (code) {
    case OV_EREAD: return "it cannot be read";
    case OV_ENOTVORBIS: return "it holds no Vorbis stream";
    case OV_EVERSION: return "its Vorbis version is not supported";
    case OV_EBADHEADER: return "its Vorbis headers are damaged";
    case OV_EFAULT: return "the Vorbis decoder failed";
    default: return "libvorbisfile refuses it";
  }
}

// An Ogg Vorbis file as libvorbisfile reads it: rate and channels from the stream's headers,
// the length from the last page (ov_pcm_total).
std::optional<Facts> oggFacts(const std::string& file, std::string& why) {
  OggVorbis_File vf;
  const int rc = ov_fopen(file.c_str(), &vf);
  if (rc != 0) {
    why = vorbisError(rc);
    return std::nullopt;
  }
  std::optional<Facts> facts;
  const vorbis_info* info = ov_info(&vf, -1);
  const ogg_int64_t total = ov_pcm_total(&vf, -1);
  if (!info || info->rate <= 0 || info->channels <= 0) {
    why = "its Vorbis headers give no sample rate or channels";
  } else if (total < 0) {
    why = vorbisError(static_cast<int>(total));
  } else {
    facts = Facts{static_cast<int>(info->rate), info->channels, static_cast<std::int64_t>(total)};
  }
  ov_clear(&vf);
  return facts;
}

}  // namespace

AudioClip::AudioClip(std::string path, double lengthSeconds, int frequency, int channels)
    : path_(std::move(path)),
      length_(lengthSeconds),
      frequency_(frequency),
      channels_(channels),
      samples_(static_cast<std::int64_t>(lengthSeconds * frequency + 0.5)) {}

AudioClip AudioClip::fromFile(std::string path, std::string file) {
  char magic[4] = {};
  {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw ResourceError("cannot read sound '" + path + "' (" + file + ")");
    in.read(magic, sizeof magic);
  }
  std::string why;
  std::optional<Facts> facts;
  if (std::memcmp(magic, "RIFF", 4) == 0) {
    facts = wavFacts(file, why);
  } else if (std::memcmp(magic, "OggS", 4) == 0) {
    facts = oggFacts(file, why);
  } else {
    why = "neither WAV nor Ogg Vorbis";
  }
  if (!facts) throw ResourceError("sound '" + path + "' (" + file + ") is not a clip: " + why);
  AudioClip clip;
  clip.path_ = std::move(path);
  clip.file_ = std::move(file);
  clip.frequency_ = facts->frequency;
  clip.channels_ = facts->channels;
  clip.samples_ = facts->samples;
  clip.length_ = static_cast<double>(facts->samples) / facts->frequency;
  return clip;
}

}  // namespace kg
