// Google Benchmark of the inner pieces the heavy operations repeat for every
// record: encoding and decoding of file records, message headers and user
// records, TAVI's 48-bit real, the message-header loop with its
// placeholders, and the file-area index scan over a full pelkfil.dat.
// Usage: hot_paths_bench [--benchmark_min_time=0.1 ...]
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <sstream>

#include "common/config_file.h"
#include "common/context.h"
#include "common/file_area_index.h"
#include "convert/message_conversion.h"
#include "convert/user_conversion.h"
#include "formats/file_record.h"
#include "formats/message_header.h"
#include "formats/tavi_message.h"
#include "formats/tavi_user.h"
#include "formats/user_record.h"
#include "platform/host_file_system.h"
#include "platform/record_io.h"
#include "tools/sample_tavi.h"

namespace {

// Every field is set so encoding does real work; the encode and decode benchmarks and the index
// scan all start from this record, and the index scan changes only AreaNumber per record.
pelk::FileRecord SampleFileRecord() {
  pelk::FileRecord r;
  r.FileName = "PKZ204G.EXE";
  r.FileDir = "C:\\FILES\\UTIL\\";
  r.Description = "PKZIP 2.04g, the file packer";
  r.FileSize = 202574;
  r.AreaNumber = 17;
  r.Kind = 4;
  r.Conference = 3;
  return r;
}

pelk::MessageHeader SampleHeader() {
  pelk::MessageHeader h;
  h.Number = 1234;
  h.Flags = 9;
  h.FromName = "Matti Virtanen";
  h.FromUser = 17;
  h.ToName = "ALL";
  h.Subject = "Viesti 1234 alueella 07 ja vastaus";
  h.TextPos = 123456;
  h.TextLen = 800;
  return h;
}

void BM_FileRecordEncode(benchmark::State& state) {
  pelk::FileRecord r = SampleFileRecord();
  // DoNotOptimize takes each encoded result, so the compiler cannot drop the call whose cost is
  // being measured.
  for (auto _ : state) benchmark::DoNotOptimize(r.Encode());
}
BENCHMARK(BM_FileRecordEncode);

void BM_FileRecordDecode(benchmark::State& state) {
  // Encoded once before the timed loop, so each iteration measures decoding alone, always of the
  // same bytes.
  auto bytes = SampleFileRecord().Encode();
  for (auto _ : state) benchmark::DoNotOptimize(pelk::FileRecord::Decode(bytes));
}
BENCHMARK(BM_FileRecordDecode);

void BM_MessageHeaderEncode(benchmark::State& state) {
  pelk::MessageHeader h = SampleHeader();
  for (auto _ : state) benchmark::DoNotOptimize(h.Encode());
}
BENCHMARK(BM_MessageHeaderEncode);

void BM_MessageHeaderDecode(benchmark::State& state) {
  // As with file records, the header is encoded outside the loop and only Decode is timed.
  auto bytes = SampleHeader().Encode();
  for (auto _ : state) benchmark::DoNotOptimize(pelk::MessageHeader::Decode(bytes));
}
BENCHMARK(BM_MessageHeaderDecode);

void BM_TaviMessageDecode(benchmark::State& state) {
  pelk::sample::Dice dice;
  pelk::TaviMessage m;
  m.Subject = "Viesti 1234 alueella 07";
  m.TextPos = pelk::sample::ToReal48(123456);
  auto bytes = m.Encode();
  for (auto _ : state) benchmark::DoNotOptimize(pelk::TaviMessage::Decode(bytes));
}
BENCHMARK(BM_TaviMessageDecode);

// A TAVI user record decoded and converted into PELK's, then encoded.
void BM_UserRecordConvert(benchmark::State& state) {
  pelk::sample::Dice dice;
  // The TAVI bytes are made once; each timed pass pays for the decode, the conversion and PELK's
  // encode together.
  auto bytes = pelk::sample::User(42, dice).Encode();
  for (auto _ : state) {
    pelk::TaviUserRecord t = pelk::TaviUserRecord::Decode(bytes);
    benchmark::DoNotOptimize(pelk::ConvertUser(t).Encode());
  }
}
BENCHMARK(BM_UserRecordConvert);

void BM_UserRecordDecode(benchmark::State& state) {
  pelk::sample::Dice dice;
  // These are PELK's own bytes of a converted user, so this loop times UserRecord::Decode without
  // any TAVI step.
  auto bytes = pelk::ConvertUser(pelk::sample::User(42, dice)).Encode();
  for (auto _ : state) benchmark::DoNotOptimize(pelk::UserRecord::Decode(bytes));
}
BENCHMARK(BM_UserRecordDecode);

void BM_TruncReal48(benchmark::State& state) {
  std::vector<pelk::Real48> reals;
  // Zero, negatives and large values; the timed loop steps through them in turn rather than
  // repeating one input.
  for (int32_t v : {0, 1000, -1000, 70000, 123456, 2000000000, -7}) {
    reals.push_back(pelk::sample::ToReal48(v));
  }
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(pelk::TruncReal48(reals[i]));
    // The index wraps after the last value: with seven values, i goes 0 to 6 and then back to 0.
    i = i + 1 == reals.size() ? 0 : i + 1;
  }
}
BENCHMARK(BM_TruncReal48);

// The message-header loop of one conference: 2500 TAVI messages, one
// number in six followed by a gap of 1 to 3 placeholders, each header
// encoded as the conversion writes it.
void BM_HeaderPlaceholderLoop(benchmark::State& state) {
  pelk::TaviUsers users;
  // An identity number map over 64 users; senders and addressees below are drawn from 0 to 63, so
  // each maps to a listed user.
  for (int n = 0; n < 64; ++n) {
    users.UserNumberMap.push_back(static_cast<uint16_t>(n));
    users.MessageNames.push_back(pelk::sample::UserName(n));
  }
  pelk::sample::Dice dice;
  std::vector<pelk::TaviMessage> messages;
  int number = 1;
  for (int i = 0; i < 2500; ++i) {
    pelk::TaviMessage m;
    m.Number = static_cast<int16_t>(number);
    // Roll(3) gives a step of 2 to 4, so number 10 followed by 13 leaves 11 and 12 as two
    // placeholders.
    number += dice.Roll(6) == 0 ? 2 + static_cast<int>(dice.Roll(3)) : 1;
    m.Sender = static_cast<int16_t>(dice.Roll(64));
    // About one message in three gets -1 instead of a user number.
    m.Addressee = dice.Roll(3) == 0 ? -1 : static_cast<int16_t>(dice.Roll(64));
    m.Subject = "Viesti " + std::to_string(i);
    // Text positions advance 80 per message, so the last message's position is 199920.
    m.TextPos = pelk::sample::ToReal48(i * 80);
    messages.push_back(m);
  }
  // Counts every header the callback receives over all iterations, so the reported rate is headers
  // per second.
  size_t headers = 0;
  for (auto _ : state) {
    // Built inside the timed loop, so each pass starts from a fresh converter and its construction
    // is timed as well.
    pelk::MessageBaseConverter converter(users, "users.dat", "message.00");
    for (const auto& m : messages) {
      converter.Add(m, [&](const pelk::MessageHeader& h, const auto& from, const auto& to) {
        std::array<uint8_t, pelk::MessageHeader::kSize> bytes;
        h.EncodeTo(bytes, from, to);
        benchmark::DoNotOptimize(bytes);
        ++headers;
      });
    }
  }
  state.SetItemsProcessed(static_cast<int64_t>(headers));
}
BENCHMARK(BM_HeaderPlaceholderLoop)->Unit(benchmark::kMicrosecond);

// The forced index rebuild over a pelkfil.dat of 65,535 records in 401
// areas (page-cached): one pass of the area numbers.
void BM_IndexScan(benchmark::State& state) {
  // mkdtemp fills in the Xs in place; without a folder the benchmark is skipped rather than run.
  std::string dir = (std::filesystem::temp_directory_path() / "pelk-hot-XXXXXX").string();
  if (::mkdtemp(dir.data()) == nullptr) {
    state.SkipWithError("mkdtemp");
    return;
  }
  pelk::HostFileSystem host(dir);
  {
    auto cfg = host.Create("pelkfil.cfg");
    std::string lines;
    // One CRLF-ended line per area, 401 in all.
    for (int a = 0; a < 401; ++a) lines += "Area " + std::to_string(a) + "\r\n";
    cfg->Write(std::span(reinterpret_cast<const uint8_t*>(lines.data()), lines.size()));
    cfg->Close();
    auto dat = host.Create("pelkfil.dat");
    pelk::BufferedWriter out(*dat);
    pelk::FileRecord r = SampleFileRecord();
    for (int i = 0; i < 65535; ++i) {
      // Records come in runs of 163 sharing one area number, e.g. records 163 to 325 all in area
      // 1.
      r.AreaNumber = static_cast<uint16_t>((i / 163) % 411);
      out.Append(r.Encode());
    }
    // The writer buffers appended records; Flush must come before Close or the tail would not
    // reach the file.
    out.Flush();
    dat->Close();
  }
  std::ostringstream sink;
  // Messages from the rebuild go to a string stream, not to the terminal.
  pelk::Context ctx(host, sink, {});
  // true forces the rebuild on every iteration, so each pass rereads all 65,535 records.
  for (auto _ : state) pelk::RebuildFileAreaIndex(ctx, true);
  state.SetItemsProcessed(state.iterations() * 65535);
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_IndexScan)->Unit(benchmark::kMicrosecond);

}  // namespace

// Supplies main, which parses the --benchmark_ flags and runs every registered benchmark.
BENCHMARK_MAIN();
