// The pelkbmsg.cfg renumbering on any text: the first byte is the highest
// conference, the next ones seed the new order, the rest is the list. The
// rewrite must go through on a board in memory and give the lines that
// RenumberConferenceList gives; and renumbering by an order and then by its
// inverse must give what renumbering twice by the unchanged order gives
// (both leave every number in its three-digit form).
#include <algorithm>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz/support/check.h"
#include "fuzz/support/memory_file_system.h"
#include "platform/text_file.h"
#include "reorder/conference_list.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  const int high = data[0];
  std::mt19937 gen(data[1] | data[2] << 8);
  std::vector<uint16_t> order(high + 1);
  for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<uint16_t>(i);
  std::vector<uint16_t> identity = order;
  std::shuffle(order.begin(), order.end(), gen);
  std::vector<uint16_t> inverse(order.size());
  for (size_t i = 0; i < order.size(); ++i) inverse[order[i]] = static_cast<uint16_t>(i);

  auto text = std::make_shared<std::vector<uint8_t>>(data + 3, data + size);
  auto file = pelk::fuzzing::OpenBuffer(text);
  std::vector<std::string> lines = pelk::ReadAllLines(*file);

  auto there_and_back = pelk::RenumberConferenceList(
      pelk::RenumberConferenceList(lines, order, high), inverse, high);
  auto twice = pelk::RenumberConferenceList(
      pelk::RenumberConferenceList(lines, identity, high), identity, high);
  FUZZ_CHECK(there_and_back == twice);

  pelk::fuzzing::MemoryFileSystem fs;
  fs.Put("pelkbmsg.cfg", *text);
  pelk::RewriteConferenceList(fs, order, high);
  FUZZ_CHECK(!fs.Exists("pelkbmsg.tmp"));
  std::string want;
  for (const auto& line : pelk::RenumberConferenceList(lines, order, high)) want += line + "\r\n";
  const std::vector<uint8_t>& got = *fs.Get("pelkbmsg.cfg");
  FUZZ_CHECK(std::string(got.begin(), got.end()) == want);
  return 0;
}
