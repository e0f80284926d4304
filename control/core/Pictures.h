#pragma once
// The pictures of the control file: the toolbox bitmap and the design-time face, drawn as rows
// of palette letters and encoded at compile time as 24-bit BMP files.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace numbrel::control {

/// The palette letters of the drawings.
struct PaletteEntry {
  char Letter;
  std::uint8_t Red;
  std::uint8_t Green;
  std::uint8_t Blue;
};

inline constexpr std::array<PaletteEntry, 6> Palette = {{
    {'.', 192, 192, 192},  // the grey face
    {'W', 255, 255, 255},  // the bevel's lit edges
    {'D', 128, 128, 128},  // the bevel's shaded edges
    {'K', 0, 0, 0},        // outline and root sign
    {'M', 255, 0, 255},    // pi
    {'R', 255, 0, 0},      // script e
}};

/// The 16 by 15 toolbox bitmap, top row first.
inline constexpr std::array<std::string_view, 15> ToolboxDrawing = {
    "WWWWWWWWWWWWWWWD",
    "W.....KKKKKKKKKD",
    "W.....K.......KD",
    "W.....K.MMMMMM.D",
    "W....K...M..M..D",
    "WK...K...M..M..D",
    "W.K.K....M..M..D",
    "W..KK....M...M.D",
    "W...K..........D",
    "W.........RRR..D",
    "W........R...R.D",
    "W........RRRRR.D",
    "W........R.....D",
    "W.........RRRR.D",
    "DDDDDDDDDDDDDDDK",
};

/// The 44 by 44 face picture (660 by 660 twips at 15 twips per pixel), top row first: a grey
/// bevelled square with a magenta pi under a root sign and a red script e.
inline constexpr std::array<std::string_view, 44> FaceDrawing = {
    "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWDDK",
    "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWDDK",
    "WW.......................................DDK",
    "WW.......................................DDK",
    "WW.......................................DDK",
    "WW.......................................DDK",
    "WW...............KKKKKKKKKKKKKKKKKKKKKK..DDK",
    "WW...............KKKKKKKKKKKKKKKKKKKKKK..DDK",
    "WW...............KK...................K..DDK",
    "WW..............KK....................K..DDK",
    "WW..............KKMMMMMMMMMMMMMMMMMM.....DDK",
    "WW..............KMMMMMMMMMMMMMMMMMMM.....DDK",
    "WW..............KK....MM.....MM..........DDK",
    "WW..............KK....MM.....MM..........DDK",
    "WW.............KK.....MM.....MM..........DDK",
    "WW.............KK.....MM.....MM..........DDK",
    "WW.............KK.....MM.....MM..........DDK",
    "WW.............KK.....MM.....MM..........DDK",
    "WW.............KK....MM......MM..........DDK",
    "WW......KK....KK.....MM......MM..........DDK",
    "WW....KKKK....KK.....MM......MM..........DDK",
    "WW...KK..KK...KK.....MM......MM..........DDK",
    "WW.......KK...KK.....MM......MMMM........DDK",
    "WW.......KK...KK.....MM........M.........DDK",
    "WW........KK.KK..........................DDK",
    "WW........KK.KK..........................DDK",
    "WW........KK.KK................RRRRR.....DDK",
    "WW.........KKKK..............RRR...RR....DDK",
    "WW.........KKKK.............RR......RR...DDK",
    "WW.........KKK.............RR.......RR...DDK",
    "WW..........KK.............RR.......RR...DDK",
    "WW..........KK............RR......RRR....DDK",
    "WW........................RR...RRRR......DDK",
    "WW........................RRRRRR.........DDK",
    "WW........................RR.............DDK",
    "WW........................RR.............DDK",
    "WW.........................RR.........RR.DDK",
    "WW.........................RR........RR..DDK",
    "WW..........................RRRR..RRRR...DDK",
    "WW.............................RRRR......DDK",
    "WW.......................................DDK",
    "DDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDK",
    "DDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDK",
    "KKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKK",
};

/// Returns the size of a 24-bit BMP file of width by height pixels (rows padded to 4 bytes).
constexpr std::size_t BmpFileSize(std::size_t width, std::size_t height) {
  return 54 + height * ((width * 3 + 3) / 4 * 4);
}

/// Returns the palette entry of letter; an unknown letter stops the compilation.
constexpr PaletteEntry PaletteColour(char letter) {
  for (const PaletteEntry& entry : Palette) {
    if (entry.Letter == letter) return entry;
  }
  throw "unknown palette letter";
}

/// Encodes drawing, whose rows all have width letters, as a 24-bit BMP file (bottom row first).
template <std::size_t Width, std::size_t Height>
constexpr std::array<std::uint8_t, BmpFileSize(Width, Height)> EncodeBmp(
    const std::array<std::string_view, Height>& drawing) {
  std::array<std::uint8_t, BmpFileSize(Width, Height)> file{};
  const auto put32 = [&file](std::size_t at, std::uint32_t value) {
    for (std::size_t i = 0; i < 4; ++i) file[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
  };
  file[0] = 'B';
  file[1] = 'M';
  put32(2, static_cast<std::uint32_t>(file.size()));
  put32(10, 54);                                   // offset of the pixels
  put32(14, 40);                                   // size of the information header
  put32(18, static_cast<std::uint32_t>(Width));
  put32(22, static_cast<std::uint32_t>(Height));   // positive: bottom row first
  file[26] = 1;                                    // one plane
  file[28] = 24;                                   // bits per pixel
  put32(34, static_cast<std::uint32_t>(file.size() - 54));
  put32(38, 2835);                                 // 72 dots per inch
  put32(42, 2835);
  const std::size_t stride = (Width * 3 + 3) / 4 * 4;
  for (std::size_t row = 0; row < Height; ++row) {
    const std::string_view line = drawing[Height - 1 - row];
    if (line.size() != Width) throw "drawing row of the wrong width";
    for (std::size_t x = 0; x < Width; ++x) {
      const PaletteEntry colour = PaletteColour(line[x]);
      const std::size_t at = 54 + row * stride + x * 3;
      file[at] = colour.Blue;
      file[at + 1] = colour.Green;
      file[at + 2] = colour.Red;
    }
  }
  return file;
}

inline constexpr auto ToolboxBitmap = EncodeBmp<16, 15>(ToolboxDrawing);
inline constexpr auto FacePicture = EncodeBmp<44, 44>(FaceDrawing);
static_assert(ToolboxBitmap.size() == BmpFileSize(16, 15));
static_assert(FacePicture.size() == BmpFileSize(44, 44));

}  // namespace numbrel::control
