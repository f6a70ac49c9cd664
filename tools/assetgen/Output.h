// The assets folder being written, and the manifest of every resource path made.
#pragma once

#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace kg::assetgen {

/// Thread-safe: jobs on several threads ask it for file names at once.
class Output {
 public:
  explicit Output(std::filesystem::path root);

  /// The file for a resource path ("Textures/UI/button") with its extension (".png"); makes the
  /// folder and records the resource path for the manifest.
  std::filesystem::path file(std::string_view resourcePath, std::string_view extension);

  /// Writes manifest.txt: every recorded resource path, sorted, one per line.
  void writeManifest() const;

  std::vector<std::string> resources() const;
  const std::filesystem::path& root() const { return root_; }

 private:
  std::filesystem::path root_;
  mutable std::mutex mutex_;
  std::vector<std::string> resources_;
};

}  // namespace kg::assetgen
