#include "upgrade/pupdate.h"

#include "platform/dos_error.h"

namespace pelk {

void RunPupdate(Context& ctx) {
  ctx.out << "PUPDATE is not available in this build yet.\n";
  throw ProgramExit(3);
}

}  // namespace pelk
