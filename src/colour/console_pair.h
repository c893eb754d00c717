#pragma once

#include <cstdint>

#include "terminal/console.h"

namespace webtally {

// Standard output and standard error as one terminal shows them: the
// run's texts go to `out()`, its problems to `problems()`. Before a problem
// is written, a line standard output left open is ended there and what
// waits for it is flushed, so that each stream read alone is whole lines
// and the two keep their order on a shared screen; after each problem
// message its console is finished (its colours given back) and `out` sends
// its colours anew.
// Both views track one cursor: whether the last character written by
// either of them ended a line. The two may be the same console.
class ConsolePair {
 public:
  ConsolePair(Console& out, Console& problems) : out_(*this, out, false), problems_(*this, problems, true) {}

  ConsolePair(const ConsolePair&) = delete;
  ConsolePair& operator=(const ConsolePair&) = delete;

  Console& out() { return out_; }
  Console& problems() { return problems_; }

  // Whether the cursor of the shared screen is at the start of a line.
  bool atLineStart() const { return atLineStart_; }
  // The view written to last (out() before anything is written).
  Console& lastWritten() { return lastWasProblem_ ? static_cast<Console&>(problems_) : out_; }

 private:
  class View : public Console {
   public:
    View(ConsolePair& pair, Console& inner, bool problem) : pair_(pair), inner_(inner), problem_(problem) {}

    void putChar(std::uint8_t c) override {
      before();
      inner_.putChar(c);
      if (c == '\r' || c == '\n') {
        pair_.atLineStart_ = true;
      } else if (c != 7) {
        pair_.atLineStart_ = false;
      }
    }
    void putGlyph(std::uint8_t c) override {
      before();
      inner_.putGlyph(c);
      pair_.atLineStart_ = false;
    }
    void putUnicode(char32_t cp) override {
      before();
      inner_.putUnicode(cp);
      pair_.atLineStart_ = false;
    }
    void lineEnd() override {
      before();
      inner_.lineEnd();
      pair_.atLineStart_ = true;
    }
    void setForeground(std::uint8_t v) override { inner_.setForeground(v); }
    void setBackground(std::uint8_t v) override { inner_.setBackground(v); }
    TextAttribute attribute() const override { return inner_.attribute(); }
    void flush() override {
      if (!problem_) {
        inner_.flush();
        return;
      }
      // A problem message is complete at its flush: the screen gets its
      // own colours back, and standard output must send its own again.
      inner_.finish();
      if (&pair_.out_.inner_ != &inner_) pair_.out_.inner_.forgetShownColours();
    }
    void finish() override { inner_.finish(); }

   private:
    friend class ConsolePair;

    void before() {
      if (problem_ && !pair_.lastWasProblem_) {
        // Standard output read alone is whole lines, and on a shared screen
        // the problem starts a line of its own: a line standard output
        // began ("generating userlist... ") is ended there first.
        if (!pair_.atLineStart_) {
          pair_.out_.inner_.lineEnd();
          pair_.atLineStart_ = true;
        }
        pair_.out_.inner_.flush();
      }
      pair_.lastWasProblem_ = problem_;
    }

    ConsolePair& pair_;
    Console& inner_;
    bool problem_;
  };

  View out_;
  View problems_;
  bool atLineStart_ = true;
  bool lastWasProblem_ = false;
};

}  // namespace webtally
