// Finds the files behind resource paths ("Sounds/strike1", "Textures/3", "Meshes/pin") and
// scene names ("1"), so the rest of the game never builds a file name itself.
#pragma once

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace kg {

/// A resource or scene that is not where it must be. The message names the resource path.
class ResourceError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Resources {
 public:
  /// `assetsDir` holds the generated assets; `scenesDir` the scene files (NAME.json).
  Resources(std::string assetsDir, std::string scenesDir);

  const std::string& assetsDir() const { return assetsDir_; }
  const std::string& scenesDir() const { return scenesDir_; }

  /// The file of a resource path, trying the known extensions in order; throws ResourceError.
  /// Paths that climb out of the assets folder ("..") are refused.
  std::string resolve(std::string_view resourcePath) const;
  /// The same, or an empty string when there is no such resource.
  std::string tryResolve(std::string_view resourcePath) const;
  bool exists(std::string_view resourcePath) const { return !tryResolve(resourcePath).empty(); }
  /// The scene file of a scene name; throws ResourceError.
  std::string sceneFile(std::string_view sceneName) const;

  static const std::vector<std::string>& extensions();

 private:
  std::string assetsDir_;
  std::string scenesDir_;
};

/// The folders the game reads its data from.
struct DataFolders {
  std::string assetsDir;
  std::string scenesDir;
};

/// The folder of the running executable (from /proc/self/exe, else from `argv0`); empty when
/// neither tells.
std::filesystem::path executableFolder(const char* argv0);

/// The game's data beside the executable in `exeFolder`: first the installed layout
/// (`exeFolder/<installedRelative>/assets` and `.../scenes`, e.g. "../share/keglaro"), then the
/// build tree (`exeFolder/assets` and `exeFolder/scenes`). Empty when neither holds both.
std::optional<DataFolders> findDataFolders(const std::filesystem::path& exeFolder,
                                           const std::filesystem::path& installedRelative);

/// The folders findDataFolders looks in, for a message when it finds none.
std::vector<std::string> dataFolderCandidates(const std::filesystem::path& exeFolder,
                                              const std::filesystem::path& installedRelative);

}  // namespace kg
