#include "platform/audio/AudioClip.h"

#include <array>
#include <cstring>
#include <fstream>
#include <limits>
#include <optional>
#include <vector>

#include "platform/resources/Resources.h"

namespace kg {

namespace {

std::uint32_t le32(const unsigned char* p) {
  return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}
std::uint16_t le16(const unsigned char* p) { return std::uint16_t(p[0] | p[1] << 8); }
std::uint64_t le64(const unsigned char* p) { return std::uint64_t(le32(p)) | std::uint64_t(le32(p + 4)) << 32; }

struct Facts {
  int frequency = 0;
  int channels = 0;
  std::int64_t samples = 0;
};

bool readAt(std::ifstream& in, std::uint64_t offset, unsigned char* out, std::size_t n) {
  in.clear();
  in.seekg(static_cast<std::streamoff>(offset));
  in.read(reinterpret_cast<char*>(out), static_cast<std::streamsize>(n));
  return in.gcount() == static_cast<std::streamsize>(n);
}

// RIFF/WAVE: the "fmt " chunk gives rate, channels and the size of one frame; the "data"
// chunk's size gives the number of frames.
std::optional<Facts> wavFacts(std::ifstream& in, std::uint64_t fileSize, std::string& why) {
  unsigned char head[12];
  if (!readAt(in, 0, head, 12) || std::memcmp(head, "RIFF", 4) != 0 || std::memcmp(head + 8, "WAVE", 4) != 0) {
    return std::nullopt;
  }
  Facts facts;
  std::uint32_t blockAlign = 0;
  std::uint64_t offset = 12;
  while (offset + 8 <= fileSize) {
    unsigned char chunk[8];
    if (!readAt(in, offset, chunk, 8)) break;
    const std::uint64_t size = le32(chunk + 4);
    const std::uint64_t body = offset + 8;
    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      unsigned char fmt[16];
      if (size < 16 || !readAt(in, body, fmt, 16)) {
        why = "its format chunk is cut short";
        return std::nullopt;
      }
      const std::uint16_t format = le16(fmt);
      if (format != 1 && format != 3 && format != 0xFFFE) {
        why = "its samples are compressed (format " + std::to_string(format) + ")";
        return std::nullopt;
      }
      facts.channels = le16(fmt + 2);
      facts.frequency = static_cast<int>(le32(fmt + 4));
      blockAlign = le16(fmt + 12);
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      if (blockAlign == 0 || facts.frequency <= 0 || facts.channels <= 0) {
        why = "it has no usable format chunk before its data";
        return std::nullopt;
      }
      // A streamed file may leave the size unset; the file's end bounds it.
      const std::uint64_t bytes = std::min<std::uint64_t>(size, fileSize - body);
      facts.samples = static_cast<std::int64_t>(bytes / blockAlign);
      return facts;
    }
    offset = body + size + (size & 1);  // chunks are padded to an even size
  }
  why = "it has no data chunk";
  return std::nullopt;
}

// Ogg Vorbis: the identification header on the first page gives rate and channels; the
// granule position of the stream's last page is the number of sample frames.
std::optional<Facts> oggFacts(std::ifstream& in, std::uint64_t fileSize, std::string& why) {
  constexpr std::uint64_t kNoGranule = std::numeric_limits<std::uint64_t>::max();
  Facts facts;
  std::optional<std::uint32_t> serial;
  std::uint64_t lastGranule = kNoGranule;
  std::uint64_t offset = 0;
  while (offset + 27 <= fileSize) {
    unsigned char page[27];
    if (!readAt(in, offset, page, 27) || std::memcmp(page, "OggS", 4) != 0 || page[4] != 0) {
      if (offset == 0) return std::nullopt;
      break;  // trailing junk after the last page: keep what was found
    }
    const std::uint64_t granule = le64(page + 6);
    const std::uint32_t pageSerial = le32(page + 14);
    const int segments = page[26];
    std::array<unsigned char, 255> table{};
    if (!readAt(in, offset + 27, table.data(), static_cast<std::size_t>(segments))) break;
    std::uint64_t bodySize = 0;
    for (int i = 0; i < segments; ++i) bodySize += table[static_cast<std::size_t>(i)];
    const std::uint64_t body = offset + 27 + static_cast<std::uint64_t>(segments);
    if (!serial) {
      unsigned char id[16];
      if (bodySize < 16 || !readAt(in, body, id, 16) || id[0] != 1 || std::memcmp(id + 1, "vorbis", 6) != 0) {
        why = "its first Ogg stream is not Vorbis";
        return std::nullopt;
      }
      facts.channels = id[11];
      facts.frequency = static_cast<int>(le32(id + 12));
      serial = pageSerial;
    } else if (pageSerial == *serial && granule != kNoGranule) {
      lastGranule = granule;
    }
    offset = body + bodySize;
  }
  if (!serial || facts.frequency <= 0 || facts.channels <= 0) {
    why = "its Vorbis header is damaged";
    return std::nullopt;
  }
  facts.samples = lastGranule == kNoGranule ? 0 : static_cast<std::int64_t>(lastGranule);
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
  std::ifstream in(file, std::ios::binary);
  if (!in) throw ResourceError("cannot read sound '" + path + "' (" + file + ")");
  in.seekg(0, std::ios::end);
  const auto end = in.tellg();
  const std::uint64_t fileSize = end > 0 ? static_cast<std::uint64_t>(end) : 0;
  std::string why;
  std::optional<Facts> facts = wavFacts(in, fileSize, why);
  if (!facts && why.empty()) facts = oggFacts(in, fileSize, why);
  if (!facts) {
    throw ResourceError("sound '" + path + "' (" + file +
                        ") is not a clip: " + (why.empty() ? std::string("neither WAV nor Ogg Vorbis") : why));
  }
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
