/*
 * Checks the conversions between UTF-8 and UTF-16 in two ways: against tables of known results,
 * and against generated texts that move one awkward piece through runs of ASCII. The generated
 * texts matter because the conversions take ASCII in blocks and switch to single units at block
 * edges and text ends. Expected values come from simple unit-by-unit code here or are written by
 * hand, so they do not depend on the block code. Where two functions do the same work, such as
 * ToUtf8 and EncodeUtf8, both are run on the same text and must agree.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/Unicode.h"

namespace numbrel {
namespace {

// Matches either half of a pair, so a caller must rule out a proper pair first.
bool IsSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDFFF; }

// A text around the eight-unit blocks the conversions work in, and whether it holds a lone
// surrogate.
struct BlockText {
  std::u16string Text;
  // Set by hand in the table and copied to the texts built from it. That holds because the ASCII
  // put around a piece cannot complete a pair.
  bool HasLoneSurrogate;
};

// ASCII runs of every length up to past two blocks, with text beyond ASCII, surrogate pairs
// and lone surrogates before, inside and behind a block.
std::vector<BlockText> BlockTexts() {
  // These 24 units make three blocks of eight.
  const std::u16string ascii = u"0123456789+-*/()abcdefgh";
  const BlockText others[] = {{u"", false},        {u"结果为", false}, {u"é", false},
                              {u"\U0001F600", false}, {u"\xD800", true}, {u"\xDC00x", true},
                              {u"\xDBFF", true},    {u"\xDC00\xD800", true}};
  std::vector<BlockText> texts;
  for (std::size_t length = 0; length <= ascii.size(); ++length) {
    for (const BlockText& other : others) {
      const std::u16string head = ascii.substr(0, length);
      texts.push_back({head + other.Text, other.HasLoneSurrogate});
      texts.push_back({other.Text + head, other.HasLoneSurrogate});
      // This form keeps the whole ASCII run, so the piece moves through each offset of a block: at
      // length 8 it starts the second block, at length 9 it is that block's second unit.
      texts.push_back({head + other.Text + ascii.substr(length), other.HasLoneSurrogate});
    }
  }
  return texts;
}

// Returns text with each lone surrogate replaced by U+FFFD. None of the block texts puts a
// surrogate beside another one that would pair with it, so a surrogate pair is the only thing
// to keep.
std::u16string WithLoneSurrogatesReplaced(std::u16string text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const bool paired = i + 1 < text.size() && text[i] >= 0xD800 && text[i] <= 0xDBFF &&
                        text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF;
    if (paired) {
      // Steps over the low half, which the next round would otherwise take for a lone surrogate.
      ++i;
    } else if (IsSurrogate(text[i])) {
      // One unit replaces one unit, so the length and the index stay right.
      text[i] = u'\uFFFD';
    }
  }
  return text;
}

// Encodes text into a buffer of exactly the room EncodeUtf8 asks for, so that a write beyond
// it shows in a sanitized build.
std::string Encoded(std::u16string_view text) {
  const std::size_t room = MaxUtf8Size(text.size());
  const auto buffer = std::make_unique<char[]>(room);
  char* const end = EncodeUtf8(text, buffer.get());
  EXPECT_LE(end, buffer.get() + room);
  // The length comes from the returned end, as EncodeUtf8 writes no terminator.
  return std::string(buffer.get(), end);
}

TEST(Utf8EncodeTest, WritesKnownBytes) {
  struct Row {
    std::u16string_view Text;
    std::string_view Utf8;
  };
  // The third row holds the last and first code points around each change of length: U+007F takes
  // one byte, U+0080 and U+07FF two, U+0800 and U+FFFF three. Some literals are split because a
  // hex escape would take a following b as another digit.
  const Row rows[] = {
      {u"", ""},
      {u"1+1", "1+1"},
      {u"\u007F\u0080\u07FF\u0800\uFFFF", "\x7F\xC2\x80\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF"},
      {u"'结果为:2", "'\xE7\xBB\x93\xE6\x9E\x9C\xE4\xB8\xBA:2"},
      {u"\U0001F600\U0010FFFF", "\xF0\x9F\x98\x80\xF4\x8F\xBF\xBF"},
      {u"\xD800", "\xEF\xBF\xBD"},
      {u"a\xDC00\xD800" "b", "a\xEF\xBF\xBD\xEF\xBF\xBD" "b"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(::testing::PrintToString(std::string(row.Utf8)));
    EXPECT_EQ(ToUtf8(row.Text), row.Utf8);
    EXPECT_EQ(Encoded(row.Text), row.Utf8);
  }
}

TEST(Utf8EncodeTest, BlockTextsRoundTripWithLoneSurrogatesReplaced) {
  for (const BlockText& block : BlockTexts()) {
    const std::string utf8 = ToUtf8(block.Text);
    SCOPED_TRACE(::testing::PrintToString(utf8));
    EXPECT_EQ(Encoded(block.Text), utf8);
    std::u16string back;
    // The strict decoder must accept this, since a lone surrogate was already encoded as EF BF BD,
    // the valid form of U+FFFD.
    ASSERT_TRUE(TryFromUtf8(utf8, back));
    EXPECT_EQ(back, WithLoneSurrogatesReplaced(block.Text));
    // The marker text shows whether a refused call wrote to its output.
    std::string strict = "unchanged";
    EXPECT_EQ(TryToUtf8(block.Text, strict), !block.HasLoneSurrogate);
    EXPECT_EQ(strict, block.HasLoneSurrogate ? "unchanged" : utf8);
  }
}

TEST(Utf8EncodeTest, LeadingAsciiStopsAtTheFirstUnitBeyondAscii) {
  for (const BlockText& block : BlockTexts()) {
    const std::u16string& text = block.Text;
    SCOPED_TRACE(::testing::PrintToString(ToUtf8(text)));
    std::size_t expected = 0;
    while (expected < text.size() && text[expected] < 0x80) ++expected;
    EXPECT_EQ(LeadingAscii(text), expected);
  }
}

TEST(Utf8EncodeTest, APieceNeverEndsInsideASurrogatePair) {
  struct Row {
    std::u16string_view Text;
    std::size_t Limit;
    std::size_t Expected;
  };
  // In the fourth row unit 2 is the high half of the pair, so a limit of 3 grows to 4; with a
  // limit of 2 the last unit is b and the limit stands. Only the unit before the limit is
  // examined, so the lone surrogate in the last row also takes the c with it.
  const Row rows[] = {
      {u"abc", 3, 3},  {u"abc", 5, 3},          {u"abcd", 3, 3},
      {u"ab\U0001F600c", 3, 4}, {u"ab\U0001F600c", 2, 2}, {u"ab\xD800" "c", 3, 4},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Limit);
    EXPECT_EQ(Utf8PieceSize(row.Text, row.Limit), row.Expected);
  }
}

TEST(Utf8DecodeTest, SequenceLengthFollowsTheLeadByte) {
  struct Row {
    unsigned char Lead;
    int Length;
  };
  // The rows sit on both sides of each change in length. C0 and C1 could begin only overlong
  // forms, and F5 and above only values beyond U+10FFFF.
  const Row rows[] = {
      {0x00, 1}, {0x7F, 1}, {0x80, 0}, {0xBF, 0}, {0xC0, 0}, {0xC1, 0}, {0xC2, 2},
      {0xDF, 2}, {0xE0, 3}, {0xEF, 3}, {0xF0, 4}, {0xF4, 4}, {0xF5, 0}, {0xFF, 0},
  };
  for (const Row& row : rows) {
    // Converted to unsigned so that the trace shows a number instead of a character.
    SCOPED_TRACE(unsigned{row.Lead});
    EXPECT_EQ(Utf8SequenceLength(row.Lead), row.Length);
  }
  // The length read from the lead is the length the encoder writes.
  for (const std::u16string_view text : {u"a", u"\u00E9", u"\u4E2D", u"\U0001F600"}) {
    const std::string bytes = ToUtf8(text);
    SCOPED_TRACE(::testing::PrintToString(bytes));
    EXPECT_EQ(Utf8SequenceLength(static_cast<unsigned char>(bytes[0])), static_cast<int>(bytes.size()));
  }
}

TEST(Utf8DecodeTest, AcceptsValidAndReplacesEachByteThatStartsNoSequence) {
  struct Row {
    std::string_view Utf8;
    bool Valid;
    std::u16string_view Decoded;
  };
  // After a failure decoding moves on by one byte, so E4 B8 gives two replacements: one for the
  // cut sequence and one for the stray continuation byte. F4 90 80 80 would decode to 0x110000,
  // just past the limit. The row with NUL gives its length, because a plain literal would end
  // there.
  const Row rows[] = {
      {"", true, u""},
      {"a=5 '注释 \xF0\x9F\x98\x80", true, u"a=5 '注释 \U0001F600"},
      {"\xC2\x80\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF\xF4\x8F\xBF\xBF", true, u"\u0080\u07FF\u0800\uFFFF\U0010FFFF"},
      {std::string_view("a\0b", 3), true, std::u16string_view(u"a\0b", 3)},
      {"a\xFF" "b", false, u"a\uFFFDb"},
      {"\xC3", false, u"\uFFFD"},
      {"\x80", false, u"\uFFFD"},
      {"\xE4\xB8", false, u"\uFFFD\uFFFD"},                          // cut short
      {"\xF0\x9F\x98" "1", false, u"\uFFFD\uFFFD\uFFFD" "1"},          // cut short
      {"\xC0\xAF", false, u"\uFFFD\uFFFD"},                          // an overlong form
      {"\xE0\x80\xAF", false, u"\uFFFD\uFFFD\uFFFD"},                // an overlong form
      {"\xED\xA0\x80", false, u"\uFFFD\uFFFD\uFFFD"},                // an encoded surrogate
      {"\xF4\x90\x80\x80", false, u"\uFFFD\uFFFD\uFFFD\uFFFD"},      // beyond U+10FFFF
      {"\xF8\x88\x80\x80\x80", false, u"\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"0123456789abcdef012\xC0\xAF", false, u"0123456789abcdef012\uFFFD\uFFFD"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(::testing::PrintToString(std::string(row.Utf8)));
    std::u16string strict;
    EXPECT_EQ(TryFromUtf8(row.Utf8, strict), row.Valid);
    // A failed strict conversion leaves its output unspecified, so only a valid row compares it.
    if (row.Valid) {
      EXPECT_EQ(strict, row.Decoded);
    }
    // IsValidUtf8 runs its own loop without the decoder's shortcut for three-byte sequences, so
    // their agreement needs checking.
    EXPECT_EQ(IsValidUtf8(row.Utf8), row.Valid);
    EXPECT_EQ(FromUtf8(row.Utf8), row.Decoded);
  }
}

// ASCII is decoded a block at a time: a sequence beyond ASCII (or a malformed one, or NUL) at
// every place of texts of every length up to beyond two blocks.
TEST(Utf8DecodeTest, DecodesEveryTextThatRunsOfAsciiSurround) {
  struct Piece {
    std::string_view Utf8;
    std::u16string_view Decoded;
    bool Valid;
  };
  const Piece pieces[] = {
      {"\xC3\xA9", u"\u00E9", true},       {"\xE4\xB8\xAD", u"\u4E2D", true},
      {"\xF0\x9F\x98\x80", u"\U0001F600", true}, {std::string_view("\0", 1), std::u16string_view(u"\0", 1), true},
      {"\xFF", u"\uFFFD", false},          {"\xE4\xB8", u"\uFFFD\uFFFD", false},
  };
  for (std::size_t length = 0; length <= 40; ++length) {
    std::string ascii;
    // Gives printable bytes from 0x20 to 0x7E. Since 7 and 0x5F share no factor, the 40 bytes all
    // differ, and a block written at the wrong place shows up.
    for (std::size_t i = 0; i < length; ++i) ascii += static_cast<char>(0x20 + (i * 7) % 0x5F);
    for (std::size_t at = 0; at <= length; ++at) {
      for (const Piece& piece : pieces) {
        const std::string utf8 = ascii.substr(0, at) + std::string(piece.Utf8) + ascii.substr(at);
        // Copying char by char into UTF-16 is a correct widening here only because these bytes are
        // ASCII.
        const std::u16string expected = std::u16string(ascii.begin(), ascii.begin() + static_cast<std::ptrdiff_t>(at)) +
                                        std::u16string(piece.Decoded) +
                                        std::u16string(ascii.begin() + static_cast<std::ptrdiff_t>(at), ascii.end());
        SCOPED_TRACE(::testing::PrintToString(utf8));
        std::u16string strict;
        ASSERT_EQ(TryFromUtf8(utf8, strict), piece.Valid);
        if (piece.Valid) {
          EXPECT_EQ(strict, expected);
        }
        EXPECT_EQ(FromUtf8(utf8), expected);
      }
    }
  }
}

TEST(WidenAsciiTextTest, WidensAsciiOtherThanNulAtEveryLengthAndPosition) {
  std::string bytes;
  for (std::size_t length = 0; length <= 40; ++length) {
    SCOPED_TRACE(length);
    std::u16string out(length, u'?');
    ASSERT_TRUE(WidenAsciiText(bytes, out.data()));
    EXPECT_EQ(out, std::u16string(bytes.begin(), bytes.end()));
    for (std::size_t at = 0; at < length; ++at) {
      // As signed bytes these are 0, -128 and -1, the values around the edges of what a test for
      // bytes above zero must refuse.
      for (const char refused : {'\0', '\x80', '\xFF'}) {
        std::string spoiled = bytes;
        spoiled[at] = refused;
        // Lengths that are no multiple of a block end in one that overlaps the last: at length 17
        // the second block covers bytes 1 to 16, and only it sees a refused byte at 16.
        EXPECT_FALSE(WidenAsciiText(spoiled, out.data())) << at << " " << int(refused);
      }
    }
    // Added after the checks, so bytes holds exactly length bytes at the start of each round,
    // beginning with none.
    bytes += static_cast<char>(0x20 + (length * 7) % 0x5F);
  }
}

}  // namespace
}  // namespace numbrel
