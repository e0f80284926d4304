/*
 * Checks how bytes become lines and how a line becomes UTF-16 text. The first tests feed
 * LineReader a temporary file through its descriptor and compare the lines it hands out, with
 * lengths chosen around its block size; the pipe tests write piece by piece, to show when a line
 * is handed out and that old buffer content is not taken for new. The last two call
 * DecodeSheetLine directly, where the returned LineCheck tells whether the text may be used.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "cli/LineReader.h"

namespace numbrel::cli {
namespace {

using namespace std::string_literals;

// A temporary stream that holds bytes, read from the start.
class ByteStream {
 public:
  // The reader goes to the descriptor and not to this stream, so rewind matters twice: it writes
  // out what the stream has buffered and sets the shared file position to the start.
  explicit ByteStream(const std::string& bytes) : stream_(std::tmpfile()) {
    std::fwrite(bytes.data(), 1, bytes.size(), stream_);
    std::rewind(stream_);
  }
  ~ByteStream() { std::fclose(stream_); }
  std::FILE* Get() const { return stream_; }

 private:
  std::FILE* stream_;
};

// Next hands out a view, so each line is copied before the following call. The stream is declared
// first and thus closed after the reader is gone.
std::vector<std::string> ReadAll(const std::string& bytes) {
  ByteStream stream(bytes);
  LineReader reader(::fileno(stream.Get()));
  std::vector<std::string> lines;
  std::string_view line;
  while (reader.Next(line)) lines.emplace_back(line);
  EXPECT_FALSE(reader.Failed());
  EXPECT_EQ(reader.LineNumber(), lines.size());
  return lines;
}

struct SplitCase {
  std::string Bytes;
  std::vector<std::string> Lines;
};

TEST(LineReaderTest, SplitsAtLfAndDropsTheCrBeforeIt) {
  // Only the one CR right before an LF goes; others are text. The byte order mark is dropped at
  // the start of the input and kept elsewhere, and an input of nothing else has no line. The
  // literals are split after \xBF because a hex escape would take in the digit behind it.
  const SplitCase cases[] = {
      {"", {}},
      {"\n", {""}},
      {"a\nb\n", {"a", "b"}},
      {"a\nb", {"a", "b"}},
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\r\r\n", {"a\r"}},
      {"a\rb\n\r", {"a\rb", "\r"}},
      {"\n\n", {"", ""}},
      {"\xEF\xBB\xBF"
       "1+1\n",
       {"1+1"}},
      {"\xEF\xBB\xBF", {}},
      {"x\n\xEF\xBB\xBFy", {"x", "\xEF\xBB\xBFy"}},
      {"a\0b\n"s, {"a\0b"s}},
  };
  for (const SplitCase& row : cases) {
    SCOPED_TRACE(::testing::PrintToString(row.Bytes));
    EXPECT_EQ(ReadAll(row.Bytes), row.Lines);
  }
}

TEST(LineReaderTest, ReadsALineLongerThanAnyBuffer) {
  const std::string longLine(3'000'000, '7');
  EXPECT_EQ(ReadAll("1\n" + longLine + "\n2"), (std::vector<std::string>{"1", longLine, "2"}));
}

// A file is read a block at a time: lines and line ends that meet the edge of a block.
TEST(LineReaderTest, SplitsLinesThatMeetTheEdgeOfABlock) {
  constexpr std::size_t Block = LineReader::BlockSize;
  // One byte short of a block: in x + "\r\n1" the CR is the last byte of the first block and the
  // LF the first of the second, so the CR can be judged only after another read.
  const std::string x(Block - 1, 'x');
  const SplitCase cases[] = {
      {std::string(Block - 5, 'x') + "\nabcdefghij\n", {std::string(Block - 5, 'x'), "abcdefghij"}},
      {x + "\r\n1", {x, "1"}},
      {x + "\ry\n", {x + "\ry"}},
      {x + "\n", {x}},
      {x + "\n\n", {x, ""}},
      {std::string(Block, 'x'), {std::string(Block, 'x')}},
      {std::string(Block - 3, 'x') + "\nlast line", {std::string(Block - 3, 'x'), "last line"}},
      {std::string(Block + 1, 'x') + "\r", {std::string(Block + 1, 'x') + "\r"}},
      {"1\n" + std::string(2 * Block + 7, 'y') + "\r\n2\n", {"1", std::string(2 * Block + 7, 'y'), "2"}},
  };
  for (const SplitCase& row : cases) {
    // Shows the length of the first line, as the line itself may fill a block or more.
    SCOPED_TRACE(row.Lines.size() > 0 ? row.Lines[0].size() : 0);
    EXPECT_EQ(ReadAll(row.Bytes), row.Lines);
  }
}

TEST(LineReaderTest, LosesNoLineOverManyBlocks) {
  std::vector<std::string> lines;
  std::string bytes;
  for (int i = 0; i < 60000; ++i) {
    // The factor shares no divisor with 100000, so the 60000 numbers all differ and a lost or
    // doubled line shows. Their one to five digits move the line ends about within the blocks.
    lines.push_back(std::to_string(i * 7919 % 100000));
    bytes += lines.back() + (i % 3 == 0 ? "\r\n" : "\n");
  }
  EXPECT_EQ(ReadAll(bytes), lines);
}

// Writes bytes to a descriptor.
void WriteAll(int descriptor, std::string_view bytes) {
  // An ASSERT needs a function that returns void, and on failure leaves only this helper, not the
  // test that called it.
  ASSERT_EQ(::write(descriptor, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
}

TEST(LineReaderTest, HandsOutEachLineOfAPipeAsItArrives) {
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  // A reader that waited for more than a line would find nothing more and fail, not hang.
  ASSERT_EQ(::fcntl(ends[0], F_SETFL, O_NONBLOCK), 0);
  LineReader reader(ends[0]);
  std::string_view line;
  WriteAll(ends[1],
           "\xEF\xBB\xBF"
           "1+1\n2");
  ASSERT_TRUE(reader.Next(line));
  EXPECT_EQ(line, "1+1");
  WriteAll(ends[1], "*3\r\n");
  ASSERT_TRUE(reader.Next(line));
  EXPECT_EQ(line, "2*3");
  ::close(ends[1]);
  // With the writing end closed, the read reports the end of input and not an empty pipe, so this
  // is no failure and the line count stays at 2.
  EXPECT_FALSE(reader.Next(line));
  EXPECT_FALSE(reader.Failed());
  EXPECT_EQ(reader.LineNumber(), 2U);
  ::close(ends[0]);
}

// The bytes behind those held are left from earlier reads (here an LF, once the unfinished
// "ef" has moved to the front of the buffer): no line ends there.
TEST(LineReaderTest, NoLineEndsInBytesLeftFromAnEarlierRead) {
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  ASSERT_EQ(::fcntl(ends[0], F_SETFL, O_NONBLOCK), 0);
  LineReader reader(ends[0]);
  std::string_view line;
  WriteAll(ends[1], "abcd\nef");
  ASSERT_TRUE(reader.Next(line));
  EXPECT_EQ(line, "abcd");
  // After the move the buffer reads "ef", then "cd", then the old LF at index 4. The g lands at
  // index 2, so three bytes are held; a search beyond them would hand out "efgd".
  WriteAll(ends[1], "g");
  ::close(ends[1]);
  ASSERT_TRUE(reader.Next(line));
  EXPECT_EQ(line, "efg");
  EXPECT_FALSE(reader.Next(line));
  EXPECT_FALSE(reader.Failed());
  ::close(ends[0]);
}

TEST(LineReaderTest, ReportsAReadError) {
  // Reading from a descriptor opened for writing fails with EBADF.
  std::FILE* writeOnly = std::fopen("/dev/null", "w");
  ASSERT_NE(writeOnly, nullptr);
  LineReader reader(::fileno(writeOnly));
  std::string_view line;
  EXPECT_FALSE(reader.Next(line));
  EXPECT_TRUE(reader.Failed());
  EXPECT_EQ(reader.Error(), EBADF);
  // After a failure, a further call still gives no line.
  EXPECT_FALSE(reader.Next(line));
  std::fclose(writeOnly);
}

struct DecodeCase {
  std::string Bytes;
  LineCheck Check;
  std::u16string Text;
};

TEST(LineReaderTest, DecodesUtf8AndRefusesNulAndMalformedSequences) {
  // Among the malformed ones are an overlong form, an encoded surrogate, a sequence cut short and
  // a stray continuation byte. The last row puts the bad bytes behind 19 ASCII characters, beyond
  // a first block of sixteen. A character outside the basic plane becomes two UTF-16 units.
  const DecodeCase cases[] = {
      {"", LineCheck::Ascii, u""},
      {"1+1", LineCheck::Ascii, u"1+1"},
      {"a=5 '为变量赋值", LineCheck::Utf8, u"a=5 '为变量赋值"},
      {"\xF0\x9F\x98\x80", LineCheck::Utf8, u"\U0001F600"},
      {"1\0"
       "2"s,
       LineCheck::Binary, u""},
      {"为\0"s, LineCheck::Binary, u""},
      {"\xC0\xAF", LineCheck::MalformedUtf8, u""},
      {"\xED\xA0\x80", LineCheck::MalformedUtf8, u""},
      {"\xE4\xB8", LineCheck::MalformedUtf8, u""},
      {"\xFF"
       "1",
       LineCheck::MalformedUtf8, u""},
      {"\x80", LineCheck::MalformedUtf8, u""},
      {"0123456789abcdef012\xC0\xAF", LineCheck::MalformedUtf8, u""},
  };
  for (const DecodeCase& row : cases) {
    SCOPED_TRACE(::testing::PrintToString(row.Bytes));
    std::u16string text;
    EXPECT_EQ(DecodeSheetLine(row.Bytes, text), row.Check);
    // For a refused line the content of text is left open.
    if (IsText(row.Check)) {
      EXPECT_TRUE(text == row.Text);
    }
  }
}

// ASCII is widened in blocks of sixteen and eight bytes, a last block reaching back over the
// one before: a NUL or a character beyond ASCII in every place of lines of every length up to
// past three blocks.
TEST(LineReaderTest, FindsNulAndTextBeyondAsciiInEveryPlace) {
  const std::string ascii = "0123456789+-*/()abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQ";
  for (std::size_t length = 0; length <= ascii.size(); ++length) {
    // One string serves all calls for a length, so the decoder has to replace what it held and not
    // add to it.
    std::u16string text;
    const std::string line = ascii.substr(0, length);
    ASSERT_EQ(DecodeSheetLine(line, text), LineCheck::Ascii) << line;
    EXPECT_TRUE(text == std::u16string(line.begin(), line.end())) << line;
    for (std::size_t at = 0; at <= length; ++at) {
      SCOPED_TRACE(::testing::Message() << length << " " << at);
      EXPECT_EQ(DecodeSheetLine(std::string(line).insert(at, 1, '\0'), text), LineCheck::Binary);
      // The é is two bytes in the line but one unit in the text, so what follows it moves by one
      // place only.
      ASSERT_EQ(DecodeSheetLine(std::string(line).insert(at, "é"), text), LineCheck::Utf8);
      const std::u16string wide(line.begin(), line.end());
      EXPECT_TRUE(text == std::u16string(wide).insert(at, u"é"));
    }
  }
}

}  // namespace
}  // namespace numbrel::cli
