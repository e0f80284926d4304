#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "cli/Output.h"
#include "common/Unicode.h"

namespace numbrel::cli {
namespace {

// The bytes written to a stream in memory.
class OutputTest : public ::testing::Test {
 protected:
  OutputTest() : stream_(open_memstream(&buffer_, &size_)) {}
  ~OutputTest() override {
    std::fclose(stream_);
    std::free(buffer_);
  }

  std::string Written() {
    std::fflush(stream_);
    return std::string(buffer_, size_);
  }

  char* buffer_ = nullptr;
  std::size_t size_ = 0;
  std::FILE* stream_;
};

TEST_F(OutputTest, BlockBufferedTextReachesTheStreamInBlocksAndOnFlush) {
  Output out(stream_, true);
  EXPECT_TRUE(out.WriteLine(u"1+1            '结果为:2"));
  EXPECT_TRUE(out.Write("ab"));
  EXPECT_EQ(Written(), "");
  EXPECT_TRUE(out.Flush());
  EXPECT_EQ(Written(), "1+1            '结果为:2\nab");
  // A block's worth is handed on without a flush, a line longer than a block as it fills.
  const std::string line(Output::BlockSize + 10, '7');
  EXPECT_TRUE(out.WriteLine(line));
  EXPECT_EQ(Written(), "1+1            '结果为:2\nab" + line + "\n");
}

TEST_F(OutputTest, ALineIsBuiltFromPiecesAndWrittenWhenItEnds) {
  Output out(stream_);
  out.Put(u"x=2 ");
  out.Put("            '结果为:");
  out.Put(u"");
  out.Put(u"2");
  EXPECT_EQ(Written(), "");
  EXPECT_TRUE(out.EndLine());
  EXPECT_EQ(Written(), "x=2             '结果为:2\n");
}

// Texts far longer than the buffer, in either kind of text; a UTF-16 text goes in pieces of a
// few thousand units and must not be cut between the halves of a surrogate pair.
TEST_F(OutputTest, WritesTextsLongerThanItsBufferWhole) {
  const std::string bytes(3 * Output::BlockSize + 5, 'b');
  std::u16string wide(3 * Output::BlockSize, u'7');
  wide[70000] = u'\xD800';  // a lone surrogate
  for (std::size_t at = 4090; at <= 4100; ++at) {
    SCOPED_TRACE(at);
    wide.replace(at, 2, u"\U0001F600");
    wide.replace(2 * at, 2, u"\U0001F600");
    for (const bool blockBuffered : {false, true}) {
      const std::size_t start = Written().size();
      Output out(stream_, blockBuffered);
      out.Put(wide);
      out.Put(bytes);
      EXPECT_TRUE(out.EndLine());
      EXPECT_TRUE(out.Flush());
      EXPECT_EQ(Written().substr(start), ToUtf8(wide) + bytes + "\n");
    }
    wide.replace(at, 2, u"77");
    wide.replace(2 * at, 2, u"77");
  }
}

// A sheet's output line in one call: the result narrowed in place when it is short ASCII, in
// full otherwise, and lines that meet the end of the buffer's room.
TEST_F(OutputTest, WritesALineOfThreePartsWhateverItsResult) {
  struct LineCase {
    std::string Front;
    std::u16string Back;
  };
  const LineCase cases[] = {
      {"5", u"5"},
      {"x=1/3", u"0.333333333333333"},
      {"", u""},
      {"'abc", u"Numbrel Note Line"},
      {"a", u"结果"},
      {"b", u"1\xD800"},
      {"c", std::u16string(32, u'9')},
      {"d", std::u16string(33, u'9')},
      {"e", std::u16string(31, u'9') + u"é"},
      {std::string(Output::BlockSize + 3, 'f'), u"7"},
  };
  for (const bool blockBuffered : {false, true}) {
    const std::size_t start = Written().size();
    std::string expected;
    {
      Output out(stream_, blockBuffered);
      // Enough lines to fill the buffer several times, so that some meet the end of its room.
      for (int round = 0; round < 40; ++round) {
        for (const LineCase& row : cases) {
          const bool crLf = (round + expected.size()) % 3 == 0;
          ASSERT_TRUE(out.WriteLine(row.Front, " '=", row.Back, crLf));
          expected += row.Front + " '=" + ToUtf8(row.Back) + (crLf ? "\r\n" : "\n");
        }
      }
      EXPECT_TRUE(out.Flush());
    }
    ASSERT_EQ(Written().size() - start, expected.size()) << blockBuffered;
    EXPECT_TRUE(Written().substr(start) == expected) << blockBuffered;
  }
}

TEST_F(OutputTest, UnbufferedTextReachesTheStreamAtOnce) {
  Output out(stream_);
  EXPECT_TRUE(out.WriteLine(u"é"));
  EXPECT_TRUE(out.WriteLine("1"));
  EXPECT_EQ(Written(), "é\n1\n");
}

TEST_F(OutputTest, TheEndOfABlockBufferedOutputHandsOnItsText) {
  { Output(stream_, true).WriteLine("last"); }
  EXPECT_EQ(Written(), "last\n");
}

TEST(OutputFailureTest, TheFirstFailureStopsEveryLaterWrite) {
  std::FILE* full = std::fopen("/dev/full", "w");
  if (full == nullptr) GTEST_SKIP() << "no /dev/full";
  Output out(full, true);
  EXPECT_TRUE(out.WriteLine("1"));
  EXPECT_FALSE(out.Flush());
  EXPECT_EQ(out.Error(), ENOSPC);
  EXPECT_FALSE(out.ReaderGone());
  EXPECT_FALSE(out.WriteLine("2"));
  std::fclose(full);
}

}  // namespace
}  // namespace numbrel::cli
