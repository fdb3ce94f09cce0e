// A new order given as text instead of on the editor: the current numbers
// in their new order, one per line; blank lines and lines starting with "#"
// are ignored. Line i (counting only the numbers, from 0) names the item
// that gets number i. The text is read and its numbers checked before the
// board is looked at; that they are exactly the numbers 0 to the last item
// is checked once the items are known.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace pelk {

// What is wrong with an order, as a line for the sysop.
class OrderError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct OrderList {
  struct Entry {
    int line;    // from 1
    int number;  // an item's current number
  };
  std::string source;  // the file's name, for messages
  std::vector<Entry> entries;
};

// The numbers of an order text. Throws OrderError naming the line that is
// not a number or repeats an earlier one.
OrderList ParseOrderText(const std::string& text, const std::string& source);

// NewPosition (`capacity` entries) for items 0 to `last`; `noun` names an
// item ("conference", "file area"). Throws OrderError for a number beyond
// the last item (naming its line) or for numbers that are missing.
std::vector<uint16_t> OrderToNewPosition(const OrderList& order, int last, size_t capacity,
                                         const std::string& noun);

}  // namespace pelk
