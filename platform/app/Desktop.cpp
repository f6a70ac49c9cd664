/*
 * Checks the form of an address, then hands it to the opener that was set. openUrl records the
 * request before checking it, so refused addresses reach the event log too, when there is one.
 */
#include "platform/app/Desktop.h"

#include <SDL.h>

#include <cctype>

#include "platform/core/EventLog.h"
#include "platform/core/Log.h"

namespace kg {

bool Desktop::isOpenableAddress(std::string_view url) {
  const std::size_t colon = url.find(':');
  // Refuses ":x" for its empty scheme and "https:" for having nothing after the colon.
  if (colon == std::string_view::npos || colon == 0 || colon + 1 >= url.size()) return false;
  if (!std::isalpha(static_cast<unsigned char>(url[0]))) return false;
  for (std::size_t k = 1; k < colon; ++k) {
    const unsigned char c = static_cast<unsigned char>(url[k]);
    if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return false;
  }
  for (const char ch : url) {
    // Unsigned, so that bytes of UTF-8 text from 0x80 up are not taken for negative values below
    // 0x20.
    const unsigned char c = static_cast<unsigned char>(ch);
    if (c <= 0x20 || c == 0x7f) return false;
  }
  return true;
}

bool Desktop::openUrl(const std::string& url) {
  if (events_) events_->add("openUrl", url);
  if (!isOpenableAddress(url)) {
    logWarning("not opening '" + url + "': not an address");
    return false;
  }
  if (!opener_) {
    logInfo("would open " + url);
    return false;
  }
  if (!opener_(url)) {
    logWarning("the system could not open " + url);
    return false;
  }
  return true;
}

Desktop::Opener Desktop::systemOpener() {
  return [](const std::string& url) {
    if (SDL_OpenURL(url.c_str()) == 0) return true;
    logWarning(std::string("SDL_OpenURL: ") + SDL_GetError());
    return false;
  };
}

}  // namespace kg
