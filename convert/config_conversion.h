// The configuration phase of PT2P: TAVI's configuration record becomes a
// system configuration record with every other field at its initial value.
// The path of a file in TAVI's configuration is split into SplitDir (drive
// and folders, at most 70 characters) and SplitName (at most 12).
#pragma once

#include "formats/config_record.h"
#include "formats/tavi_config.h"

namespace pelk {

ConfigRecord ConvertConfig(const TaviConfig& tavi);

}  // namespace pelk
