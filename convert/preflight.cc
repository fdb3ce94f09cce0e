/*
 * Checks a TAVI installation before the conversion changes anything, so that its errors and
 * refusals come first. ScanInstallation refuses tables past TAVI's limits and then opens the
 * users, each conference's messages and the file directory in the run's order. It fills a Pt2pPlan
 * with record counts, placeholder counts and, on request, how many records will be converted.
 * Every message record goes through the same check the conversion applies. CheckBeforeFirstChange
 * walks the outputs in the order they are written and lists the existing ones that will be
 * replaced.
 */
#include "convert/preflight.h"

#include "common/temp_names.h"
#include "common/replace_file.h"
#include "common/text.h"
#include "convert/file_directory_conversion.h"
#include "convert/message_conversion.h"
#include "convert/tavi_files.h"
#include "convert/user_conversion.h"
#include "formats/config_record.h"
#include "formats/tavi_file_entry.h"
#include "formats/tavi_message.h"
#include "formats/tavi_user.h"
#include "platform/dos_error.h"
#include "platform/record_io.h"

namespace pelk {
namespace {

[[noreturn]] void Refuse(std::ostream& out, const std::string& line) {
  out << line << '\n';
  // The flush comes before the throw so that the line is out before the program exits.
  out.flush();
  throw ProgramExit(kExitBeyondTaviLimits);
}

// A record file opened as the run opens it (for reading and writing), once
// it is known to hold whole records.
struct RecordFile {
  std::unique_ptr<File> file;
  uint64_t records = 0;
};

RecordFile OpenRecordFile(FileSystem& fs, const std::string& path, size_t record_size) {
  // The file is opened read-write, as the run opens it, so that a file the run could not open
  // fails here too.
  RecordFile r{fs.Open(path, OpenMode::kReadWrite)};
  uint64_t size = r.file->Size();
  // A size that is not a whole number of records fails with the error a read of the last record
  // would give; an empty file gives 0 records.
  if (size % record_size != 0) {
    throw DosError(kReadPastEnd, "read", path, "its last record is incomplete");
  }
  r.records = size / record_size;
  return r;
}

void ScanUsers(FileSystem& fs, std::ostream& out, Pt2pPlan& plan, bool count) {
  RecordFile users = OpenRecordFile(fs, InDir(plan.tavi.MainDir, TaviUsersName()),
                                    TaviUserRecord::kSize);
  if (users.records > kMaxTaviUsers) {
    Refuse(out, "Cannot convert: users.dat holds " +
                    IntToStr(static_cast<int32_t>(users.records)) + " users, more than 16384.");
  }
  // ScanConference checks message parties against this count.
  plan.tavi_users = users.records;
  if (count) {
    // When `count` is false, users_converted stays unset and the file is not read.
    plan.users_converted = 0;
    RecordReader in(*users.file, TaviUserRecord::kSize);
    for (auto record = in.Next(); !record.empty(); record = in.Next()) {
      // Only the two marks are pulled from the encoded record, without decoding the whole user.
      auto [name_byte4, byte169] = TaviUserRecord::MarksOf(record);
      if (!IsSkippedTaviUser(name_byte4, byte169)) ++*plan.users_converted;
    }
  }
  users.file->Close();
}

void ScanConference(FileSystem& fs, const Pt2pPlan& plan, int c, Pt2pPlan::Conference& conf) {
  const std::string& dir = plan.tavi.MainDir;
  std::string source = InDir(dir, TaviMessagesName(c));
  std::string users_path = InDir(dir, TaviUsersName());
  RecordFile messages = OpenRecordFile(fs, source, TaviMessage::kSize);
  conf.messages = messages.records;
  // The same numbering the converter uses, so the placeholders counted here match what the run
  // writes.
  MessageNumbering numbering;
  RecordReader in(*messages.file, TaviMessage::kSize);
  for (auto record = in.Next(); !record.empty(); record = in.Next()) {
    // Accumulates onto the value the conference starts with, which is the default after the resize
    // in ScanInstallation.
    conf.placeholders += numbering.Before(TaviMessage::NumberOf(record)).count;
    // Throws the same DosError the conversion would throw for this record.
    CheckMessageRecord(record, plan.tavi_users, users_path, source);
  }
  messages.file->Close();
}

void ScanFileDirectory(FileSystem& fs, Pt2pPlan& plan, bool count) {
  RecordFile entries = OpenRecordFile(fs, InDir(plan.tavi.MainDir, TaviFileDirectoryName()),
                                      TaviFileEntry::kSize);
  plan.file_entries = entries.records;
  if (count) {
    plan.files_converted = 0;
    RecordReader in(*entries.file, TaviFileEntry::kSize);
    for (auto record = in.Next(); !record.empty(); record = in.Next()) {
      // Reads only the used byte and the area number, the two fields IsConvertedEntry needs.
      auto [used, area] = TaviFileEntry::UseOf(record);
      if (IsConvertedEntry(used, area)) ++*plan.files_converted;
    }
  }
  entries.file->Close();
}

// The files the run writes, checked in the order it writes them.
class OutputCheck {
 public:
  OutputCheck(FileSystem& fs, std::vector<std::string>& replaced)
      : fs_(fs), replaced_(replaced) {}

  // A file created anew (an existing one emptied).
  void Create(const std::string& path) {
    fs_.CheckCreatable(path, "create");
    // A path that exists is listed only once the check has passed, so a failing check lists
    // nothing for it.
    if (fs_.Exists(path)) replaced_.push_back(path);
  }
  // A file written whole under a temporary name and put in its place.
  void Replace(const std::string& path, const std::string& temp) {
    CheckReplaceable(fs_, path, temp);
    if (fs_.Exists(path)) replaced_.push_back(path);
  }
  // A rename that never replaces a file.
  void Rename(const std::string& from, const std::string& to) {
    if (!fs_.Exists(from)) throw DosError(kFileNotFound, "rename", from);
    // A rename must not replace anything, so an existing target fails with access denied.
    if (fs_.Exists(to)) {
      throw DosError(kAccessDenied, "rename", from, "to " + to + ": the name is taken");
    }
    try {
      fs_.CheckCreatable(to, "rename");
    } catch (const DosError& e) {
      // Keeps the code from CheckCreatable but reports the failure as part of the rename, naming
      // both paths.
      throw DosError(e.code(), "rename", from, "to " + to);
    }
  }

 private:
  FileSystem& fs_;
  std::vector<std::string>& replaced_;
};

}  // namespace

TaviConfig ReadTaviConfig(FileSystem& fs, const std::string& path) {
  auto file = fs.Open(path, OpenMode::kReadWrite);
  std::array<uint8_t, TaviConfig::kSize> bytes;
  // ReadExact takes exactly kSize bytes.
  file->ReadExact(bytes);
  file->Close();
  return TaviConfig::Decode(bytes);
}

Pt2pPlan ScanInstallation(FileSystem& fs, std::ostream& out, const std::string& config_path,
                          const TaviConfig& tavi, bool count_all) {
  // Checked before any file is opened, since the conference tables index by conference number.
  if (tavi.HighConference >= TaviConfig::kConferences) {
    Refuse(out, "Cannot convert: the highest conference is " +
                    IntToStr(tavi.HighConference) + ", TAVI's tables end at 75.");
  }
  if (tavi.HighFileArea >= TaviConfig::kFileAreas) {
    Refuse(out, "Cannot convert: the highest file area is " +
                    IntToStr(tavi.HighFileArea) + ", TAVI's tables end at 157.");
  }
  Pt2pPlan plan;
  plan.config_path = config_path;
  plan.tavi = tavi;
  ScanUsers(fs, out, plan, count_all);
  // One entry for each conference 0 to the highest, so plan.conferences[c] exists for every c in
  // the loop.
  plan.conferences.resize(static_cast<size_t>(plan.high_conference()) + 1);
  for (int c = 0; c <= plan.high_conference(); ++c) {
    ScanConference(fs, plan, c, plan.conferences[c]);
  }
  ScanFileDirectory(fs, plan, count_all);
  return plan;
}

void CheckBeforeFirstChange(FileSystem& fs, Pt2pPlan& plan) {
  const std::string& dir = plan.tavi.MainDir;
  // Cleared so that calling this again does not list a file twice.
  plan.replaced.clear();
  OutputCheck check(fs, plan.replaced);
  // Same order as the run: config, users, user index, then each conference's text rename and
  // headers, the file database, the area list, and last the pointer files.
  check.Replace(ConvertedConfigName(), kConfigTemp);
  check.Create(InDir(dir, PelkUsersName()));
  check.Create(InDir(dir, PelkUsersIndexName()));
  for (int c = 0; c <= plan.high_conference(); ++c) {
    // Each conference's rename is checked just before its headers, the order in which
    // ConvertMessageBases handles them.
    check.Rename(InDir(dir, TaviMessageTextName(c)), InDir(dir, MessageTextName(c)));
    check.Create(InDir(dir, MessageHeadersName(c)));
  }
  check.Create(InDir(dir, FileDatabaseName()));
  check.Replace(AreaListName(), kAreaListTemp);
  for (int c = 0; c <= plan.high_conference(); ++c) {
    check.Create(InDir(dir, ConferencePointersName(c)));
  }
}

}  // namespace pelk
