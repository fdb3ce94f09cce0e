/*
 * Fills a fresh initial configuration from TAVI's: fields are copied, the sysop name is
 * upper-cased, and one path is split into folder and file name.
 */
#include "convert/config_conversion.h"

#include "common/text.h"
#include "convert/split_path.h"

namespace pelk {

ConfigRecord ConvertConfig(const TaviConfig& tavi) {
  ConfigRecord r = ConfigRecord::Initial();
  r.BbsName = tavi.BbsName;
  r.SysopName = UpperCase(tavi.SysopName);
  r.HighConference = tavi.HighConference;
  r.PathA = tavi.PathA;
  r.MainDir = tavi.MainDir;
  r.PathB = tavi.PathB;
  r.PathC = tavi.PathC;
  r.InfoDir = tavi.InfoDir;
  r.PathD = tavi.PathD;
  SplitPath split = SplitDosPath(tavi.SplitPath, 70, 12);
  r.SplitDir = split.dir;
  r.SplitName = split.name;
  r.WordD = tavi.Word331;
  // Any non-zero flag gives 2, and zero gives 0.
  r.OptionI = tavi.Flag333 != 0 ? 2 : 0;
  return r;
}

}  // namespace pelk
