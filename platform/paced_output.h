// Standard output when it is a file or a pipe. The commands flush after
// every progress mark so that a sysop watching the screen sees each one at
// once; written to a file or a pipe, each of those flushes would be a write
// of one byte (over 100,000 of them in a large conversion). PacedFlushBuf
// sits in front of the stream's own buffer and passes every byte on
// unchanged and in order, but passes a flush on only when the text before it
// ends a line or when `interval` has passed since the last flush it passed
// on; between those, marks gather in the stream's own buffer. The clock is
// read only at every `clock_every`-th flush held back, since a large
// conversion asks for a flush every few hundred nanoseconds. Install it
// with PacedStandardOutput, which puts std::cout back as it was and flushes
// when it goes out of scope.
#pragma once

#include <chrono>
#include <functional>
#include <iostream>
#include <streambuf>

namespace pelk {

class PacedFlushBuf : public std::streambuf {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;

  PacedFlushBuf(std::streambuf* inner, std::chrono::milliseconds interval,
                Clock clock = std::chrono::steady_clock::now, int clock_every = 64);

 protected:
  int_type overflow(int_type ch) override;
  std::streamsize xsputn(const char* s, std::streamsize n) override;
  int sync() override;

 private:
  std::streambuf* inner_;
  std::chrono::milliseconds interval_;
  Clock clock_;
  int clock_every_;
  int held_back_ = 0;  // flushes held back since the clock was last read
  std::chrono::steady_clock::time_point last_flush_;
  char last_char_ = '\n';
};

// True when the process's standard output is a terminal.
bool StandardOutputIsTerminal();

// Paces std::cout's flushes while it lives, unless standard output is a
// terminal, where every flush goes through at once.
class PacedStandardOutput {
 public:
  explicit PacedStandardOutput(std::chrono::milliseconds interval);
  ~PacedStandardOutput();
  PacedStandardOutput(const PacedStandardOutput&) = delete;
  PacedStandardOutput& operator=(const PacedStandardOutput&) = delete;

 private:
  std::streambuf* original_;
  PacedFlushBuf paced_;
};

}  // namespace pelk
