/*
 * Checks the short text routines CopyBytes, WidenAscii and NarrowAscii at every length from 0 to
 * Longest. Each test builds a patterned text, copies it to an allocation without slack, lets the
 * routine write between two fences and then compares both the text and the fences. The two
 * converting tests also put a refused character at each position in turn and expect false.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "cli/ShortText.h"

namespace numbrel::cli {
namespace {

// Texts of every length up to beyond those taken in pieces, in sources of exactly their size,
// so that a read outside them is caught by the sanitizer build; targets are fenced with marks
// that must stay as they were.
constexpr std::size_t Longest = ShortTextSize + 8;
// Counted in elements on each side, so a target holds size + 48 and the routine writes from index
// 24.
constexpr std::size_t Fence = 24;

// Gives characters from '!' (33) to 'z' (122), so never NUL and always ASCII. As 7 and 90 share no
// factor, the pattern repeats only after 90 characters, and a piece copied to the wrong place
// shows up.
std::string AsciiText(std::size_t size) {
  std::string text;
  for (std::size_t i = 0; i < size; ++i) text += static_cast<char>('!' + (i * 7) % 90);
  return text;
}

// The copy has no terminator, so even one element read past the end leaves the allocation.
template <class Char>
std::unique_ptr<Char[]> Exactly(std::basic_string_view<Char> text) {
  auto copy = std::make_unique<Char[]>(text.size());
  std::copy(text.begin(), text.end(), copy.get());
  return copy;
}

// The target must hold size + 2 * Fence elements. With size 5, i = 0 checks index 0 and index 29,
// the first one after the text.
template <class Char>
bool FenceStands(const std::vector<Char>& target, std::size_t size, Char mark) {
  for (std::size_t i = 0; i < Fence; ++i) {
    if (target[i] != mark || target[Fence + size + i] != mark) return false;
  }
  return true;
}

TEST(ShortTextTest, CopiesEveryLengthExactly) {
  for (std::size_t size = 0; size <= Longest; ++size) {
    SCOPED_TRACE(size);
    const std::string text = AsciiText(size);
    const auto source = Exactly(std::string_view(text));
    std::vector<char> target(size + 2 * Fence, '#');
    CopyBytes(target.data() + Fence, source.get(), size);
    EXPECT_EQ(std::string(target.data() + Fence, size), text);
    EXPECT_TRUE(FenceStands(target, size, '#'));
  }
}

TEST(ShortTextTest, WidensAsciiAndRefusesNulOrAnyByteBeyondAtEveryPlace) {
  for (std::size_t size = 0; size <= Longest; ++size) {
    SCOPED_TRACE(size);
    const std::string text = AsciiText(size);
    std::vector<char16_t> target(size + 2 * Fence, u'#');
    // The temporary copy lives until the end of the full expression, so the view into it stays
    // valid during the call.
    ASSERT_TRUE(WidenAscii(std::string_view(Exactly(std::string_view(text)).get(), size), target.data() + Fence));
    EXPECT_EQ(std::u16string(target.data() + Fence, size), std::u16string(text.begin(), text.end()));
    EXPECT_TRUE(FenceStands(target, size, u'#'));
    for (std::size_t at = 0; at < size; ++at) {
      // Takes NUL, the lowest and highest bytes beyond ASCII and one between them.
      for (const char refused : {'\0', '\x80', '\xC3', '\xFF'}) {
        std::string spoiled = text;
        spoiled[at] = refused;
        const auto source = Exactly(std::string_view(spoiled));
        EXPECT_FALSE(WidenAscii(std::string_view(source.get(), size), target.data() + Fence))
            << at << " " << static_cast<int>(static_cast<unsigned char>(refused));
        // After a refusal the text in the target is left unchecked, but the fences must still
        // stand.
        EXPECT_TRUE(FenceStands(target, size, u'#'));
      }
    }
  }
}

TEST(ShortTextTest, NarrowsAsciiAndRefusesAnyUnitBeyondAtEveryPlace) {
  for (std::size_t size = 0; size <= Longest; ++size) {
    SCOPED_TRACE(size);
    const std::string text = AsciiText(size);
    const std::u16string wide(text.begin(), text.end());
    std::vector<char> target(size + 2 * Fence, '#');
    ASSERT_TRUE(NarrowAscii(std::u16string_view(Exactly(std::u16string_view(wide)).get(), size), target.data() + Fence));
    EXPECT_EQ(std::string(target.data() + Fence, size), text);
    EXPECT_TRUE(FenceStands(target, size, '#'));
    for (std::size_t at = 0; at < size; ++at) {
      // The low byte of U+4E2D is 0x2D, an ASCII '-', and that of U+0100 is 0, so a test of the
      // low byte alone would let them through. NUL is not among the units tried here.
      for (const char16_t refused : {u'\x80', u'\xFF', u'\u0100', u'\u4E2D', u'\xD800'}) {
        std::u16string spoiled = wide;
        spoiled[at] = refused;
        const auto source = Exactly(std::u16string_view(spoiled));
        EXPECT_FALSE(NarrowAscii(std::u16string_view(source.get(), size), target.data() + Fence))
            << at << " " << static_cast<int>(refused);
        EXPECT_TRUE(FenceStands(target, size, '#'));
      }
    }
  }
}

}  // namespace
}  // namespace numbrel::cli
