#include "common/node_startup.h"

#include "common/config_file.h"
#include "platform/dos_error.h"

namespace pelk {

bool NodeStartUp(Context& ctx) {
  std::string path = "pelkcfg." + ctx.ConfigSuffix;
  auto probe = ctx.fs.TryOpen(path, OpenMode::kReadWrite);
  if (!probe) return false;
  probe->Close();
  ctx.config = LoadConfig(ctx.fs, path);
  // The housekeeping steps follow here.
  return true;
}

}  // namespace pelk
