#include <atomic>
#include <iterator>
#include <string>

#include <windows.h>

#include "base/fatal.h"
#include "base/process_exit.h"
#include "platform/terminal_full_screen.h"
#include "platform/win32/handle_io_win32.h"
#include "platform/win32/wide_text_win32.h"
#include "terminal/console_key_event.h"
#include "terminal/full_screen_sequences.h"
#include "terminal/screen_renderer.h"
#include "terminal/size_notice.h"

namespace webtally {
namespace {

// The console control handler runs on a thread Windows starts for it; all
// it does is note the event and wake the key loop, which ends the session.
// These are globals, since the handler gets no other state. The two events
// are made once and never closed, so that a handler still running while a
// session ends never waits on a closed handle.
constexpr int kNoControlEvent = -1;  // CTRL_C_EVENT is 0
std::atomic<int> controlEvent{kNoControlEvent};
HANDLE stopAsked = nullptr;    // set by the handler
HANDLE consoleBack = nullptr;  // set once the session has given the console back

// After a close, a logoff or a shutdown Windows ends the process as soon as
// the handler returns (and at the latest some five seconds later), so the
// handler holds it back until the key loop has given the console back.
constexpr DWORD kGiveBackWaitMs = 3000;

BOOL WINAPI onConsoleControl(DWORD type) {
  // The first event counts; a second (Ctrl-C, then the close) changes
  // nothing.
  int none = kNoControlEvent;
  controlEvent.compare_exchange_strong(none, static_cast<int>(type));
  ::SetEvent(stopAsked);
  if (type == CTRL_CLOSE_EVENT || type == CTRL_LOGOFF_EVENT || type == CTRL_SHUTDOWN_EVENT) {
    ::WaitForSingleObject(consoleBack, kGiveBackWaitMs);
  }
  // Handled: Ctrl-C and Ctrl-Break do not end the process here but in the
  // key loop, the way the other ends go.
  return TRUE;
}

KeyboardInterrupted interruptionFor(int type) {
  // The statuses a shell expects of SIGINT (128 + 2) and SIGHUP (128 + 1),
  // which these events stand for.
  switch (type) {
    case CTRL_C_EVENT:
      return {128 + 2, "Ctrl-C"};
    case CTRL_BREAK_EVENT:
      return {128 + 2, "Ctrl-Break"};
    case CTRL_LOGOFF_EVENT:
      return {128 + 1, "the user logging off"};
    case CTRL_SHUTDOWN_EVENT:
      return {128 + 1, "the system shutting down"};
    default:
      return {128 + 1, "the console closing"};
  }
}

constexpr const char* kInputNoConsole = "the settings editor needs a console, and standard input is not one!";
constexpr const char* kOutputNoConsole = "the settings editor needs a console, and standard output is not one!";
constexpr const char* kNoVirtualTerminal =
    "the settings editor needs a console that understands VT sequences (Windows 10 or later), and this one does "
    "not!";

[[noreturn]] void readFailure(DWORD error) {
  throw ioFailure(dos_error::readError, "read of standard input (" + win32ErrorText(error) + ")");
}

// Output as a terminal in raw mode takes it: VT sequences, and a line feed
// that only moves down (the frames place the cursor themselves).
constexpr DWORD kOutputMode =
    ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING | DISABLE_NEWLINE_AUTO_RETURN;

// Whether the console takes VT sequences (a console before Windows 10 does
// not); its mode is left as it was.
bool takesVirtualTerminal(HANDLE out) {
  DWORD mode = 0;
  if (!::GetConsoleMode(out, &mode)) return false;
  if ((mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0) return true;
  if (!::SetConsoleMode(out, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING)) return false;
  ::SetConsoleMode(out, mode);
  return true;
}

ConsoleKeyEvent keyEventOf(const KEY_EVENT_RECORD& record) {
  return ConsoleKeyEvent{record.bKeyDown != 0,
                         record.wRepeatCount,
                         record.wVirtualKeyCode,
                         record.wVirtualScanCode,
                         static_cast<char16_t>(record.uChar.UnicodeChar),
                         record.dwControlKeyState};
}

class WindowsSession : public FullScreenSession {
 public:
  WindowsSession(const Screen& model, bool colour)
      : model_(model),
        renderer_(colour, kFullScreenRows),
        in_(::GetStdHandle(STD_INPUT_HANDLE)),
        out_(::GetStdHandle(STD_OUTPUT_HANDLE)) {
    if (!::GetConsoleMode(in_, &savedInputMode_)) fatalError(kInputNoConsole);
    if (!::GetConsoleMode(out_, &savedOutputMode_)) fatalError(kOutputNoConsole);
    if (stopAsked == nullptr) stopAsked = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (consoleBack == nullptr) consoleBack = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (stopAsked == nullptr || consoleBack == nullptr) readFailure(::GetLastError());
    controlEvent = kNoControlEvent;
    ::ResetEvent(stopAsked);
    ::ResetEvent(consoleBack);
    ::SetConsoleCtrlHandler(onConsoleControl, TRUE);
    try {
      takeConsole();
    } catch (...) {
      restore();
      throw;
    }
  }

  ~WindowsSession() override { restore(); }

  WindowsSession(const WindowsSession&) = delete;
  WindowsSession& operator=(const WindowsSession&) = delete;

  std::uint8_t readCode() override {
    for (;;) {
      if (const auto code = translator_.next()) {
        // Keys typed at a notice, with the editor out of sight, would
        // change what the sysop cannot see.
        if (!tooSmall_) return *code;
        continue;
      }
      if (translator_.interruptRequested()) throw KeyboardInterrupted{128 + 2, "Ctrl-C"};
      if (const int event = controlEvent; event != kNoControlEvent) throw interruptionFor(event);
      present();
      waitForInput();
    }
  }

 private:
  // The editor's own screen and raw input; the next frame draws it all.
  void takeConsole() {
    // A console that refuses the line feed flag still draws right without
    // it: every frame places the cursor itself.
    if (!::SetConsoleMode(out_, savedOutputMode_ | kOutputMode) &&
        !::SetConsoleMode(out_, savedOutputMode_ | ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING)) {
      fatalError(kNoVirtualTerminal);
    }
    virtualTerminal_ = true;
    // Keys one by one as events, without echo; without processed input
    // Ctrl-C arrives as a key and is handled like the other ends. Window
    // input reports resizes. Quick edit (selecting with the mouse) stays
    // as the user has it, which needs the extended flags given.
    const DWORD input = (savedInputMode_ & ENABLE_QUICK_EDIT_MODE) | ENABLE_EXTENDED_FLAGS | ENABLE_WINDOW_INPUT;
    if (!::SetConsoleMode(in_, input)) readFailure(::GetLastError());
    renderer_.invalidate();
    writeAllToHandle(out_, full_screen_sequence::enter, "standard output");
  }

  void present() {
    std::string frame;
    if (resized_) {
      resized_ = false;
      renderer_.invalidate();
      frame = full_screen_sequence::clear;
      // Smaller than the frames, the screen would be cropped without a
      // word: a notice stands in for it until the window is large enough
      // again, and then everything is drawn.
      CONSOLE_SCREEN_BUFFER_INFO info{};
      if (::GetConsoleScreenBufferInfo(out_, &info)) {
        const int columns = info.srWindow.Right - info.srWindow.Left + 1;
        const int rows = info.srWindow.Bottom - info.srWindow.Top + 1;
        tooSmall_ = !holdsFullScreen(columns, rows, kFullScreenColumns, kFullScreenRows);
        if (tooSmall_) {
          frame = std::string(full_screen_sequence::notice) +
                  smallTerminalNotice(columns, rows, kFullScreenColumns, kFullScreenRows);
        }
      }
    }
    if (!tooSmall_) frame += renderer_.render(model_);
    writeAllToHandle(out_, frame, "standard output");
  }

  void waitForInput() {
    const HANDLE waited[] = {stopAsked, in_};
    const DWORD ready = ::WaitForMultipleObjects(2, waited, FALSE, INFINITE);
    if (ready == WAIT_OBJECT_0) return;  // the control event is looked at next
    if (ready != WAIT_OBJECT_0 + 1) readFailure(::GetLastError());
    INPUT_RECORD records[64];
    DWORD count = 0;
    if (!::ReadConsoleInputW(in_, records, static_cast<DWORD>(std::size(records)), &count)) {
      // A console going away may fail the read before the close event is
      // seen; the close is what happened.
      if (controlEvent != kNoControlEvent) return;
      readFailure(::GetLastError());
    }
    for (DWORD i = 0; i < count; ++i) {
      if (records[i].EventType == KEY_EVENT) {
        translator_.feed(keyEventOf(records[i].Event.KeyEvent));
      } else if (records[i].EventType == WINDOW_BUFFER_SIZE_EVENT) {
        // The console may have reflowed or dropped what it showed.
        resized_ = true;
      }
      // Focus, menu and mouse events are no keys.
    }
  }

  // Gives the console back as it was, whichever way the session ends.
  // Errors are ignored: there is nothing left to tell them to when the
  // console itself fails.
  void restore() noexcept {
    if (restored_) return;
    restored_ = true;
    // Without VT processing the sequences would show as text.
    if (virtualTerminal_) {
      try {
        writeAllToHandle(out_, full_screen_sequence::leave, "standard output");
      } catch (...) {
      }
    }
    ::SetConsoleMode(in_, savedInputMode_);
    ::SetConsoleMode(out_, savedOutputMode_);
    ::SetConsoleCtrlHandler(onConsoleControl, FALSE);
    // A handler holding back the end of the process may let it go now.
    ::SetEvent(consoleBack);
  }

  const Screen& model_;
  ScreenRenderer renderer_;
  ConsoleKeyTranslator translator_;
  HANDLE in_;
  HANDLE out_;
  DWORD savedInputMode_ = 0;
  DWORD savedOutputMode_ = 0;
  bool virtualTerminal_ = false;
  bool resized_ = false;
  bool restored_ = false;
  // The window is smaller than the frames; a notice shows instead.
  bool tooSmall_ = false;
};

}  // namespace

std::optional<std::string> TerminalFullScreen::unavailableReason() {
  if (!isConsoleHandle(::GetStdHandle(STD_INPUT_HANDLE))) return std::string(kInputNoConsole);
  const HANDLE out = ::GetStdHandle(STD_OUTPUT_HANDLE);
  if (!isConsoleHandle(out)) return std::string(kOutputNoConsole);
  // Drawn without VT sequences the screen would be their text.
  if (!takesVirtualTerminal(out)) return std::string(kNoVirtualTerminal);
  CONSOLE_SCREEN_BUFFER_INFO info{};
  // The editor's screen is the console's window (VT's alternate screen has
  // the window's size), not the larger buffer behind it.
  if (::GetConsoleScreenBufferInfo(out, &info)) {
    const int columns = info.srWindow.Right - info.srWindow.Left + 1;
    const int rows = info.srWindow.Bottom - info.srWindow.Top + 1;
    if (columns > 0 && rows > 0 && (columns < kFullScreenColumns || rows < kFullScreenRows)) {
      // Short enough to stand on one line of a console this small.
      return "the settings editor needs at least " + std::to_string(kFullScreenColumns) + "x" +
             std::to_string(kFullScreenRows) + ", and this console is " + std::to_string(columns) + "x" +
             std::to_string(rows) + "!";
    }
  }
  return std::nullopt;
}

std::unique_ptr<FullScreenSession> TerminalFullScreen::open(const Screen& model) {
  lineConsole_.finish();
  return std::make_unique<WindowsSession>(model, colour_);
}

}  // namespace webtally
