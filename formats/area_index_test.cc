/*
 * Checks the byte layout of pelkfil.idx against bytes written out by hand, and checks that
 * decoding gives the index back.
 */
#include "formats/area_index.h"

#include <gtest/gtest.h>

namespace pelk {
namespace {

TEST(FileAreaIndexTest, PairsThenClosingPairLowByteFirst) {
  FileAreaIndex index;
  // The empty braces make an area with no run, which encodes as two 0xFFFF words.
  index.Areas = {{0, 1}, {2, 0x0104}, {}};
  index.EndRecord = 0x0105;
  const std::vector<uint8_t> expected = {0, 0, 1, 0, 2, 0, 4, 1, 0xFF, 0xFF,
                                         0xFF, 0xFF, 5, 1, 0xFF, 0xFF};
  EXPECT_EQ(index.Encode(), expected);
  EXPECT_EQ(FileAreaIndex::Decode(expected), index);
}

TEST(FileAreaIndexTest, NoAreasIsTheClosingPairAlone) {
  FileAreaIndex index;
  EXPECT_EQ(index.Encode(), (std::vector<uint8_t>{0, 0, 0xFF, 0xFF}));
  EXPECT_EQ(FileAreaIndex::SizeFor(0), 4u);
  // 401 areas plus the closing pair take 402 * 4 bytes.
  EXPECT_EQ(FileAreaIndex::SizeFor(401), 1608u);
}

}  // namespace
}  // namespace pelk
