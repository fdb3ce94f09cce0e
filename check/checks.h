// The checks of CHECK, one per group of the board's files. Each reads its
// files once from front to back through buffers and adds what it finds to
// the report; none of them writes, renames, removes or locks anything.
// They run in the order below, each using what the earlier ones learnt
// (the configuration, the number of users, the number of file areas).
#pragma once

#include <string>

#include "check/board.h"

namespace pelk {

// "pelkcfg." + suffix: loads the record into b.config and checks the folders
// it names. False when there is no configuration to check the board by.
bool CheckConfiguration(Board& b, const std::string& suffix);
// pelkusr.dat and pelkusr.idx; sets b.users.
void CheckUsers(Board& b);
// msgusr.NNN, msgtext.NNN and msgheade.NNN of every conference.
void CheckConferences(Board& b);
// pelkbmsg.cfg, when there is one.
void CheckConferenceList(Board& b);
// pelkfil.cfg, pelkfil.dat and pelkfil.idx; sets b.areas.
void CheckFileAreas(Board& b);
// pelknode., pelkevt., pelkstat.N and sysnote.
void CheckNodeFiles(Board& b);
// The journal of an interrupted update in the current folder.
void CheckJournal(Board& b);
// Names left by interrupted runs in the current folder (also without a
// configuration) and, with one, temporary names of the reorders and
// numbered files beyond the last conference or area in the board's folders.
void CheckLeftovers(Board& b, bool with_config);

}  // namespace pelk
