// The state file written on quit: what the game shows and stores, for tests and bug reports.
#pragma once

#include <functional>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

namespace kg {

/// Sections are filled by whoever owns the state (the game adds its controller's fields, the
/// score sheet, the statistics); the writer adds the clock and the event log itself.
class StateWriter {
 public:
  using Section = std::function<void(nlohmann::json& out)>;
  /// Adds or replaces the provider of the top-level key `name`.
  void setSection(const std::string& name, Section fill);
  void clearSections() { sections_.clear(); }
  /// The whole state as JSON text (pretty-printed).
  std::string render(const nlohmann::json& base) const;
  /// Fills `out` with every section over `base`.
  void fill(nlohmann::json& out) const;

 private:
  std::vector<std::pair<std::string, Section>> sections_;
};

/// Writes `text` to `file` atomically (a temporary beside it, then renamed); throws on failure.
void writeFileAtomically(const std::string& file, const std::string& text);

}  // namespace kg
