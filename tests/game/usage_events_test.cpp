// Usage events: one per press of a button, named after it, in the data folder's capped file
// and the state file's event log.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/core/EventLog.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Selectable.h"
#include "services/ButtonListnerScript.h"
#include "services/UsageEvents.h"
#include "support/GameFixture.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::string> analytics(kgtest::Game& game) {
  std::vector<std::string> out;
  for (const auto& e : game.app().events().ofKind("analytics")) out.push_back(e.text);
  return out;
}

std::vector<std::string> fileEvents(const std::string& file) {
  std::vector<std::string> out;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) out.push_back(nlohmann::json::parse(line).at("event"));
  return out;
}

TEST(UsageEvents, EachPressRecordsOneEventNamedAfterTheButton) {
  kgtest::Game game;
  game.run(0.8f);
  const std::string file = keglaro::usageEventsFile(game.scene());
  ASSERT_FALSE(file.empty());
  game.play("0.1 tap Canvas/MainMenu/StatsBtn\n");
  game.run(1.0f);
  EXPECT_EQ(analytics(game), (std::vector<std::string>{"StatsBtn"}));
  EXPECT_EQ(fileEvents(file), (std::vector<std::string>{"StatsBtn"}));

  // The operation buttons may call records the selected button's name, not its text.
  game.call("AAAAASetAnalyticsValue", "whatever");
  EXPECT_EQ(analytics(game).back(), "StatsBtn");
  // With nothing selected (a press made from code) it does not dereference nothing.
  kg::EventSystem::current(game.scene())->setSelectedObject(nullptr);
  game.call("AAAAASetAnalyticsValue", "PlayBtn");
  EXPECT_EQ(analytics(game).back(), "PlayBtn");
  game.scene().find("Canvas/MainMenu/PlayBtn").requireComponent<kg::Button>().click();
  EXPECT_EQ(analytics(game).back(), "PlayBtn");
  EXPECT_EQ(fileEvents(file).size(), analytics(game).size());
}

TEST(UsageEvents, OnlyButtonsActiveAtCreationGetTheListener) {
  kgtest::Game game;
  const auto& listener = game.scene().find("Canvas").requireComponent<keglaro::ButtonListnerScript>();
  const auto has = [&](const char* path) {
    const kg::Button* b = game.scene().find(path).getComponent<kg::Button>();
    return std::find(listener.AllButtonsAlls.begin(), listener.AllButtonsAlls.end(), b) != listener.AllButtonsAlls.end();
  };
  EXPECT_TRUE(has("Canvas/MainMenu/PlayBtn"));
  EXPECT_FALSE(has("Canvas/GameOver/ButtonsPlace/Buttons/PlayAgainBtn"));  // inactive in the scene file
  game.run(0.5f);
  // Shown later, it still records nothing.
  const std::size_t before = analytics(game).size();
  game.scene().find("Canvas/GameOver/ButtonsPlace/Buttons").setActive(true);
  game.scene().find("Canvas/GameOver/ButtonsPlace/Buttons/PlayAgainBtn").requireComponent<kg::Button>().click();
  game.run(0.2f);
  EXPECT_EQ(analytics(game).size(), before);
}

TEST(UsageEvents, TheFileStaysUnderItsCapDroppingTheOldest) {
  const fs::path dir = fs::temp_directory_path() / ("keglaro-usage-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const std::string file = (dir / "usage-events.jsonl").string();
  fs::remove(file);
  constexpr std::size_t cap = 2000;
  for (int n = 0; n < 500; ++n) {
    keglaro::appendUsageEvent(file, "Button" + std::to_string(n), cap);
    ASSERT_LE(fs::file_size(file), cap) << n;
  }
  const std::vector<std::string> kept = fileEvents(file);
  ASSERT_GT(kept.size(), 10u);
  EXPECT_EQ(kept.back(), "Button499");
  for (std::size_t i = 1; i < kept.size(); ++i)  // the newest, in order
    EXPECT_EQ(std::stoi(kept[i].substr(6)), std::stoi(kept[i - 1].substr(6)) + 1);
  // Names with quotes and newlines stay one line each.
  keglaro::appendUsageEvent(file, "odd \"name\"\nhere", cap);
  EXPECT_EQ(fileEvents(file).back(), "odd \"name\"\nhere");
  fs::remove_all(dir);
}

}  // namespace
