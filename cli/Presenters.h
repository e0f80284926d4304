#pragma once
// The two ways the tool shows an evaluation's error message box: written to a stream, or kept
// for the machine protocol to report.

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "cli/Output.h"
#include "engine/EngineState.h"

namespace numbrel::cli {

/// Writes each message box to a stream without waiting: the caption on one line, then the
/// text, its CR LF pairs written as line ends, and an LF. The results stream is flushed first,
/// so that where both reach one terminal the box stands after the lines before it.
///
/// While a place is set, the caption's line starts with where the box arose: the place's
/// prefix, the number it counts and ": " ("a.txt:3: ", "-e 2: "). While an engine is set and
/// it knows the text at which the error was raised, a line with that detail follows the
/// message, behind the label of the engine's message language ("错误位置：x$").
class StreamPresenter final : public MessagePresenter {
 public:
  /// results, which may be null, is the stream of the results, flushed before each box.
  StreamPresenter(std::FILE* stream, Output* results);
  void ShowMessage(std::u16string_view caption, std::u16string_view text) override;

  /// Names the place of the boxes to come: prefix, then the value *number holds when a box is
  /// shown. number must outlive the place; a null number clears it.
  void SetPlace(std::string prefix, const std::size_t* number);
  /// The engine whose boxes this presenter shows, for the error's detail; null: none.
  void SetEngine(const EngineState* engine) { engine_ = engine; }

 private:
  std::FILE* stream_;
  Output* results_;
  std::string placePrefix_;
  const std::size_t* placeNumber_ = nullptr;
  const EngineState* engine_ = nullptr;
};

/// One message box as the engine asked for it.
struct CapturedMessage {
  std::u16string Caption;
  std::u16string Text;
};

/// Keeps the message boxes shown since the last Clear, in order, instead of showing them.
class CapturingPresenter final : public MessagePresenter {
 public:
  void ShowMessage(std::u16string_view caption, std::u16string_view text) override;
  void Clear() { messages_.clear(); }
  const std::vector<CapturedMessage>& Messages() const { return messages_; }

 private:
  std::vector<CapturedMessage> messages_;
};

}  // namespace numbrel::cli
