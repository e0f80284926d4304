#pragma once
// The text work of the Windows demo window, free of the Windows API so that it is tested on
// every platform: the evaluate-all command over the editor's text, the lines of a sample file,
// the paths beside the program and the command line of the start-up registration.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <numbrel/numbrel-control.h>

namespace numbrel::demo::win {

/// The line break of the window's text boxes.
inline constexpr std::u16string_view CrLf = u"\r\n";

inline constexpr std::u16string_view SampleFolderName = u"sample";
inline constexpr std::u16string_view SimpleSampleName = u"simple.txt";
inline constexpr std::u16string_view ComplexSampleName = u"complex.txt";
inline constexpr std::u16string_view ControlFileName = u"Numbrel.ocx";
inline constexpr std::u16string_view LayoutFileName = u"Form1.layout";

/// The class of the control the demo hosts: its programmatic identifier and its class GUID.
inline constexpr std::u16string_view NumbrelProgId = u"" NB_NUMBREL_PROG_ID;
inline constexpr std::u16string_view NumbrelClassId = u"{5EA0321E-71B1-4A27-A9B0-F93C417DC806}";

/// Returns true when className, the class a saved layout gives the control Numbrel1, names the
/// Numbrel control: its programmatic identifier or its braced class GUID, in any letter case.
/// The demo creates no other class, whatever its layout says.
bool IsNumbrelClass(std::u16string_view className);

/// Splits text at every CR LF pair. A lone CR or LF stays inside its line; a text that ends
/// with CR LF gives a last, empty line; the empty text gives no lines.
std::vector<std::u16string_view> SplitAtCrLf(std::u16string_view text);

/// Evaluates a line passed by reference and returns its result text.
using LineEvaluator = std::function<std::u16string(std::u16string& line)>;
/// Receives the next piece of the output, to be put at the end of the editor's text.
using OutputSink = std::function<void(std::u16string_view piece)>;

/// The evaluate-all command on the editor's text: every line that holds something to evaluate
/// goes to evaluate, earlier results cut off, and comes out as the line the control left, twelve
/// spaces, the result marker, the result and CR LF; a blank line comes out as CR LF; a line
/// that held only tabs, spaces or an earlier result has no output. Pieces go to append in input
/// order, one per output line.
void RunSheet(std::u16string_view text, const LineEvaluator& evaluate, const OutputSink& append);

/// Returns text with every line followed by CR LF. A line ends at CR LF, at a lone CR and at a
/// lone LF; a last line without a line end counts as a line.
std::u16string ToSampleLines(std::u16string_view text);

/// Returns text with every LF that does not follow a CR turned into CR LF.
std::u16string ToCrLfText(std::u16string_view text);

/// How the bytes of a sample file are read.
enum class SampleEncoding {
  /// UTF-8 after a byte-order mark, which is dropped.
  Utf8WithMark,
  /// UTF-8 without a mark: bytes beyond ASCII that are valid UTF-8 throughout.
  Utf8,
  /// The system's code page (GBK on a Chinese system): everything else, ASCII among it.
  CodePage,
};

/// Returns how the sample file of bytes is to be read.
SampleEncoding SampleEncodingOf(std::string_view bytes);

/// The largest sample file read: a larger one is refused unread.
inline constexpr std::size_t MaxSampleSize = std::size_t{16} << 20;

/// Tells whether one line of a sample (without its line end) is valid in its encoding.
using LineCheck = std::function<bool(std::string_view line)>;

/// Returns why bytes, a sample file, is no text, naming the first line at fault (lines end as
/// ToSampleLines ends them): "binary input (NUL byte) in line N", or invalid, followed by
/// " in line N", for a line that isValid refuses. The empty text for text.
std::string NotTextReason(std::string_view bytes, const LineCheck& isValid, std::string_view invalid);

/// Returns the path of the sample file fileN (trimmed of spaces) in the sample folder of
/// applicationFolder. The separator before the sample folder is always inserted, also after a
/// drive root that already ends with one.
std::u16string SamplePath(std::u16string_view applicationFolder, std::u16string_view fileN);

/// Returns the path of name in applicationFolder, with a separator between them unless the
/// folder is a drive root of three characters such as "C:\".
std::u16string PathBesideProgram(std::u16string_view applicationFolder, std::u16string_view name);

/// Returns the command line that starts tool on controlFile silently: the tool's path and the
/// control file's path each in double quotation marks, then "/s".
std::u16string RegistrationCommandLine(std::u16string_view tool, std::u16string_view controlFile);

}  // namespace numbrel::demo::win
