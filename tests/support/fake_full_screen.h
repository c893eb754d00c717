#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/full_screen.h"
#include "support/scripted_keyboard.h"

namespace webtally {

// A full-screen terminal for tests: sessions read their keys from one
// script and count how often they were opened and given back. Setting
// `reason` makes the terminal unavailable.
class FakeFullScreen : public FullScreenTerminal {
 public:
  std::optional<std::string> reason;
  ScriptedKeyboard keys;
  int opened = 0;
  int closed = 0;
  // The screen of the open session; nullptr when none is open.
  const Screen* model = nullptr;

  std::optional<std::string> unavailableReason() override { return reason; }
  std::unique_ptr<FullScreenSession> open(const Screen& screen) override {
    ++opened;
    model = &screen;
    return std::make_unique<Session>(*this);
  }

 private:
  class Session : public FullScreenSession {
   public:
    explicit Session(FakeFullScreen& owner) : owner_(owner) {}
    ~Session() override {
      ++owner_.closed;
      owner_.model = nullptr;
    }
    std::uint8_t readCode() override { return owner_.keys.readCode(); }

   private:
    FakeFullScreen& owner_;
  };
};

}  // namespace webtally
