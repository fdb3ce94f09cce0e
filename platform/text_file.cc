/*
 * TextReader pulls 64 KB blocks through Peek, and Get only advances past what Peek showed. Once
 * the end or a Ctrl-Z is seen, eof_ keeps every later call at the end. TextWriter only adds CR LF
 * through a BufferedWriter.
 */
#include "platform/text_file.h"

namespace pelk {

TextReader::TextReader(File& file) : file_(file), buf_(1 << 16) {}

int TextReader::Peek() {
  if (eof_) return -1;
  if (pos_ == end_) {
    end_ = file_.ReadSome(buf_);
    pos_ = 0;
    if (end_ == 0) {
      eof_ = true;
      return -1;
    }
  }
  // pos_ is not advanced, and eof_ stops any further read, so bytes after a Ctrl-Z are never seen.
  if (buf_[pos_] == 26) {
    eof_ = true;
    return -1;
  }
  return buf_[pos_];
}

int TextReader::Get() {
  int c = Peek();
  if (c >= 0) ++pos_;
  return c;
}

bool TextReader::ReadLine(std::string& line, size_t limit) {
  line.clear();
  // Only an end seen before any byte means no line, so a last line without a break is still
  // returned.
  if (Peek() < 0) return false;
  for (;;) {
    int c = Get();
    if (c < 0 || c == '\n') return true;
    if (c == '\r') {
      // CR LF is one break, while a lone CR ends the line by itself.
      if (Peek() == '\n') Get();
      return true;
    }
    // Characters beyond the limit are still consumed, so the next line starts after the break.
    if (line.size() < limit) line += static_cast<char>(c);
  }
}

void TextWriter::WriteLine(const std::string& line) {
  out_.Append(std::span<const uint8_t>(
      reinterpret_cast<const uint8_t*>(line.data()), line.size()));
  static const uint8_t kBreak[] = {'\r', '\n'};
  out_.Append(kBreak);
}

std::vector<std::string> ReadAllLines(File& file, size_t limit) {
  TextReader reader(file);
  std::vector<std::string> lines;
  std::string line;
  while (reader.ReadLine(line, limit)) lines.push_back(line);
  return lines;
}

}  // namespace pelk
