// Runs the built numbrel program through the shell and checks what it writes and returns.

#include <gtest/gtest.h>
#include <iconv.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/Unicode.h"
#include "engine/EvalError.h"
#include "engine/Lexical.h"

namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

// Twelve spaces and the marker, the same text as ResultSeparatorUtf8 in common/SheetRules.h. The
// two are separate literals, so a change to one must be made to the other.
const std::string Separator = "            '结果为:";

// Returns text (UTF-8) in encoding, as iconv converts it.
std::string Encode(const std::string& text, const char* encoding) {
  const iconv_t conversion = ::iconv_open(encoding, "UTF-8");
  // iconv cannot grow the buffer and fails when it is full. Four bytes for each input byte, and
  // eight more, leave ample room: the UTF-16 tests turn one ASCII byte into two.
  std::string out(4 * text.size() + 8, '\0');
  // iconv's parameter type is not const, hence the cast.
  char* in = const_cast<char*>(text.data());
  std::size_t inLeft = text.size();
  char* written = out.data();
  std::size_t outLeft = out.size();
  EXPECT_NE(::iconv(conversion, &in, &inLeft, &written, &outLeft), static_cast<std::size_t>(-1));
  ::iconv_close(conversion);
  // iconv lowered outLeft by what it wrote. For "1+1" in UTF-16LE the buffer has 20 bytes, 14 stay
  // unused and 6 are kept.
  out.resize(out.size() - outLeft);
  return out;
}

struct RunResult {
  // Stays -1, which no exit status equals, when the shell did not end by exiting.
  int Status = -1;
  std::string Out;
  std::string Err;
};

// Gives each test a directory of its own, which holds its sheets as well as the files that
// standard input, output and error are redirected to. Each run overwrites the three stream files
// of the run before, so their contents are read into the RunResult at once.
class ToolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The process ID keeps apart test processes that run at the same time, the test name the tests
    // within one process.
    dir_ = fs::temp_directory_path() /
           ("numbrel-cli-" + std::to_string(::getpid()) + "-" + info->name());
    // A directory left behind under the same name could make a test fail, for instance at mkfifo,
    // which refuses a path that exists.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    // With an error code these calls report failure instead of throwing. Tests without a
    // locked.txt rely on that, as changing the permissions of a missing file is an error.
    std::error_code ignored;
    fs::permissions(dir_ / "locked.txt", fs::perms::owner_all, ignored);
    fs::remove_all(dir_, ignored);
  }

  std::string Path(const std::string& name) const { return (dir_ / name).string(); }

  std::string WriteFile(const std::string& name, const std::string& bytes) const {
    // The temporary stream closes at the end of the statement, so the bytes are on file before a
    // program is started to read them. An existing file is replaced, NUL bytes are written too,
    // and binary mode leaves line ends alone.
    std::ofstream(Path(name), std::ios::binary) << bytes;
    return Path(name);
  }

  static std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    // An empty file sets the fail state of text here, but str() still returns the empty string
    // that is wanted.
    text << in.rdbuf();
    return text.str();
  }

  // Runs "numbrel args" in the shell with input on standard input; args are shell words.
  RunResult Run(const std::string& args, const std::string& input = "") const {
    // NUMBREL_PROGRAM must be a string literal, as it is joined to its neighbours at compile time.
    // The single quotes keep a path with spaces one shell word.
    return RunShell("'" NUMBREL_PROGRAM "' " + args, input);
  }

  // Runs a shell command line in which standard input, output and error are redirected.
  RunResult RunShell(const std::string& commandLine, const std::string& input) const {
    const std::string in = WriteFile("stdin.txt", input);
    // The braces apply the redirections to the whole command line, be it a pipeline or a list. A
    // redirection inside commandLine still takes precedence for its own command.
    const std::string command = "{ " + commandLine + "; } <'" + in + "' >'" + Path("stdout.txt") +
                                "' 2>'" + Path("stderr.txt") + "'";
    const int raw = std::system(command.c_str());
    RunResult result;
    // system returns a wait status, not an exit code, so the code must be extracted from it.
    result.Status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    result.Out = ReadFile(Path("stdout.txt"));
    result.Err = ReadFile(Path("stderr.txt"));
    return result;
  }

  fs::path dir_;
};

TEST_F(ToolTest, EvaluatesASheetFromAFileOrStandardInput) {
  // Each output line ends as its input line did; a line that vanishes takes its end along.
  const std::string sheet =
      "\xEF\xBB\xBFsin(PI/2)\r\na=5 '为变量赋值\n\r\n   \n\t\r\n'abc\n２*３\na*2";
  // The BOM and the comment after "a=5 " are gone, and the full-width digits come out as ASCII.
  // The empty line and the line of spaces each leave an empty line, while the line with only a tab
  // vanishes. The last line has no line end, yet its result gets an LF.
  const std::string expected = "sin(PI/2)" + Separator + "1\r\n" + "a=5 " + Separator + "5\n\r\n\n" +
                               "'abc" + Separator + "Numbrel Note Line\n" + "2*3" + Separator +
                               "6\n" + "a*2" + Separator + "10\n";
  const RunResult fromFile = Run("-q '" + WriteFile("sheet.txt", sheet) + "'");
  EXPECT_EQ(fromFile.Out, expected);
  EXPECT_EQ(fromFile.Err, "");
  EXPECT_EQ(fromFile.Status, 0);
  // Without a file name the program reads standard input, and the result must be the same.
  const RunResult fromInput = Run("-q", sheet);
  EXPECT_EQ(fromInput.Out, expected);
  EXPECT_EQ(fromInput.Status, 0);
}

// A sheet of many blocks, read from a file and from a pipe: ASCII lines, lines with a comment
// beyond ASCII, lines with an earlier result, CR LF and LF line ends.
TEST_F(ToolTest, EvaluatesASheetOfManyBlocksFromAFileOrAPipe) {
  std::string sheet = "\xEF\xBB\xBF";
  std::string expected;
  for (int i = 0; i < 30000; ++i) {
    const std::string number = std::to_string(i);
    std::string line = number + "+1";
    std::string output = line + Separator + std::to_string(i + 1);
    // This test comes first, so a multiple of both 7 and 11, such as 77, becomes an assignment. As
    // 7 and 11 are odd, each kind of line occurs with both line ends.
    if (i % 7 == 0) {
      line = "a=" + number + " '注释";
      output = "a=" + number + " " + Separator + number;
    } else if (i % 11 == 0) {
      line += Separator + "999";
    }
    const std::string end = i % 2 == 0 ? "\r\n" : "\n";
    sheet += line + end;
    expected += output + end;
  }
  const std::string file = WriteFile("many-blocks.txt", sheet);
  const RunResult fromFile = Run("'" + file + "'");
  // EXPECT_TRUE on a comparison, unlike EXPECT_EQ, does not print tens of thousands of lines when
  // it fails.
  EXPECT_TRUE(fromFile.Out == expected);
  EXPECT_EQ(fromFile.Status, 0);
  // The status of a pipeline is that of its last command, here the program, not cat.
  const RunResult fromPipe = RunShell("cat '" + file + "' | '" NUMBREL_PROGRAM "' -", "");
  EXPECT_TRUE(fromPipe.Out == expected);
  EXPECT_EQ(fromPipe.Status, 0);
}

TEST_F(ToolTest, ReadsAndWritesSheetsInTheEncodingNamed) {
  const std::string sheet = "a=1+1 '中文注释\r\n\nｂ＝a*3\n";
  // The full-width letter and equals sign come out as ASCII, and a is 2 from the line before, so
  // a*3 gives 6.
  const std::string expected =
      "a=1+1 " + Separator + "2\r\n\nb=a*3" + Separator + "6\n";
  for (const char* encoding : {"GBK", "GB18030", "UTF-16LE", "UTF-16BE"}) {
    SCOPED_TRACE(encoding);
    const std::string file = WriteFile("sheet.txt", Encode(sheet, encoding));
    const RunResult result = Run("--encoding " + std::string(encoding) + " '" + file + "'");
    // The output must be in the encoding of the input. UTF-16 text holds NUL bytes, which
    // std::string compares like others.
    EXPECT_TRUE(result.Out == Encode(expected, encoding));
    EXPECT_EQ(result.Err, "");
    EXPECT_EQ(result.Status, 0);
  }
  // The name is also accepted as "utf8", joined to its option by an equals sign.
  EXPECT_EQ(Run("--encoding=utf8 -e 1+1").Out, "2\n");
}

TEST_F(ToolTest, SheetsThatAreNotInTheirEncodingStopWithAHint) {
  // Valid GBK but not UTF-8 from the second line on, which is the case that earns the hint to try
  // GBK.
  const std::string gbk = WriteFile("gbk.txt", Encode("1+1\n2 '注释\n3\n", "GBK"));
  // The 0xFF bytes fit neither encoding, so the message must not suggest GBK.
  const std::string badGbk = WriteFile("bad-gbk.txt", "1+1\n2\xFF\xFF\n3\n");
  const struct {
    std::string Args;
    std::string Out;
    std::string Err;
  } cases[] = {
      {"'" + gbk + "'", "1+1" + Separator + "2\n",
       "numbrel: " + gbk + ":2: malformed UTF-8; stopped (try --encoding GBK)\n"},
      {"'" + badGbk + "'", "1+1" + Separator + "2\n",
       "numbrel: " + badGbk + ":2: malformed UTF-8; stopped\n"},
      {"--encoding GBK '" + badGbk + "'", Encode("1+1" + Separator + "2\n", "GBK"),
       "numbrel: " + badGbk + ":2: not valid GBK; stopped\n"},
      {"--encoding KLINGON '" + gbk + "'", "",
       "numbrel: --encoding 'KLINGON': no such encoding (iconv -l lists them)\n"
       "Try 'numbrel --help' for more information.\n"},
  };
  for (const auto& [args, out, err] : cases) {
    SCOPED_TRACE(args);
    const RunResult result = Run(args);
    EXPECT_TRUE(result.Out == out);
    EXPECT_EQ(result.Err, err);
    // The status is 2 even where the first line's result was already written; the lines from the
    // bad one on give no output.
    EXPECT_EQ(result.Status, 2);
  }
}

// A line of many characters beyond ASCII in each encoding, its length around the edges of the
// reader's blocks (64 KiB of UTF-8: 21,845 CJK characters fill one to within a byte; a Latin-1
// line fills it to within a byte at either parity): the decoder hands out text however little
// room the reader has left, so the line decodes whole.
TEST_F(ToolTest, ALongLineDecodesInEveryEncoding) {
  const struct {
    const char* Encoding;
    std::string Character;
    std::vector<int> Counts;
  } cases[] = {
      {"GBK", "中", {21844, 21845, 21846, 43690, 43691}},
      {"UTF-16LE", "中", {21845, 21846, 65536}},
      {"UTF-16BE", "中", {21845}},
      {"GB18030", "中", {21845, 21846}},
      {"LATIN1", "é", {32766, 32767, 32768, 32769, 65535}},
  };
  for (const auto& [encoding, character, counts] : cases) {
    for (const int count : counts) {
      SCOPED_TRACE(std::string(encoding) + " " + std::to_string(count));
      std::string comment;
      for (int i = 0; i < count; ++i) comment += character;
      const std::string sheet = "1 '" + comment + "\n2\n";
      const std::string file = WriteFile("long.txt", Encode(sheet, encoding));
      const RunResult result = Run("-q --encoding " + std::string(encoding) + " '" + file + "'");
      EXPECT_EQ(result.Err, "");
      EXPECT_EQ(result.Status, 0);
      // Latin-1 has no form for the marker's characters; they come back as "?".
      const std::string separator = std::string(encoding) == "LATIN1" ? "            '???:" : Separator;
      EXPECT_TRUE(result.Out == Encode("1 " + separator + "1\n2" + separator + "2\n", encoding))
          << result.Out.substr(0, 80);
    }
  }
}

// A line without end (a device of zeros, a stream without line ends, in UTF-8 or another
// encoding) is refused as soon as it shows a NUL byte or passes the longest sheet line, not
// once it ends; what came before it stays written.
TEST_F(ToolTest, AnEndlessLineStopsTheRunAsSoonAsItIsSeen) {
  const std::string limit = "16777216";
  const struct {
    std::string Command;  // the shell command's words after the program
    std::string Out;
    std::string Err;
  } cases[] = {
      {"/dev/zero", "", "numbrel: /dev/zero:1: binary input (NUL byte); stopped\n"},
      {"--encoding UTF-16LE /dev/zero", "", "numbrel: /dev/zero:1: binary input (NUL byte); stopped\n"},
      {"--encoding GBK /dev/zero", "", "numbrel: /dev/zero:1: binary input (NUL byte); stopped\n"},
      {"- < <(printf '1+1\\n'; yes 2 | tr -d '\\n')", "1+1" + Separator + "2\n",
       "numbrel: standard input:2: line longer than " + limit + " bytes; stopped\n"},
      {"- < <(printf '1+1\\n2'; head -c 300000 /dev/zero | tr '\\0' a; cat /dev/zero)",
       "1+1" + Separator + "2\n", "numbrel: standard input:2: binary input (NUL byte); stopped\n"},
      {"--encoding UTF-16LE - < <(python3 -c 'import itertools, sys; "
       "[sys.stdout.buffer.write(b\\\"2\\\\x00\\\" * 65536) for _ in itertools.count()]' 2>/dev/null)", "",
       "numbrel: standard input:1: line longer than " + limit + " bytes; stopped\n"},
  };
  for (const auto& [command, out, err] : cases) {
    SCOPED_TRACE(command);
    // The bound is the test's, should the run not stop: it stops within a fraction of it.
    const RunResult result = RunShell("timeout 60 bash -c \"'" NUMBREL_PROGRAM "' " + command + "\"", "");
    EXPECT_TRUE(result.Out == out) << result.Out.substr(0, 80);
    EXPECT_EQ(result.Err, err);
    EXPECT_EQ(result.Status, 2);
  }
  // A line just within the limit is a sheet line like any other.
  const std::string longest = WriteFile("longest.txt", "1 '" + std::string(16777216 - 3, 'a') + "\n");
  const RunResult within = Run("-q '" + longest + "'");
  EXPECT_EQ(within.Err, "");
  EXPECT_EQ(within.Status, 0);
}

// The protocol holds a request whole: one without end is refused as soon as it passes the
// longest line, after the replies to the requests before it.
TEST_F(ToolTest, AnEndlessRequestEndsTheProtocolSession) {
  const RunResult result = RunShell("timeout 60 bash -c \"'" NUMBREL_PROGRAM "' --jsonl < <(printf '{\\\"op\\\":\\\"clear\\\"}\\n'; cat /dev/zero)\"", "");
  EXPECT_EQ(result.Out, "{\"op\":\"clear\",\"ok\":true}\n");
  EXPECT_EQ(result.Err, "numbrel: standard input:2: request longer than 16777216 bytes; stopped\n");
  EXPECT_EQ(result.Status, 2);
}

TEST_F(ToolTest, VariablesCarryFromFileToFileAndVarsListsThem) {
  const std::string first = WriteFile("first.txt", "r=2\nh=0.5\n");
  const RunResult result = Run("--vars '" + first + "' - ", "n=-r*h\n");
  // The list after the results writes numbers differently from the result lines: 0.5 appears as
  // .5, and a space takes the place of a minus sign. The value of n is -2*0.5 = -1, which needs r
  // and h from the file read before.
  EXPECT_EQ(result.Out, "r=2" + Separator + "2\nh=0.5" + Separator + "0.5\nn=-r*h" + Separator +
                            "-1\nr\t=\t 2\nh\t=\t .5\nn\t=\t-1\n");
  EXPECT_EQ(result.Status, 0);
}

TEST_F(ToolTest, ErrorLinesGiveStatusOneAndTheMessageOnStandardError) {
  const RunResult shown = Run("", "1x=9.5\n1+1\n");
  EXPECT_EQ(shown.Out, "1x=9.5" + Separator + "Error\n1+1" + Separator + "2\n");
  EXPECT_EQ(shown.Err,
            "-:1: [云舟表达式求值控件]发现错误：("
            "\n错误号：4\n错误信息：发现未定义过的函数或变量的标识符错误!\n错误位置：1x\n");
  EXPECT_EQ(shown.Status, 1);
  const RunResult captioned = Run("--caption=' ' --approximate-bit 1", "1/0\n2/3\n");
  EXPECT_EQ(captioned.Out, "1/0" + Separator + "Error\n2/3" + Separator + "0.7\n");
  EXPECT_EQ(captioned.Err,
            "-:1: 云舟表达式求值控件发现错误：(\n错误号：5\n错误信息：函数自变量参数(或运算符的操作数)"
            "无效或错误!\n错误位置：/\n");
  const RunResult quiet = Run("--error-show=off", "pi=3\n");
  EXPECT_EQ(quiet.Err, "");
  EXPECT_EQ(quiet.Status, 1);
}

// The messages in English, by option or by NUMBREL_MESSAGES; the option wins, and a language
// that is neither is refused before anything is evaluated.
TEST_F(ToolTest, WritesTheMessagesInTheLanguageAskedFor) {
  const std::string english =
      "-:1: [Numbrel expression evaluator] An error was found :(\nError number: 4\n"
      "Error message: An identifier names no defined function or variable!\nError at: 1x\n";
  const std::string chinese =
      "-:1: [云舟表达式求值控件]发现错误：(\n错误号：4\n错误信息：发现未定义过的函数或变量的标识符错误!\n错误位置：1x\n";
  const std::string program = "'" NUMBREL_PROGRAM "'";
  const struct {
    std::string Command;
    std::string Err;
    int Status;
  } cases[] = {
      {program + " --messages en", english, 1},
      {program + " --messages=zh", chinese, 1},
      {"NUMBREL_MESSAGES=en " + program, english, 1},
      {"NUMBREL_MESSAGES=zh " + program + " --messages en", english, 1},
      {"NUMBREL_MESSAGES=fr " + program + " --messages zh", chinese, 1},
      {program + " --messages en --caption=Mine",
       "-:1: Mine\nError number: 4\nError message: An identifier names no defined function or variable!\n"
       "Error at: 1x\n",
       1},
      {program + " --messages EN", "numbrel: --messages 'EN': must be en or zh\nTry 'numbrel --help' for more information.\n", 2},
      {"NUMBREL_MESSAGES=de " + program, "numbrel: NUMBREL_MESSAGES 'de': must be en or zh\nTry 'numbrel --help' for more information.\n", 2},
  };
  for (const auto& [command, err, status] : cases) {
    SCOPED_TRACE(command);
    const RunResult result = RunShell(command, "1x=9.5\n");
    EXPECT_EQ(result.Err, err);
    EXPECT_EQ(result.Status, status);
    if (status == 1) {
      EXPECT_EQ(result.Out, "1x=9.5" + Separator + "Error\n");
    }
  }
}

TEST_F(ToolTest, EachMessageSaysWhereItsErrorArose) {
  const std::string box = "[云舟表达式求值控件]发现错误：(\n错误号：5\n错误信息：函数自变量参数(或运算符的操作数)"
                          "无效或错误!\n错误位置：/\n";
  const std::string first = WriteFile("first.txt", "1/0\n\n\t\n1/0\n");
  const std::string second = WriteFile("second.txt", "2\r\n1/0\n");
  const struct {
    std::string Args;
    std::string Input;
    std::string Err;
  } cases[] = {
      {"'" + first + "' - '" + second + "'", "1\n1/0\n",
       first + ":1: " + box + first + ":4: " + box + "-:2: " + box + second + ":2: " + box},
      {"-e 1 -e 1/0 -e 2 -e 1/0", "", "-e 2: " + box + "-e 4: " + box},
  };
  for (const auto& [args, input, err] : cases) {
    SCOPED_TRACE(args);
    const RunResult result = Run(args, input);
    EXPECT_EQ(result.Err, err);
    EXPECT_EQ(result.Status, 1);
  }
}

TEST_F(ToolTest, ExpressionsPrintOnlyTheirResults) {
  const RunResult result = Run("-e 1+1 -e 'a=2 ' -e 'a*3' --vars");
  EXPECT_EQ(result.Out, "2\n2\n6\na\t=\t 2\n");
  EXPECT_EQ(result.Status, 0);
  const RunResult failing = Run("-q -e 1x -e ' ' -e 7");
  // The blank expression prints an empty line, so output lines still pair up with the -e options,
  // and the error before it does not stop the 7.
  EXPECT_EQ(failing.Out, "Error\n\n7\n");
  EXPECT_EQ(failing.Status, 1);
}

TEST_F(ToolTest, UsageErrorsGiveStatusTwo) {
  const RunResult result = Run("--frob");
  EXPECT_EQ(result.Err,
            "numbrel: unknown option '--frob'\nTry 'numbrel --help' for more information.\n");
  EXPECT_EQ(result.Out, "");
  EXPECT_EQ(result.Status, 2);
  // Expressions and files cannot be given together.
  EXPECT_EQ(Run("-e 1 file.txt").Status, 2);
}

TEST_F(ToolTest, HelpAndVersion) {
  const RunResult version = Run("--version");
  EXPECT_EQ(version.Out, "numbrel 3.05\n");
  EXPECT_EQ(version.Status, 0);
  const RunResult help = Run("-h");
  // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
  EXPECT_EQ(help.Out.rfind("Usage: numbrel [OPTION]... [FILE]...\n", 0), 0u);
  EXPECT_EQ(help.Status, 0);
}

TEST_F(ToolTest, LanguagePrintsTheReferenceWithEveryFunctionAndErrorMessage) {
  const RunResult language = Run("--language");
  EXPECT_EQ(language.Status, 0);
  EXPECT_EQ(language.Err, "");
  // The names and messages come from the engine's own tables, so an entry added there fails this
  // test until the reference mentions it.
  for (const std::u16string_view name : numbrel::FunctionNames) {
    // The two spaces and the parenthesis stop a name from being found inside a longer one: "
    // sin(" does not match "  asin(".
    EXPECT_NE(language.Out.find("  " + numbrel::ToUtf8(name) + "("), std::string::npos)
        << numbrel::ToUtf8(name);
  }
  for (const std::u16string_view message : numbrel::EvalErrorMessages) {
    EXPECT_NE(language.Out.find('"' + numbrel::ToUtf8(message) + '"'), std::string::npos)
        << numbrel::ToUtf8(message);
  }
}

TEST_F(ToolTest, FilesThatCannotBeOpenedStopTheRunBeforeAnyOutput) {
  const std::string good = WriteFile("good.txt", "1+1\n");
  const std::string missing = Path("missing.txt");
  const std::pair<std::string, std::string> cases[] = {
      {missing, "numbrel: " + missing + ": No such file or directory\n"},
      {dir_.string(), "numbrel: " + dir_.string() + ": Is a directory\n"},
  };
  for (const auto& [file, message] : cases) {
    SCOPED_TRACE(file);
    // The good file stands first, so empty output shows that the second file was checked before
    // the first was evaluated.
    const RunResult result = Run("'" + good + "' '" + file + "'");
    EXPECT_EQ(result.Out, "");
    EXPECT_EQ(result.Err, message);
    EXPECT_EQ(result.Status, 2);
  }
}

TEST_F(ToolTest, ANamedPipeGivenAsFileLosesNothing) {
  // The first sheet is long enough that the pipe's writer is done and gone before its turn.
  std::string sheet;
  std::string expected;
  for (int i = 0; i < 100000; ++i) sheet += "2+3\n";
  for (int i = 0; i < 100000; ++i) expected += "2+3" + Separator + "5\n";
  const std::string five = WriteFile("five.txt", sheet);
  // A writer's open of a named pipe waits for a reader. If the program opened the pipe merely to
  // check it and closed it again, the writer could write its four bytes and leave, and they would
  // be lost.
  const std::string fifo = Path("fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // The timeout ends a run that would wait for ever for a writer.
  const RunResult result =
      RunShell("(printf '1+1\\n' >'" + fifo + "') & timeout 120 '" NUMBREL_PROGRAM "' '" + five +
                   "' '" + fifo + "'; s=$?; wait; exit $s",
               "");
  EXPECT_EQ(result.Out, expected + "1+1" + Separator + "2\n");
  EXPECT_EQ(result.Err, "");
  // The shell saves the status before it waits for the writer, so this is the program's own,
  // passed on by timeout, which gives 124 if time runs out.
  EXPECT_EQ(result.Status, 0);
}

TEST_F(ToolTest, CtrlCWritesTheResultsComputedSoFarAndEndsWithStatus130) {
  const std::string first = WriteFile("first.txt", "1+1\n2+2\n");
  const std::string fifo = Path("fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string fed = Path("fed");
  // The first case reads its input from this pipe; fifo serves the second case and never gets a
  // writer.
  ASSERT_EQ(::mkfifo(fed.c_str(), 0600), 0);
  const std::string written = Path("written");
  const std::string done = Path("done");
  // The interrupt arrives while the tool waits for more input, with both results still in its
  // block buffer: behind a writer that pauses until the run is over, or before a named pipe that
  // no one writes. The writer stands apart so that waiting for the tool does not wait for it.
  const std::string waits[] = {
      "{ cat '" + first + "'; : >'" + written + "'; until [ -e '" + done +
          "' ]; do sleep 0.05; done; } >'" + fed + "' & '" NUMBREL_PROGRAM "' <'" + fed + "'",
      ": >'" + written + "'; '" NUMBREL_PROGRAM "' '" + first + "' '" + fifo + "'",
  };
  // Waits, however busy the machine, until the input is written and the tool is asleep (it
  // waits for more) with its SIGINT handler in place (bit 2 of SigCgt set).
  const std::string untilWaiting =
      "i=0; until [ -e '" + written + "' ] && grep -q '^State:.S' /proc/$pid/status && "
      "grep -q '^SigCgt:.*[2367abef]$' /proc/$pid/status || [ $i -ge 1200 ]; "
      "do sleep 0.05; i=$((i+1)); done; ";
  // In the wait loop, SIGINT is signal 2 and so has the value 2 in the last hex digit of SigCgt;
  // the digits containing it are 2, 3, 6, 7, a, b, e and f. After 1200 rounds of 0.05 seconds,
  // about a minute, the loop gives up and the interrupt is sent anyway.
  for (const std::string& wait : waits) {
    SCOPED_TRACE(wait);
    // A marker left from the round before would end the wait for the input too early, or let the
    // writer leave at once.
    fs::remove(written);
    fs::remove(done);
    // $! is the program, the last command put in the background. Its status is saved before the
    // done marker releases the writer, which the final wait then collects.
    const RunResult result = RunShell(wait + " >'" + Path("out.txt") + "' 2>'" + Path("err.txt") +
                                          "' & pid=$!; " + untilWaiting +
                                          "kill -INT $pid; wait $pid; s=$?; : >'" + done +
                                          "'; wait; exit $s",
                                      "");
    EXPECT_EQ(ReadFile(Path("out.txt")), "1+1" + Separator + "2\n2+2" + Separator + "4\n");
    EXPECT_EQ(ReadFile(Path("err.txt")), "");
    // 130 is 128 plus signal 2. A shell reports the same for a process killed by SIGINT, so it is
    // the check of out.txt that shows the results were written first.
    EXPECT_EQ(result.Status, 130);
  }
}

TEST_F(ToolTest, TakesMoreFilesThanItMayHoldOpen) {
  std::string names;
  std::string expected;
  for (int i = 1; i <= 40; ++i) {
    names += " '" + WriteFile("sheet" + std::to_string(i) + ".txt", std::to_string(i) + "\n") + "'";
    expected += std::to_string(i) + "            '结果为:" + std::to_string(i) + "\n";
  }
  // The limit of 24 descriptors includes the standard streams, so 40 files cannot be open
  // together. It binds only the shell of this run and its children, not the test process.
  const RunResult result = RunShell("ulimit -n 24; '" NUMBREL_PROGRAM "' -q" + names, "");
  EXPECT_EQ(result.Status, 0) << result.Err;
  EXPECT_EQ(result.Out, expected);
}

TEST_F(ToolTest, UnreadableFileNamesTheFile) {
  if (::geteuid() == 0) GTEST_SKIP() << "file permissions do not bind the superuser";
  const std::string locked = WriteFile("locked.txt", "1+1\n");
  fs::permissions(locked, fs::perms::none);
  const RunResult result = Run("'" + locked + "'");
  EXPECT_EQ(result.Err, "numbrel: " + locked + ": Permission denied\n");
  EXPECT_EQ(result.Status, 2);
}

TEST_F(ToolTest, AReadErrorNamesTheInput) {
  // The shell can open a directory as standard input; the failure comes only when the program
  // reads from it.
  const RunResult result = RunShell("'" NUMBREL_PROGRAM "' - <'" + dir_.string() + "'", "");
  EXPECT_EQ(result.Out, "");
  EXPECT_EQ(result.Err, "numbrel: standard input: Is a directory\n");
  EXPECT_EQ(result.Status, 2);
}

TEST_F(ToolTest, BinaryOrMalformedInputStopsAtTheBadLine) {
  // The NUL literal is split because "\03" would be read as a single octal escape, and its s
  // suffix keeps the bytes behind the NUL. 0x28 cannot continue the sequence begun by 0xC3, and ED
  // A0 80 encodes a surrogate, which UTF-8 forbids.
  const std::pair<std::string, std::string> cases[] = {
      {"1+1\n2\0"
       "3\n4\n"s,
       "binary input (NUL byte); stopped"},
      {"1+1\n2\xC3\x28\n4\n", "malformed UTF-8; stopped"},
      {"1+1\n\xED\xA0\x80\n4\n", "malformed UTF-8; stopped (try --encoding GBK)"},
  };
  for (const auto& [bytes, problem] : cases) {
    SCOPED_TRACE(problem);
    const std::string file = WriteFile("bad.txt", bytes);
    const RunResult result = Run("--vars '" + file + "' ");
    EXPECT_EQ(result.Out, "1+1" + Separator + "2\n");
    EXPECT_EQ(result.Err, "numbrel: " + file + ":2: " + problem + "\n");
    EXPECT_EQ(result.Status, 2);
  }
  const RunResult fromInput = Run("", "\xFF\n");
  EXPECT_EQ(fromInput.Err, "numbrel: standard input:1: malformed UTF-8; stopped\n");
  EXPECT_EQ(fromInput.Status, 2);
}

TEST_F(ToolTest, AClosedPipeEndsTheRunQuietly) {
  std::string sheet;
  // The output comes to about 5.6 MB, far more than a pipe holds, so the program is still writing
  // when head has taken its one line and left.
  for (int i = 0; i < 200000; ++i) sheet += "1+1\n";
  const std::string file = WriteFile("long.txt", sheet);
  const RunResult result =
      RunShell("{ '" NUMBREL_PROGRAM "' '" + file + "' 2>'" + Path("tool-stderr.txt") +
                   "'; echo $? >'" + Path("status.txt") + "'; } | head -1",
               "");
  EXPECT_EQ(result.Out, "1+1" + Separator + "2\n");
  EXPECT_EQ(ReadFile(Path("tool-stderr.txt")), "");
  // The pipeline's status is that of head, so the program's goes through a file. Death by SIGPIPE
  // would show as 141.
  EXPECT_EQ(ReadFile(Path("status.txt")), "0\n");
}

TEST_F(ToolTest, ComplexSampleOutputFedBackReproducesItself) {
  const RunResult first = Run("-q '" NUMBREL_SAMPLE_DIR "/complex.txt'");
  EXPECT_EQ(first.Status, 1);  // the sample holds a few faulty lines
  EXPECT_NE(first.Out.find("Error\n"), std::string::npos);
  const RunResult second = Run("-q", first.Out);
  const RunResult third = Run("-q", second.Out);
  // Without this check two empty outputs would pass as equal.
  EXPECT_FALSE(second.Out.empty());
  EXPECT_EQ(third.Out, second.Out);
  std::istringstream lines(first.Out);
  for (std::string line; std::getline(lines, line);) {
    // Lines are split at LF alone, so an empty output line ending in CR LF would count as
    // non-empty and fail; the sample must have none.
    if (!line.empty()) {
      EXPECT_NE(line.find(Separator), std::string::npos) << line;
    }
  }
}

TEST_F(ToolTest, OutputReproducesItselfFromTheSecondRunOn) {
  // The first run keeps a line's outer spaces; the next one trims them along with the result
  // it strips, and from then on each run gives what it was given.
  const std::string sheets[] = {
      "  1+1  \na = 2 ' 注释 \n\t3*a\t\n",
      "x=1\r\n  x+1 \r\n\r\n\t\r\n1x\n",
  };
  for (const std::string& sheet : sheets) {
    SCOPED_TRACE(sheet);
    const RunResult first = Run("-q", sheet);
    const RunResult second = Run("-q", first.Out);
    const RunResult third = Run("-q", second.Out);
    // "  1+1  " keeps its spaces in the first output and becomes "1+1" in the second, so these two
    // must differ.
    EXPECT_NE(second.Out, first.Out);
    EXPECT_EQ(third.Out, second.Out);
    // The faulty 1x in the second sheet is evaluated anew in each run, so its status 1 recurs.
    EXPECT_EQ(third.Status, first.Status);
  }
}

TEST_F(ToolTest, JsonlAnswersEveryRequestLineInOrder) {
  const RunResult result = Run("--jsonl -a 2",
                               "{\"op\":\"eval\",\"exp\":\"2/3\"}\r\n\n  \nnot json\n"
                               "{\"op\":\"props\"}\n{\"op\":\"get\",\"name\":\"x\"}");
  EXPECT_EQ(
      result.Out,
      R"({"op":"eval","result":"0.67","exp":"2/3","numerical_result":0.67,"error_captured":false,)"
      R"("error_number":-1,"first_error":-1,"error_detail":"","messages":[]})"
      "\n"
      R"({"error":"request is not valid JSON","code":"not_json"})"
      "\n"
      R"({"op":"props","ErrorShowEnabled":true,"ErrorWindowCaption":"[云舟表达式求值控件]发现错误：(",)"
      R"("ApproximateBit":2,"NumericalResult":0.67,"ErrorCaptured":false,"ErrorNumber":-1})"
      "\n"
      R"({"op":"get","value":""})"
      "\n");
  EXPECT_EQ(result.Err, "");
  EXPECT_EQ(result.Status, 0);
}

}  // namespace
