/*
 * Turns synthesised float samples into finished sound files: a finish function corrects the buffer
 * in place, and a writer then encodes it. Finishing takes out the offset first and measures the
 * peak last, so the level holds for the samples that get written. WAV output is built whole in
 * memory, while Ogg output is encoded in chunks and streamed page by page. Both go through one
 * small owner of the C file handle, which turns write and close failures into exceptions.
 */
#include "Audio.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <string>

namespace kg::assetgen {

namespace {

// Here r is about 0.9986. A constant input makes v - x1 zero, so the output just decays. The
// filter starts from zero, so an offset in the first samples passes through and dies away, leaving
// a small mean for the second step.
void removeDc(Buffer& s) {
  // One-pole DC blocker (about 10 Hz), then whatever mean is left.
  const float r = 1.0f - 2.0f * 3.14159265f * 10.0f / kSampleRate;
  float x1 = 0, y1 = 0;
  for (float& v : s) {
    const float y = v - x1 + r * y1;
    x1 = v;
    y1 = y;
    v = y;
  }
  double mean = 0;
  for (float v : s) mean += v;
  mean /= static_cast<double>(std::max<std::size_t>(s.size(), 1));
  for (float& v : s) v -= static_cast<float>(mean);
}

// Subtracts one constant from the whole buffer. Unlike removeDc it carries no state from sample to
// sample, so the step from the last sample to the first stays as it was.
void removeMean(Buffer& s) {
  double mean = 0;
  for (float v : s) mean += v;
  mean /= static_cast<double>(std::max<std::size_t>(s.size(), 1));
  for (float& v : s) v -= static_cast<float>(mean);
}

float peakOf(const Buffer& s) {
  float p = 0;
  for (float v : s) p = std::max(p, std::fabs(v));
  return p;
}

// The peak comes from the caller so that two channels can share one gain. With peak 0.5 and peakDb
// -6 the gain is about 0.501 / 0.5 = 1.002.
void scaleTo(Buffer& s, float peak, float peakDb) {
  // An empty buffer has a peak of 0 and ends here too.
  if (peak < 1e-9f) throw std::runtime_error("the synthesised sound is silent");
  const float gain = std::pow(10.0f, peakDb / 20.0f) / peak;
  for (float& v : s) v *= gain;
}

class File {
 public:
  explicit File(const std::filesystem::path& path) : path_(path), f_(std::fopen(path.string().c_str(), "wb")) {
    if (!f_) throw std::runtime_error("cannot write " + path.string());
  }
  ~File() {
    if (f_) std::fclose(f_);
  }
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  void write(const void* data, std::size_t size) {
    if (size && std::fwrite(data, 1, size, f_) != size) throw std::runtime_error("cannot write " + path_.string());
  }
  // Buffered data may reach the disk only in fclose, so its result matters. f_ is cleared before
  // the throw, or the destructor would close the handle twice.
  void close() {
    const int r = std::fclose(f_);
    f_ = nullptr;
    if (r != 0) throw std::runtime_error("cannot write " + path_.string());
  }

 private:
  std::filesystem::path path_;
  std::FILE* f_;
};

void put32(std::string& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
void put16(std::string& out, std::uint16_t v) {
  out.push_back(static_cast<char>(v & 0xFF));
  out.push_back(static_cast<char>(v >> 8));
}

}  // namespace

void finishOneShot(Buffer& s, float peakDb, float fadeOutSeconds) {
  removeDc(s);
  const std::size_t fadeIn = std::min<std::size_t>(s.size(), kSampleRate / 1000);
  for (std::size_t i = 0; i < fadeIn; ++i) s[i] *= static_cast<float>(i) / static_cast<float>(fadeIn);
  const std::size_t fadeOut = std::min<std::size_t>(s.size(), static_cast<std::size_t>(fadeOutSeconds * kSampleRate));
  // Counts back from the end: i = 0 is the last sample, which becomes 0.
  for (std::size_t i = 0; i < fadeOut; ++i) s[s.size() - 1 - i] *= static_cast<float>(i) / static_cast<float>(fadeOut);
  scaleTo(s, peakOf(s), peakDb);
}

void finishLoop(Buffer& s, float peakDb) {
  removeMean(s);
  scaleTo(s, peakOf(s), peakDb);
}

void finishStereo(Buffer& left, Buffer& right, float peakDb) {
  removeMean(left);
  removeMean(right);
  const float peak = std::max(peakOf(left), peakOf(right));
  scaleTo(left, peak, peakDb);
  scaleTo(right, peak, peakDb);
}

std::string wavBytes(const Buffer& interleaved, WavFormat format, std::string_view extraChunks) {
  const auto bytesPerSample = static_cast<std::uint32_t>(format.bits / 8);
  const auto channels = static_cast<std::uint32_t>(format.channels);
  const auto rate = static_cast<std::uint32_t>(format.rate);
  const std::uint32_t dataBytes = static_cast<std::uint32_t>(interleaved.size()) * bytesPerSample;
  std::string out;
  out += "RIFF";
  // Counts all bytes after this field: 1000 mono 16-bit samples without extra chunks give 4 + 24 +
  // 0 + 8 + 2000 = 2036.
  put32(out, 4 + (8 + 16) + static_cast<std::uint32_t>(extraChunks.size()) + 8 + dataBytes + (dataBytes & 1));
  out += "WAVEfmt ";
  put32(out, 16);
  put16(out, 1);  // PCM
  put16(out, static_cast<std::uint16_t>(channels));
  put32(out, rate);
  put32(out, rate * channels * bytesPerSample);
  put16(out, static_cast<std::uint16_t>(channels * bytesPerSample));
  put16(out, static_cast<std::uint16_t>(format.bits));
  out += extraChunks;
  out += "data";
  put32(out, dataBytes);
  for (float v : interleaved) {
    const double clamped = std::clamp(static_cast<double>(v), -1.0, 1.0);
    if (format.bits == 8) {
      out += static_cast<char>(static_cast<std::uint8_t>(std::lround(clamped * 127.0) + 128));
    } else if (format.bits == 24) {
      // The low 24 bits of the two's complement value are stored: -1.0 becomes -8388607, written
      // as 01 00 80.
      const auto q = static_cast<std::uint32_t>(static_cast<std::int32_t>(std::lround(clamped * 8388607.0)));
      out += static_cast<char>(q & 0xFF);
      out += static_cast<char>((q >> 8) & 0xFF);
      out += static_cast<char>((q >> 16) & 0xFF);
    } else {
      put16(out, static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(clamped * 32767.0))));
    }
  }
  if (dataBytes & 1) out += '\0';  // chunks are padded to an even size
  return out;
}

void writeWav(const std::filesystem::path& file, const Buffer& samples) {
  const std::string out = wavBytes(samples);
  File f(file);
  f.write(out.data(), out.size());
  f.close();
}

void writeOgg(const std::filesystem::path& file, const Buffer& left, const Buffer& right, float quality,
              std::uint32_t serial, const char* title) {
  vorbis_info vi;
  vorbis_info_init(&vi);
  if (vorbis_encode_init_vbr(&vi, 2, kSampleRate, quality) != 0) {
    vorbis_info_clear(&vi);
    throw std::runtime_error("the Vorbis encoder refused its settings for " + file.string());
  }
  vorbis_comment vc;
  vorbis_comment_init(&vc);
  vorbis_comment_add_tag(&vc, "TITLE", title);
  vorbis_comment_add_tag(&vc, "ARTIST", "KEGLARO");
  vorbis_dsp_state vd;
  vorbis_block vb;
  vorbis_analysis_init(&vd, &vi);
  vorbis_block_init(&vd, &vb);
  ogg_stream_state os;
  ogg_stream_init(&os, static_cast<int>(serial));

  File f(file);
  ogg_page og;
  ogg_packet op;
  auto writePage = [&] {
    f.write(og.header, static_cast<std::size_t>(og.header_len));
    f.write(og.body, static_cast<std::size_t>(og.body_len));
  };
  // The three header packets must come first and in this order. The flush after them ends their
  // page early, so that audio starts on a new one.
  ogg_packet header, comments, codebooks;
  vorbis_analysis_headerout(&vd, &vc, &header, &comments, &codebooks);
  ogg_stream_packetin(&os, &header);
  ogg_stream_packetin(&os, &comments);
  ogg_stream_packetin(&os, &codebooks);
  while (ogg_stream_flush(&os, &og) != 0) writePage();

  // Empties the encoder of every block it has ready, so it runs after each chunk and once more
  // after the end mark.
  auto drain = [&] {
    while (vorbis_analysis_blockout(&vd, &vb) == 1) {
      vorbis_analysis(&vb, nullptr);
      vorbis_bitrate_addblock(&vb);
      while (vorbis_bitrate_flushpacket(&vd, &op) == 1) {
        ogg_stream_packetin(&os, &op);
        while (ogg_stream_pageout(&os, &og) != 0) writePage();
      }
    }
  };
  constexpr std::size_t kChunk = 4096;
  const std::size_t n = std::min(left.size(), right.size());
  for (std::size_t pos = 0; pos < n; pos += kChunk) {
    const std::size_t count = std::min(kChunk, n - pos);
    float** buffer = vorbis_analysis_buffer(&vd, static_cast<int>(count));
    for (std::size_t i = 0; i < count; ++i) {
      buffer[0][i] = left[pos + i];
      buffer[1][i] = right[pos + i];
    }
    vorbis_analysis_wrote(&vd, static_cast<int>(count));
    drain();
  }
  // A count of zero tells the encoder that the input has ended. The last drain gets the remaining
  // blocks, and the flush writes the part-filled page.
  vorbis_analysis_wrote(&vd, 0);
  drain();
  while (ogg_stream_flush(&os, &og) != 0) writePage();

  ogg_stream_clear(&os);
  vorbis_block_clear(&vb);
  vorbis_dsp_clear(&vd);
  vorbis_comment_clear(&vc);
  vorbis_info_clear(&vi);
  f.close();
}

}  // namespace kg::assetgen
