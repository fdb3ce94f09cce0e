/*
 * Implements the pacing. The write paths pass bytes straight to the inner buffer and only remember
 * the last byte that went through. sync() then uses that byte, a counter and the clock to decide
 * whether a flush reaches the inner buffer.
 */
#include "platform/paced_output.h"

#include <unistd.h>

namespace pelk {

// A clock_every below 1 becomes 1, so every held-back flush reads the clock. The first interval
// counts from construction.
PacedFlushBuf::PacedFlushBuf(std::streambuf* inner, std::chrono::milliseconds interval,
                             Clock clock, int clock_every)
    : inner_(inner),
      interval_(interval),
      clock_(std::move(clock)),
      clock_every_(clock_every < 1 ? 1 : clock_every),
      last_flush_(clock_()) {}

PacedFlushBuf::int_type PacedFlushBuf::overflow(int_type ch) {
  // No put area is ever set, so each single character arrives here. An eof request writes nothing,
  // and not_eof tells the stream it succeeded.
  if (traits_type::eq_int_type(ch, traits_type::eof())) return traits_type::not_eof(ch);
  last_char_ = traits_type::to_char_type(ch);
  return inner_->sputc(last_char_);
}

std::streamsize PacedFlushBuf::xsputn(const char* s, std::streamsize n) {
  if (n <= 0) return 0;
  std::streamsize written = inner_->sputn(s, n);
  // Only bytes the inner buffer accepted count, so last_char_ is the last byte actually passed on.
  if (written > 0) last_char_ = s[written - 1];
  return written;
}

int PacedFlushBuf::sync() {
  if (last_char_ != '\n') {
    // With clock_every 4, the first three held-back flushes return here without reading the clock.
    // The fourth resets the count and compares the time.
    if (++held_back_ < clock_every_) return 0;
    held_back_ = 0;
    auto now = clock_();
    if (now - last_flush_ < interval_) return 0;
    last_flush_ = now;
  } else {
    held_back_ = 0;
    last_flush_ = clock_();
  }
  return inner_->pubsync();
}

bool StandardOutputIsTerminal() { return ::isatty(STDOUT_FILENO) == 1; }

PacedStandardOutput::PacedStandardOutput(std::chrono::milliseconds interval)
    : original_(std::cout.rdbuf()), paced_(original_, interval) {
  // On a terminal std::cout keeps its own buffer and paced_ is never used.
  if (!StandardOutputIsTerminal()) std::cout.rdbuf(&paced_);
}

PacedStandardOutput::~PacedStandardOutput() {
  // Restored in the destructor body, before the member paced_ is destroyed, so std::cout never
  // points at a dead buffer.
  std::cout.rdbuf(original_);
  std::cout.flush();
}

}  // namespace pelk
