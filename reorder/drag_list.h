// The drag-list editor: a full-screen list of 24 rows on which the sysop
// moves a cursor bar and, in dragging mode (Space), carries the item under
// it along. Escape ends it. The result is NewPosition: for every old item
// number j (0 to capacity - 1) the position at which item j now stands;
// entries beyond the last item keep their own index.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/console.h"

namespace pelk {

// `column`: screen column where a row begins (from 1); `width`: the item
// field's width; `capacity`: size of the returned table (>= items.size()).
std::vector<uint16_t> RunDragList(const std::vector<std::string>& items, int column,
                                  int width, size_t capacity, Console& console);

}  // namespace pelk
