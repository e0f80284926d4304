#include "cli/Modes.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "cli/Encoding.h"
#include "cli/Interrupt.h"
#include "cli/JsonProtocol.h"
#include "cli/LineReader.h"
#include "cli/Platform.h"
#include "cli/SheetLine.h"
#include "cli/Text.h"

namespace numbrel::cli {
namespace {

constexpr std::string_view StandardInputName = "standard input";

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

// One sheet input: its name for messages and its stream (owned unless standard input).
struct SheetInput {
  std::string Name;
  std::FILE* Stream = nullptr;
  std::unique_ptr<std::FILE, FileCloser> Owned;
};

std::string Describe(int error) { return std::strerror(error); }

// Returns 0 when stream is open and no folder, otherwise the errno value that says why not.
int CheckReadable(std::FILE* stream) {
  if (stream == nullptr) return errno;
  struct stat status {};
  if (::fstat(::fileno(stream), &status) == 0 && S_ISDIR(status.st_mode)) return EISDIR;
  return 0;
}

// Opens one file for reading; reports and returns false when it cannot be read.
bool OpenInput(const std::string& file, SheetInput& input, std::FILE* diagnostics) {
  if (file == "-") {
    input.Name = StandardInputName;
    input.Stream = stdin;
    return true;
  }
  input.Name = file;
  input.Owned.reset(OpenForReading(file));
  input.Stream = input.Owned.get();
  const int error = CheckReadable(input.Stream);
  // Ctrl-C while a named pipe waits for its writer ends the run as an interrupt, not a failure.
  const bool interrupted = error == EINTR && InterruptArrived != 0;
  if (error != 0 && !interrupted) ReportError(diagnostics, file + ": " + Describe(error));
  return error == 0;
}

// Checks that every file can be read before anything is evaluated, so that a missing file is
// reported before any output. The files are opened one at a time when their turn comes,
// whatever their number.
bool CheckInputs(std::span<const std::string> files, std::FILE* diagnostics) {
  for (const std::string& file : files) {
    if (file == "-") continue;
    // Nothing is opened: opening a FIFO would wait for its writer, and closing it again would
    // lose what the writer sent.
    if (const int error = CheckReadableName(file); error != 0) {
      ReportError(diagnostics, file + ": " + Describe(error));
      return false;
    }
  }
  return true;
}

std::string_view CheckMessage(LineCheck check) {
  return check == LineCheck::Binary ? "binary input (NUL byte)" : "malformed UTF-8";
}

// Writes the output line of an input line, if it has one, ended as the input line was. The
// line as the engine left it is asciiBytes, where the input was ASCII: the engine changes such
// a line only by cutting its comment, and the bytes are its characters one for one; otherwise
// it is converted.
void WriteSheetLine(Output& results, SheetLine sheetLine, std::u16string_view line,
                    std::string_view asciiBytes, std::u16string_view result, bool crLf) {
  if (sheetLine.Kind == SheetLineKind::Evaluate) [[likely]] {
    if (asciiBytes.data() != nullptr) [[likely]] {
      results.WriteLine(std::string_view(asciiBytes.data() + sheetLine.Start, line.size()), ResultSeparatorUtf8,
                        result, crLf);
    } else {
      results.WriteLine(line, ResultSeparatorUtf8, result, crLf);
    }
  } else if (sheetLine.Kind == SheetLineKind::Blank) {
    if (crLf) {
      results.EndLineWithCrLf();
    } else {
      results.EndLine();
    }
  }
}

// The encoding a sheet that is no UTF-8 most likely is in: what Chinese Windows systems write.
constexpr std::string_view HintedEncoding = "GBK";

// Reports a line that is no text, naming its input and number, and that the run stopped there;
// a line that reads as GBK gets the hint to say so.
void ReportBadLine(const Streams& streams, const SheetInput& input, std::size_t lineNumber,
                   LineCheck check, std::string_view bytes) {
  std::string message = input.Name + ":" + std::to_string(lineNumber) + ": " +
                        std::string(CheckMessage(check)) + "; stopped";
  if (check == LineCheck::MalformedUtf8 && ReadsAs(bytes, std::string(HintedEncoding))) {
    message += " (try --encoding " + std::string(HintedEncoding) + ")";
  }
  ReportError(streams.Diagnostics, message);
}

// Reports a read error; for bytes that are no text in the sheet's encoding, the line they
// stand in.
void ReportReadError(const Streams& streams, const SheetInput& input, const LineReader& reader,
                     const std::string& encoding) {
  if (reader.Error() == EILSEQ && !encoding.empty()) {
    ReportError(streams.Diagnostics, input.Name + ":" + std::to_string(reader.LineNumber() + 1) +
                                         ": not valid " + encoding + "; stopped");
  } else {
    ReportError(streams.Diagnostics, input.Name + ": " + Describe(reader.Error()));
  }
}

// Evaluates the lines of a reader until its end or until the results cannot be written.
// Returns false, having reported it, when a line cannot be decoded.
bool RunLines(EngineState& engine, LineReader& reader, const SheetInput& input,
              const Streams& streams, bool& anyFailed) {
  Output& results = streams.Results;
  std::string_view bytes;
  std::u16string line;
  std::u16string result;  // its room serves line after line
  bool failed = false;
  while (!results.Failed() && InterruptArrived == 0 && reader.Next(bytes)) {
    if (reader.Cut() && bytes.find('\0') == std::string_view::npos) [[unlikely]] {
      ReportError(streams.Diagnostics, input.Name + ":" + std::to_string(reader.LineNumber()) +
                                           ": line longer than " + std::to_string(MaxSheetLineBytes) +
                                           " bytes; stopped");
      anyFailed = anyFailed || failed;
      return false;
    }
    const LineCheck check = DecodeSheetLine(bytes, line);
    if (!IsText(check)) [[unlikely]] {
      ReportBadLine(streams, input, reader.LineNumber(), check, bytes);
      anyFailed = anyFailed || failed;
      return false;
    }
    const bool ascii = check == LineCheck::Ascii;
    const SheetLine sheetLine = EvaluateSheetLine(engine, line, result, ascii);
    failed |= sheetLine.Failed;
    WriteSheetLine(results, sheetLine, line, ascii ? bytes : std::string_view(), result, reader.EndedByCrLf());
  }
  anyFailed = anyFailed || failed;
  return true;
}

// Evaluates the lines of one input, read in encoding (UTF-8 when empty), until its end or until
// the results cannot be written. Returns false when the run must stop with Failure: a line
// that cannot be decoded, or a read error, both reported.
bool RunInput(EngineState& engine, SheetInput& input, const std::string& encoding,
              const Streams& streams, bool& anyFailed) {
  std::optional<DecodingReader> decoder;
  if (!encoding.empty()) decoder.emplace(::fileno(input.Stream), encoding);
  LineReader reader = decoder ? LineReader(*decoder, SheetLineLimits)
                              : LineReader(::fileno(input.Stream), SheetLineLimits);
  if (streams.Boxes != nullptr) {
    streams.Boxes->SetPlace((input.Stream == stdin ? std::string("-") : input.Name) + ":",
                            &reader.LineNumber());
  }
  const bool goOn = RunLines(engine, reader, input, streams, anyFailed);
  if (streams.Boxes != nullptr) streams.Boxes->SetPlace("", nullptr);
  if (goOn && reader.Failed()) ReportReadError(streams, input, reader, encoding);
  return goOn && !reader.Failed();
}

ExitStatus StatusOf(bool anyFailed) {
  return anyFailed ? ExitStatus::EvaluationError : ExitStatus::Success;
}

void WriteVars(const EngineState& engine, Output& results) {
  results.Write(ToDisplayText(engine.VarsList()));
}

}  // namespace

void ReportError(std::FILE* diagnostics, std::string_view message) {
  const std::string line = "numbrel: " + std::string(message) + "\n";
  WriteText(diagnostics, line);
  std::fflush(diagnostics);
}

ExitStatus RunSheets(EngineState& engine, std::span<const std::string> files, bool showVars,
                     const std::string& encoding, const Streams& streams) {
  if (!CheckInputs(files, streams.Diagnostics)) return ExitStatus::Failure;
  const std::vector<std::string> standardInput{"-"};
  const std::span<const std::string> names = files.empty() ? std::span(standardInput) : files;
  engine.ClearVarList();
  bool anyFailed = false;
  CatchInterrupt();
  for (const std::string& name : names) {
    SheetInput input;
    if (!OpenInput(name, input, streams.Diagnostics) ||
        !RunInput(engine, input, encoding, streams, anyFailed)) {
      return FinishRun(InterruptArrived != 0 ? ExitStatus::Interrupted : ExitStatus::Failure,
                       streams);
    }
    if (InterruptArrived != 0) return FinishRun(ExitStatus::Interrupted, streams);
  }
  if (showVars) WriteVars(engine, streams.Results);
  return FinishRun(StatusOf(anyFailed), streams);
}

ExitStatus RunExpressions(EngineState& engine, std::span<const std::string> expressions,
                          bool showVars, const Streams& streams) {
  bool anyFailed = false;
  std::size_t position = 0;
  if (streams.Boxes != nullptr) streams.Boxes->SetPlace("-e ", &position);
  for (const std::string& expression : expressions) {
    ++position;
    std::string exp = expression;
    const std::string result = engine.GetExpressionValue(exp);
    anyFailed = anyFailed || engine.ErrorCaptured();
    if (!streams.Results.WriteLine(result)) break;
  }
  if (streams.Boxes != nullptr) streams.Boxes->SetPlace("", nullptr);
  if (showVars) WriteVars(engine, streams.Results);
  return FinishRun(StatusOf(anyFailed), streams);
}

ExitStatus RunJsonl(EngineState& engine, std::FILE* input, const Streams& streams) {
  JsonSession session(engine);
  // A request is held whole; one longer than a sheet line can be ends the session at once.
  LineReader reader(::fileno(input), LineLimits{MaxSheetLineBytes, false});
  std::string_view request;
  while (reader.Next(request)) {
    if (reader.Cut()) {
      ReportError(streams.Diagnostics, std::string(StandardInputName) + ":" + std::to_string(reader.LineNumber()) +
                                           ": request longer than " + std::to_string(MaxSheetLineBytes) +
                                           " bytes; stopped");
      return FinishRun(ExitStatus::Failure, streams);
    }
    if (IsBlankRequest(request)) continue;
    if (!streams.Results.WriteLine(session.Respond(request)) || !streams.Results.Flush()) break;
  }
  if (reader.Failed()) {
    ReportError(streams.Diagnostics,
                std::string(StandardInputName) + ": " + Describe(reader.Error()));
    return FinishRun(ExitStatus::Failure, streams);
  }
  return FinishRun(ExitStatus::Success, streams);
}

ExitStatus FinishRun(ExitStatus status, const Streams& streams) {
  streams.Results.Flush();
  if (!streams.Results.Failed() || streams.Results.ReaderGone()) return status;
  ReportError(streams.Diagnostics, "write error: " + Describe(streams.Results.Error()));
  return ExitStatus::Failure;
}

}  // namespace numbrel::cli
