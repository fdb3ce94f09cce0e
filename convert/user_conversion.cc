/*
 * Converts TAVI's users.dat in one pass. Each record is decoded, and a record that is not skipped
 * goes through ConvertUser and is appended to pelkusr.dat along with its index entry; its
 * conference entries are encoded into the next row of the pointer table. Every record, skipped or
 * not, adds one entry to UserNumberMap and one to MessageNames, so both stay indexed by TAVI user
 * number. The pointer table is finished and both writers are flushed before the files are closed.
 */
#include "convert/user_conversion.h"

#include "convert/pointer_conversion.h"
#include "convert/progress.h"
#include "convert/tavi_files.h"
#include "platform/record_io.h"

namespace pelk {
namespace {

// Only 2 and 6 give a nonzero result.
uint8_t MapByte163(uint8_t v) { return v == 2 ? 2 : v == 6 ? 1 : 0; }

// Values 2 and 3 both give 2, and 4, 9 and 10 all give 1. Any value not listed, 0 included, gives
// 0.
uint8_t MapByte124(uint8_t v) {
  switch (v) {
    case 8: return 3;
    case 2:
    case 3: return 2;
    case 4:
    case 9:
    case 10: return 1;
    default: return 0;
  }
}

// Bit 0 is the lowest bit; flags 0x24, for example, have bits 2 and 5 set.
bool Flag(uint8_t flags, int k) { return (flags >> k) & 1; }

}  // namespace

UserRecord ConvertUser(const TaviUserRecord& t) {
  UserRecord r;
  ConvertUser(t, r);
  return r;
}

void ConvertUser(const TaviUserRecord& t, UserRecord& r) {
  // Conference 0's flag byte feeds both Byte186 and Byte211.
  uint8_t conference0_flags = t.Conferences[0].Flags;
  r.Name = t.Name;
  r.Text62 = t.Text93;
  r.Text71 = t.Text31;
  r.Text102 = t.Text62;
  r.Text133 = t.Text125;
  r.Text150 = t.Text142;
  r.Bytes168 = t.Bytes102;
  r.Word174 = t.Word166;
  r.Word176 = t.Word114;
  r.Word178 = t.Word116;
  r.Word180 = t.Word118;
  r.Word182 = t.Word188;
  r.Word184 = t.Word190;
  r.Byte186 = Flag(conference0_flags, 5) ? 1 : 0;
  r.Byte187 = MapByte163(t.Byte163);
  r.Byte188 = t.Byte120;
  r.Byte189 = t.Byte160;
  r.Byte190 = t.Byte161;
  r.Byte191 = t.Byte159 != 0 ? 3 : 0;
  r.Byte192 = MapByte124(t.Byte124);
  r.Byte196 = t.Byte268 == 2 ? 2 : 1;
  r.Long197 = t.Long270;
  r.Long201 = t.Long260;
  r.Byte205 = t.Byte172 != 0 ? 1 : 0;
  r.Word206 = t.Word192;
  r.Byte208 = t.Byte160;
  r.Byte209 = 1;
  // Bit 3 takes precedence over bit 2: both set gives 0, bit 2 alone gives 1, and neither gives 3.
  r.Byte211 = Flag(conference0_flags, 3) ? 0 : Flag(conference0_flags, 2) ? 1 : 3;
  // 0xFFFF becomes 0; any other value is copied.
  r.Word212 = t.Word177 == 0xFFFF ? 0 : t.Word177;
}

std::string_view MessageName(std::string_view tavi_name) {
  // "ABC/JOE" gives "JOE". A name shorter than four characters, or one with another fourth
  // character, comes back whole. The result views the characters of tavi_name.
  if (tavi_name.size() >= 4 && tavi_name[3] == '/') return tavi_name.substr(4);
  return tavi_name;
}

TaviUsers ConvertUsers(Context& ctx, int high_conference) {
  const std::string& dir = ctx.config.MainDir;
  auto tavi_file = ctx.fs.Open(InDir(dir, TaviUsersName()), OpenMode::kReadWrite);
  auto users_file = ctx.fs.Create(InDir(dir, PelkUsersName()));
  auto index_file = ctx.fs.Create(InDir(dir, PelkUsersIndexName()));
  RecordReader in(*tavi_file, TaviUserRecord::kSize);
  BufferedWriter users_out(*users_file);
  BufferedWriter index_out(*index_file);

  TaviUsers users;
  // The size divided by the record size, rounded down, sizes both maps and the pointer table ahead
  // of the loop.
  size_t expected = static_cast<size_t>(tavi_file->Size() / TaviUserRecord::kSize);
  users.UserNumberMap.reserve(expected);
  users.MessageNames.reserve(expected);
  users.pointer_records = PointerTable(static_cast<size_t>(high_conference) + 1, expected);
  uint16_t written = 0;
  // Reused on every pass, so decoding and converting keep their strings' room.
  TaviUserRecord t;
  UserRecord converted;
  for (auto bytes = in.Next(); !bytes.empty(); bytes = in.Next()) {
    // Zero-based number of the record just read, for the progress display.
    uint64_t n = in.count() - 1;
    TaviUserRecord::Decode(bytes, t);
    if (IsSkippedTaviUser(t)) {
      users.UserNumberMap.push_back(kNoUser);
    } else {
      ConvertUser(t, converted);
      auto record = converted.Encode();
      users_out.Append(record);
      index_out.Append(UserIndexEntry::Encode(record));
      auto row = users.pointer_records.NextUser();
      for (size_t c = 0; c < users.pointer_records.conferences(); ++c) {
        // Only the first conferences() entries of the TAVI record are encoded, each into its own
        // 4-byte slot of the row.
        UserPointer(t.Conferences[c]).EncodeTo(row.subspan(c * PointerRecord::kSize));
      }
      // The PELK number is the count of users written before this one.
      users.UserNumberMap.push_back(written++);
    }
    // Pushed for skipped users too, so that entry n stays TAVI user n.
    users.MessageNames.push_back(MessageName(t.Name));
    ShowRecordRead(ctx.out, n);
  }
  // Moves the last, partly filled block into place; without this call the final users' records
  // would be missing from Conference().
  users.pointer_records.Finish();
  users_out.Flush();
  index_out.Flush();
  users_file->Close();
  index_file->Close();
  tavi_file->Close();
  ShowLine(ctx.out);
  return users;
}

}  // namespace pelk
