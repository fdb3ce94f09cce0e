/*
 * Reads an order text into numbered entries and turns them into a NewPosition table.
 * ParseOrderText checks the text alone. It refuses a line that is not digits or that repeats a
 * number, and it keeps each entry's line. OrderToNewPosition is called once the last item is
 * known. It refuses a number beyond that item, naming its line, and then names the numbers never
 * given.
 */
#include "reorder/order_file.h"

#include <map>

#include "reorder/drag_list.h"

namespace pelk {
namespace {

// Blanks, tabs and CRs are stripped, so CR LF text reads like LF text; an all-space line comes
// back empty and is skipped.
std::string Trim(const std::string& text) {
  const char* space = " \t\r";
  size_t begin = text.find_first_not_of(space);
  if (begin == std::string::npos) return "";
  return text.substr(begin, text.find_last_not_of(space) - begin + 1);
}

std::string Where(const std::string& source, int line) {
  return source + " line " + std::to_string(line) + ": ";
}

}  // namespace

OrderList ParseOrderText(const std::string& text, const std::string& source) {
  OrderList order{source, {}};
  std::map<int, int> seen;  // number -> its line
  int line = 0;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    const std::string content = Trim(text.substr(pos, end - pos));
    // A trailing newline leaves pos at the text's size and ends the loop, so it adds no line; a
    // last line without one still counts.
    pos = end + 1;
    ++line;
    if (content.empty() || content[0] == '#') continue;
    if (content.find_first_not_of("0123456789") != std::string::npos) {
      throw OrderError(Where(source, line) + "\"" + content + "\" is not a number.");
    }
    // Seven digits are beyond any item number; no need to read more.
    const int number = content.size() > 7 ? 9999999 : std::stoi(content);
    if (auto it = seen.find(number); it != seen.end()) {
      throw OrderError(Where(source, line) + std::to_string(number) +
                       " is given twice (first on line " + std::to_string(it->second) + ").");
    }
    seen[number] = line;
    order.entries.push_back({line, number});
  }
  return order;
}

std::vector<uint16_t> OrderToNewPosition(const OrderList& order, int last, size_t capacity,
                                         const std::string& noun) {
  std::vector<uint16_t> new_position = IdentityOrder(capacity);
  std::vector<bool> given(last + 1, false);
  uint16_t position = 0;
  for (const OrderList::Entry& e : order.entries) {
    if (e.number > last) {
      throw OrderError(Where(order.source, e.line) + std::to_string(e.number) + " is not a " +
                       noun + " number (they are 0 to " + std::to_string(last) + ").");
    }
    given[e.number] = true;
    // Example: entries 2, 0, 1 give new_position[2] = 0, new_position[0] = 1 and new_position[1] =
    // 2.
    new_position[e.number] = position++;
  }
  std::string missing;
  int count = 0;
  for (int k = 0; k <= last; ++k) {
    if (given[k]) continue;
    // With last 9 and only 0 given, nine numbers are missing and the message reads "1, 2, 3, 4, 5
    // and 4 more".
    if (++count <= 5) missing += (missing.empty() ? "" : ", ") + std::to_string(k);
  }
  if (count > 0) {
    if (count > 5) missing += " and " + std::to_string(count - 5) + " more";
    throw OrderError(order.source + ": " + noun + (count > 1 ? "s " : " ") + missing +
                     (count > 1 ? " are" : " is") + " missing; every number from 0 to " +
                     std::to_string(last) + " must be given once.");
  }
  return new_position;
}

}  // namespace pelk
