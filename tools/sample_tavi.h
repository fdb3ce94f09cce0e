// Writes a TAVI installation for demonstrations and benchmarks: the
// configuration file tavi.cfg in a folder and, in its sub-folder MAIN,
// users.dat, mtext.NN and message.NN for every conference, and fildir. The
// small sample looks like a real board: a few dozen users (some deleted,
// some with code page 437 Nordic letters), conferences with gaps in their
// message numbers and one without messages, file entries in several areas,
// some of them unused. The large one is as big as TAVI allows: 16384 users,
// 76 conferences with thousands of messages each, tens of thousands of file
// entries. The contents are fixed: the same call writes the same bytes.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "formats/tavi_config.h"
#include "formats/tavi_file_entry.h"
#include "formats/tavi_message.h"
#include "formats/tavi_user.h"
#include "platform/host_file_system.h"
#include "platform/record_io.h"

namespace pelk::sample {

// Sizes of one sample. Conferences run from 0 to high_conference and file areas from 0 to
// high_file_area, so both high values are inclusive.
struct Shape {
  int users;
  int high_conference;
  // A conference gets between half of this and one and a half times it, less one, messages: 24
  // gives 12 to 35.
  int messages_per_conference;
  int high_file_area;
  int file_entries;
};

// Small: 36 users, conferences 0 to 5, areas 0 to 4 and 40 file entries. WriteConference treats
// any shape with fewer than 100 users as the small one.
inline constexpr Shape kSmall{36, 5, 24, 4, 40};
inline constexpr Shape kLarge{16384, 75, 2500, 157, 40000};

// A little pseudo-random generator, fixed so that samples repeat.
class Dice {
 public:
  // A linear congruential step on the state, then the bits above the low eight taken modulo sides,
  // so sides must be at least 1. Every call advances the state, so adding, removing or reordering
  // any roll changes every later value of the sample.
  uint32_t Roll(uint32_t sides) {
    state_ = state_ * 1103515245u + 12345u;
    return (state_ >> 8) % sides;
  }

 private:
  // Every Dice starts from this state, so a fresh Dice repeats the same sequence.
  uint32_t state_ = 1992;
};

// The 48-bit real of an integer.
inline Real48 ToReal48(int32_t value) {
  // Byte 0 holds the exponent biased by 129. Bytes 1 to 5 hold the fraction below the leading 1
  // bit, least significant byte first, and bit 7 of byte 5 holds the sign. Zero is all zero bytes.
  // For 5: top is 2, the fraction is 1 shifted left by 37, byte 0 is 131 and byte 5 is 0x20.
  Real48 r{};
  if (value == 0) return r;
  // Widened to 64 bits before negating, so the most negative int32 also gets a magnitude.
  uint64_t magnitude = value < 0 ? -static_cast<int64_t>(value) : value;
  int top = 63 - __builtin_clzll(magnitude);
  // Drops the leading 1 and aligns the rest so it fills 39 bits, leaving bit 39 (the top bit of
  // byte 5) free for the sign.
  uint64_t fraction = (magnitude - (uint64_t{1} << top)) << (39 - top);
  r[0] = static_cast<uint8_t>(129 + top);
  for (int i = 0; i < 5; ++i) r[1 + i] = static_cast<uint8_t>(fraction >> (8 * i));
  if (value < 0) r[5] |= 0x80;
  return r;
}

// Code page 437 letters: a-ring, a-umlaut, o-umlaut in lower and upper case.
inline const std::string kRing = "\x86", kAuml = "\x84", kOuml = "\x94";
inline const std::string kRingUp = "\x8F", kAumlUp = "\x8E", kOumlUp = "\x99";

inline std::string UserName(int n) {
  static const std::vector<std::string> first = {
      "Matti", kAumlUp + "ke", "Lasse", kOumlUp + "rjan", "Kirsi", kRingUp + "sa",
      "Pekka", "Tuula", "Bj" + kOuml + "rn", "Sanna", "J" + kAuml + "rvi", "Leena"};
  static const std::vector<std::string> last = {
      "Virtanen", "Str" + kOuml + "m", "M" + kAuml + "kinen", "Lindqvist",
      "H" + kAuml + "m" + kAuml + "l" + kAuml + "inen", "Nyg" + kRing + "rd",
      "Korhonen", "Sj" + kOuml + "berg", "Laine"};
  // There are 12 first names and 9 last names. The last-name index adds n/3, so the two lists do
  // not advance in step: n = 4 takes first[4] and last[5].
  std::string name = first[n % first.size()] + " " + last[(n / 3 + n) % last.size()];
  // From 108 on, the number of first and last name pairs, each name carries its number.
  if (n >= static_cast<int>(first.size() * last.size())) name += " " + std::to_string(n);
  return name;
}

inline TaviConfig Configuration(const Shape& shape) {
  static const char* conferences[] = {
      "Yleinen", "Ohjelmointi", "Osto ja myynti", "Sysop-asiat", "Pelit",
      "Tekniikka ja elektroniikka", "Modeemit", "Musiikki"};
  static const char* areas[] = {"Uploads", "Utilities", "Games", "Text files",
                                "Pictures", "Sound"};
  TaviConfig t;
  t.BbsName = "Kaamos BBS";
  t.SysopName = "Sysop " + kRing + "ke J" + kAuml + "rvinen";
  t.HighConference = static_cast<uint16_t>(shape.high_conference);
  t.HighFileArea = static_cast<uint16_t>(shape.high_file_area);
  t.Word331 = 300;
  t.Flag333 = 1;
  t.MainDir = "MAIN\\";
  t.InfoDir = "MAIN\\INFO\\";
  t.PathC = "C:\\TAVI\\UPLOAD\\";
  t.SplitPath = "C:\\TAVI\\DOORS\\DOORWAY.EXE";
  t.PathD = "C:\\TAVI\\TEMP\\";
  t.PathA = "C:\\TAVI\\TAVI.BAT";
  t.PathB = "C:\\TAVI\\WELCOME\\";
  // Fills every conference slot of the configuration, not only those up to high_conference. The
  // flag byte wraps, so conference 7 gets 259 truncated to 3.
  for (size_t c = 0; c < TaviConfig::kConferences; ++c) {
    t.ConferenceNames[c] = c < 8 ? conferences[c] : "Conference " + std::to_string(c);
    t.ConferenceFlags[c] = static_cast<uint8_t>(c * 37);
    t.ConferenceWords[c] = static_cast<uint16_t>(c * 10);
  }
  for (size_t a = 0; a < TaviConfig::kFileAreas; ++a) {
    t.FileAreaNames[a] = a < 6 ? areas[a] : "Area " + std::to_string(a);
  }
  return t;
}

inline TaviUserRecord User(int n, Dice& dice) {
  TaviUserRecord u;
  u.Name = UserName(n);
  if (n % 11 == 7) u.Name = "DEL/" + u.Name;  // deleted: "/" as fourth character
  if (n % 13 == 9) u.Byte169 = 1;             // deleted by its flag
  u.Text31 = "Oulu";
  u.Text62 = "Rautatienkatu " + std::to_string(n % 40 + 1);
  u.Text93 = "SALA" + std::to_string(n % 100);
  u.Bytes102 = {static_cast<uint8_t>(n), 3, 14, 15, 92, 65};
  u.Word114 = static_cast<uint16_t>(dice.Roll(500));
  u.Word116 = static_cast<uint16_t>(dice.Roll(500));
  u.Word118 = static_cast<uint16_t>(dice.Roll(60));
  u.Byte120 = static_cast<uint8_t>(dice.Roll(2));
  u.Byte124 = static_cast<uint8_t>(dice.Roll(11));
  u.Text125 = "981-" + std::to_string(100000 + n);
  u.Text142 = "90-" + std::to_string(200000 + n);
  u.Byte159 = static_cast<uint8_t>(dice.Roll(2));
  u.Byte160 = static_cast<uint8_t>(dice.Roll(24) + 1);
  u.Byte161 = static_cast<uint8_t>(dice.Roll(80));
  u.Byte163 = static_cast<uint8_t>(dice.Roll(8));
  // User 0 gets 255 without a roll, so it uses one roll fewer than the other users. Every fifth
  // user's Word177 below does the same, so these conditions shift all later values.
  u.Word166 = static_cast<uint16_t>(n == 0 ? 255 : dice.Roll(100));
  u.Byte172 = static_cast<uint8_t>(dice.Roll(2));
  u.Word177 = n % 5 == 0 ? 0xFFFF : static_cast<uint16_t>(dice.Roll(1000));
  u.Word188 = static_cast<uint16_t>(dice.Roll(30000));
  u.Word190 = static_cast<uint16_t>(dice.Roll(30000));
  u.Word192 = static_cast<uint16_t>(dice.Roll(100));
  u.Long260 = dice.Roll(5000000);
  u.Byte268 = static_cast<uint8_t>(dice.Roll(3));
  u.Long270 = dice.Roll(9000000);
  for (auto& e : u.Conferences) {
    uint32_t kind = dice.Roll(10);
    // Two kinds in ten give -1 and one gives -2. Only the rest roll again, for a pointer below
    // 3000.
    e.Pointer = kind < 2 ? -1 : kind < 3 ? -2 : static_cast<int16_t>(dice.Roll(3000));
    e.Flags = static_cast<uint8_t>(dice.Roll(256));
  }
  return u;
}

inline void WriteFileOfRecords(FileSystem& fs, const std::string& path,
                               const std::vector<uint8_t>& bytes) {
  auto file = fs.Create(path);
  file->Write(bytes);
  file->Close();
}

template <size_t N>
void Add(std::vector<uint8_t>& out, const std::array<uint8_t, N>& record) {
  out.insert(out.end(), record.begin(), record.end());
}

inline void WriteConference(FileSystem& fs, int c, const Shape& shape, Dice& dice) {
  // A two-digit suffix made from the last two digits of c + 100: conference 5 gives "05" and 75
  // gives "75".
  std::string nn = std::to_string(c + 100).substr(1);
  std::vector<uint8_t> texts, records;
  // Conference 4 of the small sample has no messages.
  int count = shape.users < 100 && c == 4 ? 0
              : shape.messages_per_conference / 2 +
                    static_cast<int>(dice.Roll(shape.messages_per_conference));
  // Message numbers start between 1 and 50 and mostly rise by one. One roll in six leaves a gap
  // instead, a step of 2 to 4.
  int number = 1 + static_cast<int>(dice.Roll(50));
  for (int i = 0; i < count; ++i) {
    TaviMessage m;
    m.Number = static_cast<int16_t>(number);
    number += dice.Roll(6) == 0 ? 2 + static_cast<int>(dice.Roll(3)) : 1;  // gaps
    m.FirstFlag = static_cast<uint8_t>(dice.Roll(3) == 0);
    m.SecondFlag = static_cast<uint8_t>(dice.Roll(4) == 0);
    m.Sender = static_cast<int16_t>(dice.Roll(shape.users));
    // One message in three has -1 as addressee; the greeting below then uses user 0's name.
    m.Addressee = dice.Roll(3) == 0 ? -1 : static_cast<int16_t>(dice.Roll(shape.users));
    m.Subject = i % 7 == 3 ? "Re: K" + kAuml + "ytt" + kOuml + "j" + kAuml + "rjestelm" + kAuml
                           : "Viesti " + std::to_string(i) + " alueella " + nn;
    // Year 93 with days 1 to 28, so every date is valid in any month.
    m.DateTime = {93, static_cast<uint8_t>(1 + dice.Roll(12)),
                  static_cast<uint8_t>(1 + dice.Roll(28)), static_cast<uint8_t>(dice.Roll(24)),
                  static_cast<uint8_t>(dice.Roll(60)), 0};
    // The links are computed from number after it has already moved past this message. The i > 0
    // test skips the roll for the first message.
    m.Link46 = i > 0 && dice.Roll(3) == 0 ? static_cast<int16_t>(number - 2) : -1;
    m.Link48 = dice.Roll(5) == 0 ? static_cast<int16_t>(number + 1) : -1;
    m.Link50 = dice.Roll(5) == 0 ? static_cast<int16_t>(number + 3) : -1;
    std::string text = "Terve " + UserName(m.Addressee < 0 ? 0 : m.Addressee) +
                       "!\r\nT" + kAuml + "m" + kAuml + " on viesti " + std::to_string(i) +
                       ".\r\n";
    // Texts are packed end to end in mtext, so each message's position is the byte count written
    // before it. TextLen is the length in bytes, each Nordic letter being one byte.
    m.TextPos = ToReal48(static_cast<int32_t>(texts.size()));
    m.TextLen = static_cast<uint16_t>(text.size());
    texts.insert(texts.end(), text.begin(), text.end());
    Add(records, m.Encode());
  }
  // Both files are written even when count is 0, so conference 4 of the small sample gets two
  // empty files.
  WriteFileOfRecords(fs, "MAIN\\mtext." + nn, texts);
  WriteFileOfRecords(fs, "MAIN\\message." + nn, records);
}

inline TaviFileEntry FileEntry(int i, const Shape& shape, Dice& dice) {
  static const char* names[] = {"pkz204g.exe", "arj241a.exe", "doom1_9s.zip",
                                "tetris.zip", "k" "\x84" "yttis.txt",
                                "modeemit_ja_muut_laitteet.txt", "lha213.exe"};
  TaviFileEntry e;
  // Every 17th entry, starting from entry 5, is marked unused but is still filled in and written.
  e.Used = i % 17 == 5 ? 0 : 1;  // some entries are empty
  // The area is rolled for every entry, even one whose AreaNumber becomes -1, so the roll sequence
  // does not depend on i % 19.
  int area = static_cast<int>(dice.Roll(shape.high_file_area + 1));
  e.AreaNumber = static_cast<int16_t>(i % 19 == 11 ? -1 : area);
  std::string name = names[i % 7];
  // Three path forms in turn: a bare name, a name after a drive letter, and a full path whose
  // folder uses the rolled area.
  e.Path = i % 9 == 0   ? name
           : i % 9 == 1 ? "d:" + name
                        : "c:\\files\\area" + std::to_string(area) + "\\" + name;
  e.Description = i % 7 == 4 ? "K" + kAuml + "ytt" + kOuml + "ohje suomeksi" : "File " + std::to_string(i);
  // Only the month is rolled; the day and time are the same for every entry.
  e.DateTime = {94, static_cast<uint8_t>(1 + dice.Roll(12)), 1, 12, 0, 0};
  // From 1000 to 500999 bytes.
  e.FileSize = 1000 + dice.Roll(500000);
  e.UserNumber = i % 10 == 3 ? -1 : static_cast<int16_t>(dice.Roll(shape.users));
  e.Word129 = static_cast<uint16_t>(dice.Roll(50));
  e.Flag138 = static_cast<uint8_t>(dice.Roll(2));
  e.Word139 = i % 4 == 0 ? -1 : static_cast<int16_t>(dice.Roll(20));
  return e;
}

// Writes the installation into `folder` (created when missing).
inline void WriteInstallation(const std::string& folder, const Shape& shape) {
  // Creates MAIN as well. INFO sits inside MAIN to match the configuration's InfoDir.
  std::filesystem::create_directories(folder + "/MAIN/INFO");
  HostFileSystem fs(folder);
  // One Dice serves users, conferences and file entries in this fixed order, which is what makes
  // the bytes repeat.
  Dice dice;
  TaviConfig config = Configuration(shape);
  auto cfg = config.Encode();
  WriteFileOfRecords(fs, "tavi.cfg", std::vector<uint8_t>(cfg.begin(), cfg.end()));

  std::vector<uint8_t> users;
  for (int n = 0; n < shape.users; ++n) Add(users, User(n, dice).Encode());
  WriteFileOfRecords(fs, "MAIN\\users.dat", users);

  for (int c = 0; c <= shape.high_conference; ++c) WriteConference(fs, c, shape, dice);

  // The BBS finds an area's entries as one run: they are kept together,
  // in the order they were made.
  std::vector<TaviFileEntry> entries;
  for (int i = 0; i < shape.file_entries; ++i) entries.push_back(FileEntry(i, shape, dice));
  // Entries with AreaNumber -1 sort first. Because the sort is stable, each area's entries keep
  // their index order.
  std::stable_sort(entries.begin(), entries.end(),
                   [](const TaviFileEntry& a, const TaviFileEntry& b) {
                     return a.AreaNumber < b.AreaNumber;
                   });
  std::vector<uint8_t> bytes;
  for (const TaviFileEntry& e : entries) Add(bytes, e.Encode());
  WriteFileOfRecords(fs, "MAIN\\fildir", bytes);
}

}  // namespace pelk::sample
