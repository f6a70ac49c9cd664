/*
 * Maps resource paths to files under one root and records each path once, for a sorted manifest.
 */
#include "Output.h"

#include <algorithm>
#include <fstream>
#include <stdexcept>

namespace kg::assetgen {

Output::Output(std::filesystem::path root) : root_(std::move(root)) { std::filesystem::create_directories(root_); }

std::filesystem::path Output::file(std::string_view resourcePath, std::string_view extension) {
  std::filesystem::path path = root_ / std::filesystem::path(resourcePath);
  // Appends without a separator, so dots already in the name survive.
  path += std::string(extension);
  std::filesystem::create_directories(path.parent_path());
  std::lock_guard lock(mutex_);
  // Search and insert share one lock, so two threads cannot both claim a path. The extension is
  // not compared.
  if (std::find(resources_.begin(), resources_.end(), resourcePath) != resources_.end()) {
    throw std::logic_error("resource '" + std::string(resourcePath) + "' is made twice");
  }
  resources_.emplace_back(resourcePath);
  return path;
}

std::vector<std::string> Output::resources() const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> sorted = resources_;
  std::sort(sorted.begin(), sorted.end());
  return sorted;
}

void Output::writeManifest() const {
  const std::filesystem::path path = root_ / "manifest.txt";
  std::ofstream out(path, std::ios::trunc);
  // resources() takes mutex_ itself, so it must not be held here.
  for (const std::string& r : resources()) out << r << '\n';
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

}  // namespace kg::assetgen
