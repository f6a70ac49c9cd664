/*
 * Turns argv into an AppOptions in one pass from left to right, or throws UsageError saying what
 * was wrong. Options that take a value pull the next argument through one lambda, and a number
 * must fill its text to the last character. A repeated option replaces its earlier value, while
 * --screenshot adds to a list. --help and --version only set flags here, so a mistake further
 * along the line still throws.
 */
#include "platform/app/CommandLine.h"

#include <charconv>
#include <cmath>
#include <string_view>

namespace kg {

const char* usageText() {
  return "usage: keglaro [--headless] [--size WxH] [--fullscreen] [--data-dir DIR] [--seed N]\n"
         "               [--scene NAME] [--script FILE] [--quit-after SECONDS] [--state-out FILE]\n"
         "               [--screenshot SECONDS:FILE]... [--fps N] [--render-scale S] [--version] [--help]\n"
         "\n"
         "  --headless             no window and no sound device; frames of 1/60 s as fast as possible\n"
         "  --size WxH             screen size in pixels (default 540x960)\n"
         "  --fullscreen           fill the screen\n"
         "  --data-dir DIR         folder of the saved preferences (default ~/.local/share/keglaro)\n"
         "  --seed N               seed of the random source\n"
         "  --scene NAME           start with this scene (\"1\" is the game scene)\n"
         "  --script FILE          timed input, one event a line: SECONDS EVENT ARGS\n"
         "  --quit-after SECONDS   quit when this much real time has passed\n"
         "  --state-out FILE       on quit, write the game's state as JSON\n"
         "  --screenshot S:FILE    in the window, write a PNG of the screen at S seconds\n"
         "  --fps N                headless frames of 1/N s (1 to 1000, default 60)\n"
         "  --render-scale S       draw the window's 3D scene at S of its width and height (0.5 to 1);\n"
         "                         by default it is drawn smaller only while frames are too slow\n"
         "  --version              print the version and exit\n"
         "  --help                 print this help and exit\n";
}

namespace {

// from_chars ignores the locale and skips no leading blanks. Comparing p with the end refuses
// trailing text: "1.5s" stops at the "s" and throws. It also reads "inf" and "nan", which isfinite
// turns away. `option` only names the culprit in the message.
float parseSeconds(std::string_view text, const char* option) {
  float v = 0;
  auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || p != text.data() + text.size() || !std::isfinite(v) || v < 0) {
    throw UsageError(std::string(option) + " needs a number of seconds, got '" + std::string(text) + "'");
  }
  return v;
}

// Answers -1 instead of throwing, so that the caller can quote the whole WIDTHxHEIGHT text in its
// message. No valid size is negative, so -1 cannot be mistaken for one.
int parseDimension(std::string_view text) {
  int v = 0;
  auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || p != text.data() + text.size() || v < 16 || v > 16384) return -1;
  return v;
}

}  // namespace

AppOptions parseCommandLine(int argc, const char* const* argv) {
  AppOptions o;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    // Moves `i` on to the value, so the loop does not read it again as an option. The next
    // argument is taken whatever it looks like: "--scene --headless" names a scene "--headless".
    // Call it once per option.
    auto value = [&]() -> std::string_view {
      if (i + 1 >= argc) throw UsageError(std::string(arg) + " needs a value");
      return argv[++i];
    };
    if (arg == "--headless") {
      o.headless = true;
    } else if (arg == "--fullscreen") {
      o.fullscreen = true;
    } else if (arg == "--version") {
      o.showVersion = true;
    } else if (arg == "--help" || arg == "-h") {
      o.showHelp = true;
    } else if (arg == "--size") {
      const std::string_view v = value();
      // Splits at the first 'x': "540x960" gives 540 and 960, while "540x960x2" leaves "960x2" for
      // the height, which parseDimension refuses.
      const auto x = v.find('x');
      const int w = x == std::string_view::npos ? -1 : parseDimension(v.substr(0, x));
      const int h = x == std::string_view::npos ? -1 : parseDimension(v.substr(x + 1));
      if (w < 0 || h < 0) throw UsageError("--size needs WIDTHxHEIGHT in pixels (16 to 16384), got '" + std::string(v) + "'");
      o.width = w;
      o.height = h;
      o.sizeGiven = true;
    } else if (arg == "--data-dir") {
      o.dataDir = value();
    } else if (arg == "--seed") {
      const std::string_view v = value();
      // Unsigned, so from_chars refuses "-1". A seed of 0 is still a given seed, because the
      // optional tells it apart from none.
      std::uint64_t s = 0;
      auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), s);
      if (ec != std::errc() || p != v.data() + v.size()) throw UsageError("--seed needs a whole number, got '" + std::string(v) + "'");
      o.seed = s;
    } else if (arg == "--scene") {
      o.scene = value();
    } else if (arg == "--script") {
      o.script = value();
    } else if (arg == "--quit-after") {
      o.quitAfter = parseSeconds(value(), "--quit-after");
    } else if (arg == "--state-out") {
      o.stateOut = value();
    } else if (arg == "--screenshot") {
      const std::string_view v = value();
      // The first colon splits, so the file name may hold more of them: "2.5:a:b.png" is 2.5
      // seconds and "a:b.png". An empty file name is refused here, an empty time by parseSeconds.
      const auto colon = v.find(':');
      if (colon == std::string_view::npos || colon + 1 >= v.size()) {
        throw UsageError("--screenshot needs SECONDS:FILE, got '" + std::string(v) + "'");
      }
      o.screenshots.push_back({parseSeconds(v.substr(0, colon), "--screenshot"), std::string(v.substr(colon + 1))});
    } else if (arg == "--fps") {
      const std::string_view v = value();
      int n = 0;
      auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
      // The lower bound matters to the frame length, which divides by fps.
      if (ec != std::errc() || p != v.data() + v.size() || n < 1 || n > 1000) {
        throw UsageError("--fps needs a whole number of frames a second (1 to 1000), got '" + std::string(v) + "'");
      }
      o.fps = n;
    } else if (arg == "--render-scale") {
      const std::string_view v = value();
      float s = 0;
      auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), s);
      // Written as a negated range so that "nan", which from_chars accepts, fails it too. The
      // range also keeps 0 free to mean that no scale was given.
      if (ec != std::errc() || p != v.data() + v.size() || !(s >= 0.5f && s <= 1.0f)) {
        throw UsageError("--render-scale needs a scale from 0.5 to 1, got '" + std::string(v) + "'");
      }
      o.renderScale = s;
    } else {
      throw UsageError("unknown option '" + std::string(arg) + "'");
    }
  }
  // Checked after the loop, so the two options clash in either order.
  if (o.headless && !o.screenshots.empty())
    throw UsageError("--screenshot needs the window: there is no picture with --headless");
  return o;
}

}  // namespace kg
