// Names of the files the conversion reads and writes: two in the current
// directory, the rest in the main directory. TAVI names a conference's files
// with the two-digit form of its number (mtext.07); PELK's names are "0"
// followed by the same two digits, which is the three-digit form for
// conferences 0 to 99 (msgtext.007).
#pragma once

#include <string>

#include "common/text.h"

namespace pelk {

inline std::string TaviUsersName() { return "users.dat"; }
inline std::string TaviFileDirectoryName() { return "fildir"; }
inline std::string TaviMessageTextName(int c) { return "mtext." + TwoDigit(c); }
inline std::string TaviMessagesName(int c) { return "message." + TwoDigit(c); }

// In the current directory.
inline std::string ConvertedConfigName() { return "pelkcfg.1"; }
inline std::string AreaListName() { return "pelkfil.cfg"; }

inline std::string PelkUsersName() { return "pelkusr.dat"; }
inline std::string PelkUsersIndexName() { return "pelkusr.idx"; }
inline std::string FileDatabaseName() { return "pelkfil.dat"; }
inline std::string MessageTextName(int c) { return "msgtext.0" + TwoDigit(c); }
inline std::string MessageHeadersName(int c) { return "msgheade.0" + TwoDigit(c); }
inline std::string ConferencePointersName(int c) { return "msgusr.0" + TwoDigit(c); }

}  // namespace pelk
