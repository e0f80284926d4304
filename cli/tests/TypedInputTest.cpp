#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/TypedInput.h"

namespace numbrel::cli {
namespace {

// Decodes all of bytes; returns the code points and whether anything was invalid.
std::pair<std::vector<int>, bool> Decode(const std::string& bytes) {
  std::size_t at = 0;
  TypedInput input([&]() { return at < bytes.size() ? static_cast<unsigned char>(bytes[at++]) : -1; });
  std::vector<int> points;
  for (int point = input.Next(); point != -1; point = input.Next()) points.push_back(point);
  return {points, input.SawInvalid()};
}

TEST(TypedInputTest, DecodesWholeCharactersAndMarksBytesThatAreNoUtf8) {
  constexpr int R = TypedInput::Replacement;
  const struct {
    std::string Bytes;
    std::vector<int> Points;
    bool Invalid;
  } cases[] = {
      {"a=1", {'a', '=', '1'}, false},
      {"\xE4\xB8\xAD\xC3\xA9\xF0\x9F\x98\x80", {0x4E2D, 0xE9, 0x1F600}, false},
      {"\xFF" "a", {R, 'a'}, true},
      {"\x80", {R}, true},
      {"\xC3(", {R, '('}, true},            // cut short: the cutting byte is kept
      {"\xE4\xB8", {R}, true},              // cut short by the end of the input
      {"\xC0\xAF", {R, R}, true},           // a lead byte that never leads
      {"\xE0\x80\xAF", {R}, true},          // overlong
      {"\xED\xA0\x80", {R}, true},          // a surrogate
      {"\xF4\x90\x80\x80", {R}, true},      // beyond U+10FFFF
      {"\xE4\xB8\xE4\xB8\xAD", {R, 0x4E2D}, true},
  };
  for (const auto& [bytes, points, invalid] : cases) {
    SCOPED_TRACE(bytes);
    const auto [decoded, sawInvalid] = Decode(bytes);
    EXPECT_EQ(decoded, points);
    EXPECT_EQ(sawInvalid, invalid);
  }
}

}  // namespace
}  // namespace numbrel::cli
