// Where a frame's time goes, for the benchmarks: named stages of the frame loop and the renderer
// add their wall time to a table the bench reads and clears after each frame. Off unless a bench
// turns it on; then, with `finishGl`, the renderer waits for the driver at the end of each of its
// stages so the drawing is counted where it was asked for, not at the swap.
#pragma once

#include <chrono>
#include <string_view>
#include <utility>
#include <vector>

namespace kg::probe {

inline bool enabled = false;
inline bool finishGl = false;
inline void (*finishHook)() = nullptr;  // set by the renderer: waits for the driver

/// Milliseconds by stage name for the current frame, in first-seen order; nested stages are
/// counted inclusively.
inline std::vector<std::pair<std::string_view, double>>& table() {
  static std::vector<std::pair<std::string_view, double>> t;
  return t;
}

inline void add(std::string_view name, double ms) {
  for (auto& [n, v] : table()) {
    if (n == name) {
      v += ms;
      return;
    }
  }
  table().emplace_back(name, ms);
}

/// Times its scope into `name` when the probe is on; `gl` scopes wait for the driver first.
class Scope {
 public:
  explicit Scope(std::string_view name, bool gl = false) : name_(name), gl_(gl) {
    if (enabled) start_ = std::chrono::steady_clock::now();
  }
  ~Scope() {
    if (!enabled) return;
    if (gl_ && finishGl && finishHook) finishHook();
    add(name_, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start_).count());
  }
  Scope(const Scope&) = delete;
  Scope& operator=(const Scope&) = delete;

 private:
  std::string_view name_;
  bool gl_;
  std::chrono::steady_clock::time_point start_{};
};

}  // namespace kg::probe
