#include "cli/Presenters.h"

#include "cli/Platform.h"
#include "cli/Text.h"

namespace numbrel::cli {

StreamPresenter::StreamPresenter(std::FILE* stream, Output* results)
    : stream_(stream), results_(results) {}

void StreamPresenter::ShowMessage(std::u16string_view caption, std::u16string_view text) {
  if (results_ != nullptr) results_->Flush();
  // A failing diagnostics stream must not stop the evaluation, so the results are not checked.
  std::string shown;
  if (placeNumber_ != nullptr) shown = placePrefix_ + std::to_string(*placeNumber_) + ": ";
  shown += ToDisplayText(caption) + "\n" + ToDisplayText(text) + "\n";
  if (engine_ != nullptr && !engine_->ErrorDetail().empty()) {
    shown += ToDisplayText(std::u16string(ErrorDetailLabel(engine_->Messages())) + engine_->ErrorDetail()) + "\n";
  }
  WriteText(stream_, shown);
  std::fflush(stream_);
}

void StreamPresenter::SetPlace(std::string prefix, const std::size_t* number) {
  placePrefix_ = std::move(prefix);
  placeNumber_ = number;
}

void CapturingPresenter::ShowMessage(std::u16string_view caption, std::u16string_view text) {
  messages_.push_back({std::u16string(caption), std::u16string(text)});
}

}  // namespace numbrel::cli
