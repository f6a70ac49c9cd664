// A fresh temporary folder for one test, removed afterwards.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "game/mainScript.h"
#include "platform/core/Log.h"

namespace kgtest {

/// Tests of the controller with a real store file: a fresh folder, quiet logs, and the
/// controller's shared values put back afterwards.
class StoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::path(::testing::TempDir()) / "keglaro-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    kg::setLogLevel(kg::LogLevel::Warning);
  }
  void TearDown() override {
    kg::setLogLevel(kg::LogLevel::Info);
    keglaro::mainScript::resetStatics();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  std::filesystem::path store() const { return dir_ / "prefs.db"; }
  std::filesystem::path dir_;
};

}  // namespace kgtest
