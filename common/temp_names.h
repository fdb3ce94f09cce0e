// The names the program gives its own files while it works. None of them
// matches "pelkcfg.*", and each is removed again by the run that made it
// (or, after a crash, by the run that finishes the update).
#pragma once

namespace pelk {

// Current folder: the new conference list and file-area list.
inline constexpr const char* kConferenceListTemp = "pelkbmsg.tmp";
inline constexpr const char* kAreaListTemp = "pelkfil.tmp";
// Beside a configuration file that is written anew.
inline constexpr const char* kConfigTemp = "pelksave.tmp";
// Current folder: PUPDATE's new configuration files, "pelkupd.1" and on.
inline constexpr const char* kUpgradeTempBase = "pelkupd.";
// Current folder: a node file the start-up creates (pelkevt., pelkstat.N).
inline constexpr const char* kNodeFileTemp = "pelknew.tmp";
// MainDir: a new pelkfil.dat and a new pelkfil.idx.
inline constexpr const char* kFileDatabaseTemp = "pelkdat.tmp";
inline constexpr const char* kIndexTemp = "pelkidx.tmp";

}  // namespace pelk
