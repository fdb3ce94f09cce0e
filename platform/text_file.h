// Text files as DOS programs write and read them. TextReader reads lines
// ended by CR LF, LF or a lone CR, accepts a last line without a break, and
// stops at a Ctrl-Z (26); a line longer than the caller's limit keeps its
// first characters and the rest of it is skipped. TextWriter ends every line
// with CR LF and writes through a buffer: call Flush() before closing.
#pragma once

#include <string>
#include <vector>

#include "platform/file_system.h"
#include "platform/record_io.h"

namespace pelk {

class TextReader {
 public:
  explicit TextReader(File& file);

  // Reads the next line into `line` (without its break); false at the end.
  bool ReadLine(std::string& line, size_t limit = 255);

 private:
  int Get();   // next byte, or -1 at the end
  int Peek();

  File& file_;
  std::vector<uint8_t> buf_;
  size_t pos_ = 0;
  size_t end_ = 0;
  bool eof_ = false;
};

class TextWriter {
 public:
  explicit TextWriter(File& file) : out_(file) {}
  void WriteLine(const std::string& line);
  void Flush() { out_.Flush(); }

 private:
  BufferedWriter out_;
};

// All lines of a text file, each cut to `limit` characters.
std::vector<std::string> ReadAllLines(File& file, size_t limit = 255);

}  // namespace pelk
