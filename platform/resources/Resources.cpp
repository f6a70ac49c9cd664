/*
 * Turns resource paths and scene names into files on disk, and finds the assets and scenes folders
 * from the place of the running executable. resolve and sceneFile throw a ResourceError when
 * nothing is found, while tryResolve answers with an empty string. Names are checked as text
 * before they are joined to a folder.
 */
#include "platform/resources/Resources.h"

#include <filesystem>

namespace kg {

namespace fs = std::filesystem;

namespace {
// Compares whole path parts, so "Textures/../x" is refused while a name such as "a..b" passes. An
// absolute path must go too, because joining it with operator/ would drop the assets folder.
bool safeRelative(std::string_view p) {
  if (p.empty() || p.front() == '/') return false;
  for (const auto& part : fs::path(p))
    if (part == "..") return false;
  return true;
}
}  // namespace

Resources::Resources(std::string assetsDir, std::string scenesDir)
    : assetsDir_(std::move(assetsDir)), scenesDir_(std::move(scenesDir)) {}

const std::vector<std::string>& Resources::extensions() {
  // Order matters, as the first file found wins. The empty entry lets a path that already has its
  // extension match as written.
  static const std::vector<std::string> exts = {"", ".png", ".wav", ".ogg", ".obj", ".json", ".jpg"};
  return exts;
}

std::string Resources::tryResolve(std::string_view resourcePath) const {
  if (!safeRelative(resourcePath)) return {};
  const fs::path base = fs::path(assetsDir_) / fs::path(resourcePath);
  std::error_code ec;
  for (const auto& ext : extensions()) {
    fs::path candidate = base;
    // += appends text without a separator, so "Textures/3" becomes "Textures/3.png"; /= would look
    // inside a folder "3".
    candidate += ext;
    if (fs::is_regular_file(candidate, ec)) return candidate.string();
  }
  return {};
}

std::string Resources::resolve(std::string_view resourcePath) const {
  std::string file = tryResolve(resourcePath);
  if (file.empty()) {
    throw ResourceError("missing resource '" + std::string(resourcePath) + "' (looked in " + assetsDir_ + ")");
  }
  return file;
}

std::string Resources::sceneFile(std::string_view sceneName) const {
  if (!safeRelative(sceneName)) throw ResourceError("bad scene name '" + std::string(sceneName) + "'");
  const fs::path file = fs::path(scenesDir_) / (std::string(sceneName) + ".json");
  std::error_code ec;
  if (!fs::is_regular_file(file, ec)) {
    throw ResourceError("missing scene '" + std::string(sceneName) + "' (no file " + file.string() + ")");
  }
  return file.string();
}

fs::path executableFolder(const char* argv0) {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec || exe.empty()) {
    ec.clear();
    if (!argv0 || !*argv0) return {};
    // Without /proc: argv[0] names the file when it holds a slash (a bare name came from PATH,
    // which we do not search).
    const std::string a(argv0);
    if (a.find('/') == std::string::npos) return {};
    exe = fs::weakly_canonical(fs::absolute(a, ec), ec);
    if (ec) return {};
  }
  return exe.parent_path();
}

std::vector<std::string> dataFolderCandidates(const fs::path& exeFolder, const fs::path& installedRelative) {
  std::vector<std::string> out;
  // With "/usr/bin" and "../share/keglaro" this gives "/usr/share/keglaro", worked out on the text
  // alone without touching the disk.
  if (!installedRelative.empty()) out.push_back((exeFolder / installedRelative).lexically_normal().string());
  out.push_back(exeFolder.lexically_normal().string());
  return out;
}

std::optional<DataFolders> findDataFolders(const fs::path& exeFolder, const fs::path& installedRelative) {
  if (exeFolder.empty()) return std::nullopt;
  std::error_code ec;
  for (const std::string& root : dataFolderCandidates(exeFolder, installedRelative)) {
    const fs::path assets = fs::path(root) / "assets";
    const fs::path scenes = fs::path(root) / "scenes";
    // Both folders must sit under the same root, so assets from one layout are not mixed with
    // scenes from the other.
    if (fs::is_directory(assets, ec) && fs::is_directory(scenes, ec)) {
      return DataFolders{assets.string(), scenes.string()};
    }
  }
  return std::nullopt;
}

}  // namespace kg
