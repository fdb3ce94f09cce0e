#include "reorder/reorder.h"

#include "platform/dos_error.h"

namespace pelk {

void RunPcorder(Context& ctx) {
  ctx.out << "PCORDER is not available in this build yet.\n";
  throw ProgramExit(3);
}

void RunPforder(Context& ctx) {
  ctx.out << "PFORDER is not available in this build yet.\n";
  throw ProgramExit(3);
}

}  // namespace pelk
