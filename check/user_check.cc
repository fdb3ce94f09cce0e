// pelkusr.dat and its name index pelkusr.idx.
#include "check/checks.h"
#include "formats/user_record.h"
#include "platform/dos_error.h"
#include "platform/record_io.h"

namespace pelk {
namespace {

// Compares the index entries with the records, reading both files side by
// side a buffer at a time. A failed read of the index is the index's
// problem; one of the records ends the check of pelkusr.dat.
void CompareIndex(Board& b, RecordReader& users, uint64_t records, const std::string& idx_name) {
  auto idx = OpenToCheck(b, idx_name, {FindingKind::kProblem, "missing"});
  if (!idx) return;
  try {
    const uint64_t size = idx->Size();
    if (size != UserIndexEntry::kSize * records) {
      b.report.Problem(idx_name, std::to_string(size) + " bytes, where " + std::to_string(records) +
                                     " users need " +
                                     std::to_string(UserIndexEntry::kSize * records));
    }
    const uint64_t entries = std::min(size / UserIndexEntry::kSize, records);
    RecordReader index(*idx, UserIndexEntry::kSize);
    for (uint64_t k = 0; k < entries; ++k) {
      auto expected = UserIndexEntry::Encode(users.Next());
      auto entry = index.Next();
      if (entry[0] != expected[0] || entry[1] != expected[1]) {
        b.report.Problem(idx_name, [&] {
          return "entry " + std::to_string(k) + " is not the first two name bytes of user record " +
                 std::to_string(k);
        });
      }
    }
    idx->Close();
  } catch (const DosError& e) {
    if (e.path() != idx->path()) throw;
    b.report.Problem(idx_name,
                     "cannot be read to its end: " + FailureText(e));
  }
  b.report.EndFile(idx_name);
}

}  // namespace

void CheckUsers(Board& b) {
  const std::string dat_name = InDir(b.config.MainDir, "pelkusr.dat");
  CheckFile(b, dat_name, {FindingKind::kProblem, "missing"}, [&](File& dat) {
    const uint64_t size = dat.Size();
    const uint64_t records = size / UserRecord::kSize;
    if (size % UserRecord::kSize != 0) {
      b.report.Problem(dat_name, std::to_string(size) + " bytes, not a whole number of " +
                                     std::to_string(UserRecord::kSize) + "-byte user records (" +
                                     std::to_string(records) + " whole ones)");
    }
    if (records > 65535) {
      b.report.Problem(dat_name, std::to_string(records) +
                                     " users, more than user numbers (0 to 65534) can name");
    }
    b.users = static_cast<uint32_t>(std::min<uint64_t>(records, 65535));
    RecordReader users(dat, UserRecord::kSize);
    CompareIndex(b, users, records, InDir(b.config.MainDir, "pelkusr.idx"));
    // What the index does not reach (it may be missing or short) is read
    // too: a user base that cannot be read to its end is a problem whatever
    // its index holds.
    ReadThrough(dat);
  });
}

}  // namespace pelk
