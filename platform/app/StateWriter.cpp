/*
 * Collects state from registered callbacks into one JSON object and writes text to disk by way of
 * a temporary file. Providers run at every render, in the order their names were first registered,
 * so whatever they capture must still be alive then. The file writer knows nothing of sections and
 * takes any text.
 */
#include "platform/app/StateWriter.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <stdexcept>

namespace kg {

void StateWriter::setSection(const std::string& name, Section fill) {
  for (auto& [n, f] : sections_) {
    if (n == name) {
      f = std::move(fill);
      return;
    }
  }
  sections_.emplace_back(name, std::move(fill));
}

void StateWriter::fill(nlohmann::json& out) const {
  for (const auto& [name, section] : sections_) {
    nlohmann::json part = nlohmann::json::object();
    section(part);
    // Assigning replaces a key of the same name in `base`; the two objects are not merged.
    out[name] = std::move(part);
  }
}

std::string StateWriter::render(const nlohmann::json& base) const {
  nlohmann::json out = base;
  fill(out);
  // Texts typed by players may hold anything; replace bad UTF-8 rather than fail.
  return out.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

void writeFileAtomically(const std::string& file, const std::string& text) {
  namespace fs = std::filesystem;
  const fs::path target(file);
  std::error_code ec;
  if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
  const fs::path tmp = target.string() + ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    if (!out) throw std::runtime_error("cannot write " + tmp.string());
    out << text;
    out.flush();
    if (!out) throw std::runtime_error("cannot write " + tmp.string());
  }
  // The block above has closed the stream by now, and a failure before this point leaves the old
  // target untouched.
  fs::rename(tmp, target, ec);
  if (ec) throw std::runtime_error("cannot write " + file + ": " + ec.message());
}

}  // namespace kg
