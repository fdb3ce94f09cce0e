#include "convert/file_directory_conversion.h"

#include "common/text.h"
#include "convert/keep_partial.h"
#include "convert/progress.h"
#include "convert/split_path.h"
#include "convert/tavi_files.h"
#include "platform/record_io.h"
#include "platform/text_file.h"

namespace pelk {
namespace {

constexpr uint8_t kKindRenumbered = 0;
constexpr uint8_t kKindFixedArea = 2;

void WriteAreaList(Context& ctx, const TaviConfig& tavi) {
  auto file = ctx.fs.Create("pelkfil.cfg");
  TextWriter out(*file);
  int high = tavi.HighFileArea & 0xFF;
  for (int a = 0; a <= high; ++a) out.WriteLine(tavi.FileAreaNames[a]);
  out.Flush();
  file->Close();
}

}  // namespace

std::optional<FileRecord> ConvertFileEntry(const TaviFileEntry& e, const TaviUsers& users) {
  if (e.Used == 0 || e.AreaNumber < 0) return std::nullopt;
  SplitPath split = SplitDosPath(UpperCase(e.Path), 60, 12);
  FileRecord r;
  r.FileDir = split.dir;
  r.FileName = split.name;
  r.Description = e.Description;
  r.DateTime = e.DateTime;
  r.FileSize = e.FileSize;
  r.UserNumber = users.PelkUserOf(e.UserNumber);
  r.ValueA = e.Word129;
  r.AreaNumber = static_cast<uint16_t>(e.AreaNumber);
  r.Kind = e.Flag138 != 0 ? kKindRenumbered : kKindFixedArea;
  r.ValueB = e.Word139 == -1 ? 0 : static_cast<uint16_t>(e.Word139);
  r.Conference = 0;
  return r;
}

void ConvertFileDirectory(Context& ctx, const TaviConfig& tavi, const TaviUsers& users) {
  const std::string& dir = ctx.config.MainDir;
  auto in_file = ctx.fs.Open(InDir(dir, TaviFileDirectoryName()), OpenMode::kReadWrite);
  auto out_file = ctx.fs.Create(InDir(dir, "pelkfil.dat"));
  RecordReader in(*in_file, TaviFileEntry::kSize);
  BufferedWriter out(*out_file);
  KeepWrittenOnFailure(out, [&] {
    for (auto bytes = in.Next(); !bytes.empty(); bytes = in.Next()) {
      if (auto record = ConvertFileEntry(TaviFileEntry::Decode(bytes), users)) {
        out.Append(record->Encode());
        ShowMark(ctx.out, '*');
      }
    }
  });
  out.Flush();
  out_file->Close();
  in_file->Close();
  ShowLine(ctx.out);
  WriteAreaList(ctx, tavi);
}

}  // namespace pelk
