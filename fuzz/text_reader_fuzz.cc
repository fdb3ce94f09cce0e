// TextReader over a byte buffer against a reference of the rules: lines end
// at CR LF, LF or a lone CR, a last line without a break counts, a Ctrl-Z
// ends the file, and a line keeps at most `limit` characters.
#include <memory>
#include <string>
#include <vector>

#include "fuzz/support/check.h"
#include "fuzz/support/memory_file_system.h"
#include "platform/text_file.h"

namespace {

std::vector<std::string> Reference(const std::vector<uint8_t>& bytes, size_t limit) {
  std::string text(bytes.begin(), bytes.end());
  text = text.substr(0, text.find('\x1a'));
  std::vector<std::string> lines;
  size_t i = 0;
  while (i < text.size()) {
    size_t end = text.find_first_of("\r\n", i);
    std::string line;
    if (end == std::string::npos) {
      line = text.substr(i);
      i = text.size();
    } else {
      line = text.substr(i, end - i);
      i = end + ((text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ? 2 : 1);
    }
    lines.push_back(line.substr(0, limit));
  }
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  size_t limit = data[0];
  auto bytes = std::make_shared<std::vector<uint8_t>>(data + 1, data + size);
  auto file = pelk::fuzzing::OpenBuffer(bytes);
  pelk::TextReader reader(*file);
  std::vector<std::string> got;
  std::string line;
  while (reader.ReadLine(line, limit)) {
    got.push_back(line);
    FUZZ_CHECK(got.size() <= bytes->size());
  }
  FUZZ_CHECK(got == Reference(*bytes, limit));
  return 0;
}
