/*
 * Converts TAVI's file directory into PELK's file database, then writes the list of file-area
 * names. ConvertFileDirectory reads fildir one fixed-size record at a time and decodes each into
 * one reused entry. Each entry in use is converted into one reused FileRecord, encoded straight
 * into the buffered writer and marked with a '*'. If an error is thrown inside the loop, the
 * records already buffered are flushed before the error goes on. The area list is written only
 * after the database is flushed and both files are closed.
 */
#include "convert/file_directory_conversion.h"

#include "common/replace_file.h"
#include "common/temp_names.h"
#include "common/text.h"
#include "convert/keep_partial.h"
#include "convert/progress.h"
#include "convert/split_path.h"
#include "convert/tavi_files.h"
#include "platform/record_io.h"
#include "platform/text_file.h"

namespace pelk {
namespace {

void WriteAreaList(Context& ctx, const TaviConfig& tavi) {
  std::string text;
  // Only the low byte of HighFileArea counts, and the loop includes it: a high area of 3 gives
  // four CRLF-ended lines, for areas 0 to 3.
  int high = tavi.HighFileArea & 0xFF;
  for (int a = 0; a <= high; ++a) text += tavi.FileAreaNames[a] + "\r\n";
  // Part of PT2P's journaled update, whose commit flushes every output.
  ReplaceFileContent(ctx.fs, AreaListName(), kAreaListTemp,
                     std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()),
                     FileReplacement::Flush::kByTheJournal);
}

}  // namespace

std::optional<FileRecord> ConvertFileEntry(const TaviFileEntry& e, const TaviUsers& users) {
  FileRecord r;
  // Delegates to the overload below, so both forms accept and reject exactly the same entries.
  if (!ConvertFileEntry(e, users, r)) return std::nullopt;
  return r;
}

bool ConvertFileEntry(const TaviFileEntry& e, const TaviUsers& users, FileRecord& r) {
  // Returning before any field is written is what leaves `r` untouched for an entry not in use.
  if (!IsConvertedEntry(e.Used, e.AreaNumber)) return false;
  // Upper-casing leaves colons and backslashes alone, so the parts can be
  // upper-cased after the split.
  SplitDosPath(e.Path, 60, 12, r.FileDir, r.FileName);
  // The upper-casing also maps non-ASCII letters; in the test, \x86 becomes \x8F.
  UpperCaseInPlace(r.FileDir);
  UpperCaseInPlace(r.FileName);
  r.Description = e.Description;
  r.DateTime = e.DateTime;
  r.FileSize = e.FileSize;
  // A TAVI user who was not taken over, -1, or a number with no record all come back as kNoUser,
  // as the test checks.
  r.UserNumber = users.PelkUserOf(e.UserNumber);
  r.ValueA = e.Word129;
  r.AreaNumber = static_cast<uint16_t>(e.AreaNumber);
  // In the test, a nonzero Flag138 gives Kind 0 and a zero Flag138 gives Kind 2.
  r.Kind = e.Flag138 != 0 ? FileRecord::kKindRenumbered : FileRecord::kKindFixedArea;
  // Only -1 maps to 0. Any other negative value wraps in the cast, so -2 becomes 65534.
  r.ValueB = e.Word139 == -1 ? 0 : static_cast<uint16_t>(e.Word139);
  r.Conference = 0;
  // Every field is assigned so that the record, reused across the loop, carries nothing over from
  // the previous entry.
  r.Reserved = {};
  return true;
}

void ConvertFileDirectory(Context& ctx, const TaviConfig& tavi, const TaviUsers& users) {
  const std::string& dir = ctx.config.MainDir;
  auto in_file = ctx.fs.Open(InDir(dir, TaviFileDirectoryName()), OpenMode::kReadWrite);
  auto out_file = ctx.fs.Create(InDir(dir, FileDatabaseName()));
  RecordReader in(*in_file, TaviFileEntry::kSize);
  BufferedWriter out(*out_file);
  KeepWrittenOnFailure(out, [&] {
    TaviFileEntry entry;
    FileRecord record;
    // Next returns an empty span at the end of the file, which ends the loop.
    for (auto bytes = in.Next(); !bytes.empty(); bytes = in.Next()) {
      TaviFileEntry::Decode(bytes, entry);
      if (ConvertFileEntry(entry, users, record)) {
        record.EncodeTo(out.Extend(FileRecord::kSize));
        ShowMark(ctx.out, '*');
      }
    }
  });
  // The flush must come before the close, or the records still held in the buffer would be lost.
  out.Flush();
  out_file->Close();
  in_file->Close();
  ShowLine(ctx.out);
  // Runs after pelkfil.dat is complete, which is the order CheckBeforeFirstChange checks the
  // outputs in.
  WriteAreaList(ctx, tavi);
}

}  // namespace pelk
