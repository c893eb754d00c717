#include <cerrno>
#include <csignal>
#include <cstring>

#include <signal.h>
#include <sys/ioctl.h>
#include <sys/select.h>
#include <termios.h>
#include <unistd.h>

#include "base/process_exit.h"
#include "platform/posix/fd_io_posix.h"
#include "platform/terminal_full_screen.h"
#include "terminal/full_screen_sequences.h"
#include "terminal/key_decoder.h"
#include "terminal/screen_renderer.h"
#include "terminal/size_notice.h"

namespace webtally {
namespace {

// Signal handlers may do nothing but set these; the key loop reads them.
// They have to be globals, since a handler gets no other state.
volatile std::sig_atomic_t stopSignal = 0;
volatile std::sig_atomic_t resized = 0;
volatile std::sig_atomic_t suspendAsked = 0;
volatile std::sig_atomic_t continued = 0;

extern "C" void onStopSignal(int signal) { stopSignal = signal; }
extern "C" void onResize(int) { resized = 1; }
extern "C" void onSuspend(int) { suspendAsked = 1; }
extern "C" void onContinue(int) { continued = 1; }

// Every signal that would end the process while it waits for a key ends the
// session instead, so the terminal is given back first.
constexpr int kHandled[] = {SIGINT,  SIGTERM,   SIGHUP,  SIGQUIT,  SIGUSR1, SIGUSR2, SIGALRM,
                            SIGXCPU, SIGVTALRM, SIGPROF, SIGWINCH, SIGTSTP, SIGCONT};

void (*handlerFor(int signal))(int) {
  switch (signal) {
    case SIGWINCH:
      return onResize;
    case SIGTSTP:
      return onSuspend;
    case SIGCONT:
      return onContinue;
    default:
      return onStopSignal;
  }
}

[[noreturn]] void readFailure(int error) {
  throw ioFailure(dos_error::readError, std::string("read of standard input (") + std::strerror(error) + ")");
}

KeyboardInterrupted interruptionFor(int signal) {
  switch (signal) {
    case SIGINT:
      return {128 + SIGINT, "SIGINT"};
    case SIGHUP:
      return {128 + SIGHUP, "SIGHUP"};
    case SIGQUIT:
      return {128 + SIGQUIT, "SIGQUIT"};
    case SIGUSR1:
      return {128 + SIGUSR1, "SIGUSR1"};
    case SIGALRM:
      return {128 + SIGALRM, "SIGALRM"};
    case SIGUSR2:
      return {128 + SIGUSR2, "SIGUSR2"};
    case SIGXCPU:
      return {128 + SIGXCPU, "SIGXCPU"};
    case SIGVTALRM:
      return {128 + SIGVTALRM, "SIGVTALRM"};
    case SIGPROF:
      return {128 + SIGPROF, "SIGPROF"};
    default:
      return {128 + SIGTERM, "SIGTERM"};
  }
}

class PosixSession : public FullScreenSession {
 public:
  PosixSession(const Screen& model, bool colour) : model_(model), renderer_(colour, kFullScreenRows) {
    if (::tcgetattr(STDIN_FILENO, &savedMode_) != 0) readFailure(errno);
    stopSignal = 0;
    resized = 0;
    suspendAsked = 0;
    continued = 0;

    // The signals stay blocked except inside the wait for input, so that
    // one arriving between the check of the flags and the wait cannot be
    // missed.
    sigset_t handled;
    sigemptyset(&handled);
    for (int s : kHandled) sigaddset(&handled, s);
    sigprocmask(SIG_BLOCK, &handled, &savedMask_);
    waitMask_ = savedMask_;
    for (int s : kHandled) sigdelset(&waitMask_, s);
    for (std::size_t i = 0; i < std::size(kHandled); ++i) {
      struct sigaction action {};
      action.sa_handler = handlerFor(kHandled[i]);
      sigemptyset(&action.sa_mask);
      sigaction(kHandled[i], &action, &savedActions_[i]);
    }

    try {
      takeTerminal();
    } catch (...) {
      restore();
      throw;
    }
  }

  ~PosixSession() override { restore(); }

  PosixSession(const PosixSession&) = delete;
  PosixSession& operator=(const PosixSession&) = delete;

  std::uint8_t readCode() override {
    for (;;) {
      if (const auto code = decoder_.next()) {
        // Keys typed at a notice, with the editor out of sight, would
        // change what the sysop cannot see.
        if (!tooSmall_) return *code;
        continue;
      }
      if (decoder_.interruptRequested()) throw KeyboardInterrupted{128 + SIGINT, "Ctrl-C"};
      if (stopSignal != 0) throw interruptionFor(stopSignal);
      if (suspendAsked != 0) suspend();
      if (continued != 0) {
        // Stopped and continued by someone else (SIGSTOP): whatever ran in
        // the meantime may have drawn on the screen or changed the mode.
        continued = 0;
        takeTerminal();
      }
      present();
      waitForInput();
    }
  }

 private:
  // Raw mode and the editor's own screen; the next frame draws it all.
  void takeTerminal() {
    termios raw = savedMode_;
    raw.c_iflag &= ~static_cast<tcflag_t>(BRKINT | ICRNL | INLCR | IGNCR | INPCK | ISTRIP | IXON);
    raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    raw.c_cflag |= CS8;
    // Without ISIG, Ctrl-C arrives as a key and is handled like SIGINT;
    // without ICANON and ECHO every key comes at once and shows nothing.
    raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON | IEXTEN | ISIG);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    // TCSANOW keeps keys typed ahead of the editor.
    ::tcsetattr(STDIN_FILENO, TCSANOW, &raw);
    renderer_.invalidate();
    writeAllToFd(STDOUT_FILENO, full_screen_sequence::enter, "standard output");
    // The size is looked at again: the terminal may have changed while it
    // was someone else's.
    resized = 1;
  }

  // SIGTSTP (kill -TSTP; Ctrl-Z is a key in raw mode): the shell gets its
  // terminal back as it gave it, then the process stops by the signal's
  // default action. Once continued, the editor takes the terminal again
  // and draws everything: the shell has used the screen and set its modes.
  void suspend() {
    suspendAsked = 0;
    giveTerminalBack();
    struct sigaction byDefault {};
    byDefault.sa_handler = SIG_DFL;
    sigemptyset(&byDefault.sa_mask);
    struct sigaction ours {};
    sigaction(SIGTSTP, &byDefault, &ours);
    // SIGCONT is let through with it, so that the continue it brings is
    // seen here and not taken for a second one at the next wait.
    sigset_t stopAndContinue;
    sigemptyset(&stopAndContinue);
    sigaddset(&stopAndContinue, SIGTSTP);
    sigaddset(&stopAndContinue, SIGCONT);
    sigprocmask(SIG_UNBLOCK, &stopAndContinue, nullptr);
    // Stops here. Where the system does not stop a process for this signal
    // (a process group no shell controls), the raise returns at once.
    ::raise(SIGTSTP);
    sigprocmask(SIG_BLOCK, &stopAndContinue, nullptr);
    sigaction(SIGTSTP, &ours, nullptr);
    continued = 0;
    takeTerminal();
  }

  // The normal screen, cursor, colours and the mode from before. Errors are
  // ignored: there is nothing left to tell them to when the terminal itself
  // fails.
  void giveTerminalBack() noexcept {
    try {
      writeAllToFd(STDOUT_FILENO, full_screen_sequence::leave, "standard output");
    } catch (...) {
    }
    // TCSADRAIN lets the bytes above reach the terminal in raw mode first.
    ::tcsetattr(STDIN_FILENO, TCSADRAIN, &savedMode_);
  }

  void present() {
    std::string frame;
    if (resized != 0) {
      resized = 0;
      // The terminal may have reflowed or dropped what it showed.
      renderer_.invalidate();
      frame = full_screen_sequence::clear;
      // Smaller than the frames, the screen would be cropped without a
      // word: a notice stands in for it until the terminal is large
      // enough again, and then everything is drawn.
      winsize size{};
      tooSmall_ = ::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 &&
                  !holdsFullScreen(size.ws_col, size.ws_row, kFullScreenColumns, kFullScreenRows);
      if (tooSmall_) {
        frame = std::string(full_screen_sequence::notice) +
                smallTerminalNotice(size.ws_col, size.ws_row, kFullScreenColumns, kFullScreenRows);
      }
    }
    if (!tooSmall_) frame += renderer_.render(model_);
    if (!frame.empty()) writeAllToFd(STDOUT_FILENO, frame, "standard output");
  }

  void waitForInput() {
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(STDIN_FILENO, &readable);
    const std::optional<int> waitMs = decoder_.pendingWaitMs();
    timespec timeout{};
    if (waitMs) {
      timeout.tv_sec = *waitMs / 1000;
      timeout.tv_nsec = static_cast<long>(*waitMs % 1000) * 1000000L;
    }
    const int ready = ::pselect(STDIN_FILENO + 1, &readable, nullptr, nullptr, waitMs ? &timeout : nullptr, &waitMask_);
    if (ready < 0) {
      if (errno == EINTR) return;  // a signal: the flags are looked at next
      readFailure(errno);
    }
    if (ready == 0) {
      decoder_.timeout();
      return;
    }
    unsigned char buffer[256];
    const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (n > 0) {
      for (ssize_t i = 0; i < n; ++i) decoder_.feed(buffer[i]);
      return;
    }
    if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) return;
    // End of input or EIO: the terminal has gone away, as with a hangup.
    if (n == 0 || errno == EIO) throw KeyboardInterrupted{128 + SIGHUP, "the terminal closing"};
    readFailure(errno);
  }

  // Gives the terminal back for good, with the signal handling from
  // before.
  void restore() noexcept {
    if (restored_) return;
    restored_ = true;
    giveTerminalBack();
    for (std::size_t i = 0; i < std::size(kHandled); ++i) sigaction(kHandled[i], &savedActions_[i], nullptr);
    sigprocmask(SIG_SETMASK, &savedMask_, nullptr);
  }

  const Screen& model_;
  ScreenRenderer renderer_;
  KeyDecoder decoder_;
  termios savedMode_{};
  sigset_t savedMask_{};
  sigset_t waitMask_{};
  struct sigaction savedActions_[std::size(kHandled)]{};
  bool restored_ = false;
  // The terminal is smaller than the frames; a notice shows instead.
  bool tooSmall_ = false;
};

}  // namespace

std::optional<std::string> TerminalFullScreen::unavailableReason() {
  if (::isatty(STDIN_FILENO) != 1) return "the settings editor needs a terminal, and standard input is not one!";
  if (::isatty(STDOUT_FILENO) != 1) return "the settings editor needs a terminal, and standard output is not one!";
  winsize size{};
  // A terminal that does not report its size (0 by 0) is taken at its word
  // that it is a terminal; only a size known to be too small is refused.
  if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col != 0 && size.ws_row != 0 &&
      (size.ws_col < kFullScreenColumns || size.ws_row < kFullScreenRows)) {
    // Short enough to stand on one line of a terminal this small.
    return "the settings editor needs at least " + std::to_string(kFullScreenColumns) + "x" +
           std::to_string(kFullScreenRows) + ", and this terminal is " + std::to_string(size.ws_col) + "x" +
           std::to_string(size.ws_row) + "!";
  }
  return std::nullopt;
}

std::unique_ptr<FullScreenSession> TerminalFullScreen::open(const Screen& model) {
  lineConsole_.finish();
  return std::make_unique<PosixSession>(model, colour_);
}

}  // namespace webtally
