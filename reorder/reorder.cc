#include "reorder/reorder.h"

#include "reorder/area_reorder.h"
#include "reorder/conference_reorder.h"
#include "reorder/drag_list.h"

namespace pelk {

void RunPcorder(Context& ctx) {
  CheckConferenceCount(ctx);
  std::vector<std::string> names = ReadConferenceNames(ctx);
  std::vector<uint16_t> new_position = RunDragList(
      names, kConferenceColumn, kConferenceWidth, kConferenceCapacity, *ctx.console);
  ApplyConferenceOrder(ctx, new_position);
}

void RunPforder(Context& ctx) {
  std::vector<std::string> lines = ReadAreaLines(ctx);
  std::vector<uint16_t> new_position =
      RunDragList(lines, kAreaColumn, kAreaWidth, kAreaCapacity, *ctx.console);
  ApplyAreaOrder(ctx, lines, new_position);
}

}  // namespace pelk
