#include "demo/Form1.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFont>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

#include "demo/ControlHost.h"
#include "demo/FormLayout.h"
#include "demo/ProgramFiles.h"
#include "demo/Registration.h"
#include "demo/SheetText.h"
#include "demo/UsageManual.h"

namespace numbrel::demo {

namespace {

/// The window's font: a Song (Ming) face at 9 points, whose line height is the 180 twips the
/// labels of the layout are drawn for; a sans-serif CJK face where it is missing.
constexpr int FontPointSize = 9;
QStringList FontFamilies() {
  return {QStringLiteral("AR PL UMing CN"), QStringLiteral("Noto Sans CJK SC")};
}

/// How long a first registration of the control file may take before the window comes up.
constexpr int FirstRegistrationTimeoutMs = 30000;

constexpr QStringView LookUpTitle = u"查看单个变量的值";
constexpr QStringView LookUpPrompt = u"请输入要查看的变量名：";
constexpr QStringView BlankNameTitle = u"提醒";
constexpr QStringView BlankNameText = u"变量名不可为全为空格或是为空！";
constexpr QStringView UnusedVariableText = u"此变量尚未参与运算，故变量列表中没有此变量！";
constexpr QStringView MissingSampleTitle = u"Information";
constexpr QStringView MissingSampleText = u"找不到例程文件！";
constexpr QStringView RefusedSampleText = u"例程文件不是文本，未载入：";
constexpr QStringView MissingControlText = u"控件 Numbrel1 无法使用，不能计算表达式：";

QString ToQString(std::u16string_view text) {
  return QStringView(text.data(), static_cast<qsizetype>(text.size())).toString();
}

/// Shows a modal message box with the information icon and a single OK button.
void ShowInformation(QWidget* parent, const QString& title, const QString& text,
                     QMessageBox::Icon icon = QMessageBox::Information) {
  QMessageBox box(icon, title, text, QMessageBox::Ok, parent);
  box.exec();
}

/// Sets up a text box: several lines, the given scroll bars, and the Tab key moving the focus.
void SetUpTextBox(QPlainTextEdit& box, ScrollBars bars, bool readOnly) {
  box.setLineWrapMode(bars == ScrollBars::Both ? QPlainTextEdit::NoWrap
                                               : QPlainTextEdit::WidgetWidth);
  box.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  box.setHorizontalScrollBarPolicy(bars == ScrollBars::Both ? Qt::ScrollBarAlwaysOn
                                                            : Qt::ScrollBarAlwaysOff);
  box.setTabChangesFocus(true);
  box.setReadOnly(readOnly);
  if (readOnly)
    box.setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  box.setFocusPolicy(Qt::StrongFocus);
}

/// Returns the control of the window named name.
template <class T>
T* Child(const QWidget& window, const char* name) {
  return window.findChild<T*>(QString::fromLatin1(name));
}

// Returns the editor's text as it stands: its blocks joined by "\n". Unlike toPlainText(), this
// keeps every character as typed (toPlainText() turns a no-break space into a space).
QString EditorText(const QPlainTextEdit& editor) {
  QString text;
  for (QTextBlock block = editor.document()->begin(); block.isValid(); block = block.next()) {
    if (block != editor.document()->begin()) text += QChar(u'\n');
    text += block.text();
  }
  return text;
}

/// How often a run lets the window paint the output so far and answer the window system.
constexpr qint64 PaintIntervalMs = 100;

/// The output of one run of the evaluate-all command, written into the editor as it grows.
/// Each piece goes to the end of the editor's text, so a run costs time in proportion to its
/// output. The editor's cursor, at the end of the empty text when the run starts, moves along
/// with the text inserted there, so that a message box comes up over the last lines done. Now
/// and then the window is painted, without taking any user input. When the run ends, the
/// editor is left as after setting its whole text: cursor at the start, no undo history.
class EditorOutput {
 public:
  explicit EditorOutput(QPlainTextEdit& editor)
      : editor_(editor), undoWasEnabled_(editor.document()->isUndoRedoEnabled()) {
    editor_.clear();
    // The run's output is one text, not a series of edits to take back.
    editor_.document()->setUndoRedoEnabled(false);
    sincePaint_.start();
  }
  ~EditorOutput() {
    editor_.document()->setUndoRedoEnabled(undoWasEnabled_);
    editor_.moveCursor(QTextCursor::Start);
  }
  EditorOutput(const EditorOutput&) = delete;
  EditorOutput& operator=(const EditorOutput&) = delete;

  /// Appends piece at the end of the editor's text.
  void Append(const QString& piece) {
    QTextCursor end = editor_.textCursor();
    end.movePosition(QTextCursor::End);
    end.insertText(piece);
    if (sincePaint_.hasExpired(PaintIntervalMs)) Paint();
  }

 private:
  void Paint() {
    editor_.moveCursor(QTextCursor::End);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    sincePaint_.restart();
  }

  QPlainTextEdit& editor_;
  const bool undoWasEnabled_;
  QElapsedTimer sincePaint_;
};

}  // namespace

Form1::Form1(DemoEnvironment environment, QWidget* parent)
    : QWidget(parent), environment_(std::move(environment)) {
  CreateFrame();
  CreateControls();
  CreateTabOrder();
  CreateCommands();
  CreateNumbrel1();
  Load();
}

Form1::~Form1() = default;

bool Form1::HasControl() const { return numbrel1_->IsCreated(); }

QString Form1::ControlProblem() const { return HasControl() ? QString() : numbrel1_->CreationError(); }

bool Form1::RequireControl() {
  if (HasControl()) return true;
  ShowInformation(this, ToQString(FormCaption), MissingControlText.toString() + u'\n' + ControlProblem(),
                  QMessageBox::Warning);
  return false;
}

void Form1::CreateFrame() {
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(ToQString(FormCaption));
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint);
  QFont formFont;
  formFont.setFamilies(FontFamilies());
  formFont.setPointSize(FontPointSize);
  setFont(formFont);
  setFixedSize(ToPixels(0, 0, ClientWidthTwips, ClientHeightTwips).size());
}

QRect Form1::ToPixels(int left, int top, int width, int height) const {
  const QScreen* where = screen();
  const double dpiX = where->logicalDotsPerInchX();
  const double dpiY = where->logicalDotsPerInchY();
  return {TwipsToPixels(left, dpiX), TwipsToPixels(top, dpiY), TwipsToPixels(width, dpiX),
          TwipsToPixels(height, dpiY)};
}

void Form1::CreateControls() {
  for (const ControlPlacement& placement : FormControls) {
    CreateControl(placement)->setObjectName(ToQString(placement.Name));
  }
  textBoxes_ = {Child<QPlainTextEdit>(*this, "Text1"), Child<QPlainTextEdit>(*this, "textVar"),
                Child<QPlainTextEdit>(*this, "Text3")};
  buttons_ = {Child<QPushButton>(*this, "Command1"), Child<QPushButton>(*this, "Command6"),
              Child<QPushButton>(*this, "Command7"), Child<QPushButton>(*this, "Command4"),
              Child<QPushButton>(*this, "Command2"), Child<QPushButton>(*this, "Command3")};
  textBoxes_.Usage->setPlainText(UsageManualText());
}

QWidget* Form1::CreateControl(const ControlPlacement& placement) {
  const QRect area = ToPixels(placement.Left, placement.Top, placement.Width, placement.Height);
  const QString caption = ToQString(placement.Caption);
  switch (placement.Kind) {
    case ControlKind::Label: {
      // A label sizes itself to its caption and lets the window show through.
      auto* label = new QLabel(caption, this);
      label->setAutoFillBackground(false);
      label->move(area.topLeft());
      label->adjustSize();
      return label;
    }
    case ControlKind::TextBox: {
      auto* box = new QPlainTextEdit(caption, this);
      SetUpTextBox(*box, placement.Bars, placement.ReadOnly);
      box->setGeometry(area);
      return box;
    }
    case ControlKind::Button: {
      auto* button = new QPushButton(caption, this);
      button->setGeometry(area);
      return button;
    }
  }
  return nullptr;
}

void Form1::CreateTabOrder() {
  std::vector<const ControlPlacement*> order;
  for (const ControlPlacement& placement : FormControls) {
    if (placement.Kind != ControlKind::Label) order.push_back(&placement);
  }
  std::sort(order.begin(), order.end(), [](auto* a, auto* b) { return a->TabIndex < b->TabIndex; });
  for (std::size_t i = 1; i < order.size(); ++i) {
    QWidget::setTabOrder(findChild<QWidget*>(ToQString(order[i - 1]->Name)),
                         findChild<QWidget*>(ToQString(order[i]->Name)));
  }
}

void Form1::CreateCommands() {
  connect(buttons_.EvaluateAll, &QPushButton::clicked, this, [this] { EvaluateAllLines(); });
  connect(buttons_.LookUp, &QPushButton::clicked, this, [this] { LookUpOneVariable(); });
  connect(buttons_.About, &QPushButton::clicked, this, [this] { ShowAbout(); });
  connect(buttons_.End, &QPushButton::clicked, this, [this] { EndProgram(); });
  connect(buttons_.SimpleSample, &QPushButton::clicked, this,
          [this] { PutSample(SimpleSampleName.toString()); });
  connect(buttons_.ComplexSample, &QPushButton::clicked, this,
          [this] { PutSample(ComplexSampleName.toString()); });
}

void Form1::CreateNumbrel1() {
  // A machine that has never registered the control gets the control file beside the program
  // registered before the window needs it; every start registers it again in Load.
  const auto registerOwnControl = [this] {
    RegisterAndWait(environment_.RegistrationTool, ControlFilePath(environment_.ControlFolder),
                    FirstRegistrationTimeoutMs);
  };
  const auto create = [this] {
    numbrel1_ = std::make_unique<ControlHost>(
        LayoutFilePath(environment_.DataFolder),
        [this](const QString& caption, const QString& text) { ShowControlMessage(caption, text); });
  };
  const bool registeredNow = !ControlHost::IsClassRegistered();
  if (registeredNow) registerOwnControl();
  create();
  if (!numbrel1_->IsCreated() && !registeredNow) {
    // The registry may name a control file that is gone: register ours and try once more.
    registerOwnControl();
    create();
  }
  if (!numbrel1_->IsCreated())
    qWarning("Numbrel1 is not available: %s", qUtf8Printable(numbrel1_->CreationError()));
}

void Form1::Load() {
  StartRegistration(environment_.RegistrationTool, ControlFilePath(environment_.ControlFolder));
  textBoxes_.VarList->setFocus();
  PlaceInScreenCentre();
}

void Form1::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // The frame's size is known once the window is shown: centre the window with its frame.
  if (std::exchange(centred_, true)) return;
  PlaceInScreenCentre();
  // A window without its control says why, over the window, once it is up.
  if (!HasControl()) QTimer::singleShot(0, this, [this] { RequireControl(); });
}

void Form1::PlaceInScreenCentre() {
  const QRect screenArea = screen()->geometry();
  const QSize frame = frameGeometry().size();
  move(screenArea.center() - QPoint((frame.width() - 1) / 2, (frame.height() - 1) / 2));
}

void Form1::EvaluateAllLines() {
  // Without the control no line gets a result: the lines stay as they are.
  if (!RequireControl()) return;
  numbrel1_->ClearVarList();
  QPlainTextEdit& editor = *textBoxes_.Editor;
  const QStringList lines = SplitEditorLines(EditorText(editor));
  EditorOutput output(editor);
  for (QString line : lines) {
    switch (ClassifySheetLine(line)) {
      case common::SheetLineKind::Blank:
        output.Append(QString(EditorLineBreak));
        break;
      case common::SheetLineKind::Vanished:
        break;
      case common::SheetLineKind::Evaluate: {
        const QString result = numbrel1_->GetExpressionValue(line);
        output.Append(ResultLine(line, result) + EditorLineBreak);
        break;
      }
    }
  }
  textBoxes_.VarList->setPlainText(ToDisplayText(numbrel1_->VarsList()));
}

void Form1::LookUpOneVariable() {
  if (!RequireControl()) return;
  const QString answer =
      QInputDialog::getText(this, LookUpTitle.toString(), LookUpPrompt.toString());
  if (TrimSpaces(answer).isEmpty()) {
    ShowInformation(this, BlankNameTitle.toString(), BlankNameText.toString());
    return;
  }
  QString value = numbrel1_->GetVariableValue(answer);
  if (value.isEmpty()) value = UnusedVariableText.toString();
  ShowInformation(this, LookUpTitle.toString(),
                  QStringLiteral("变量") + answer + QStringLiteral("的值为：") + value);
}

void Form1::ShowAbout() {
  if (RequireControl()) numbrel1_->ShowAbout();
}

void Form1::EndProgram() {
  // The program ends at once, without closing the window: no further window events run.
  numbrel1_.reset();
  std::exit(EXIT_SUCCESS);
}

std::optional<QString> Form1::LoadSample(const QString& sampleName) {
  const SampleRead read = ReadSampleText(SamplePath(environment_.DataFolder, sampleName));
  switch (read.Result) {
    case SampleRead::Outcome::Read: return read.Lines;
    case SampleRead::Outcome::Missing:
      ShowInformation(this, MissingSampleTitle.toString(), MissingSampleText.toString());
      return std::nullopt;
    case SampleRead::Outcome::Refused:
      ShowInformation(this, MissingSampleTitle.toString(),
                      RefusedSampleText.toString() + TrimSpaces(sampleName) + u'\n' + read.Problem);
      return std::nullopt;
  }
  return std::nullopt;
}

void Form1::PutSample(const QString& sampleName) {
  // A missing sample leaves the editor's text as it was.
  if (std::optional<QString> text = LoadSample(sampleName)) textBoxes_.Editor->setPlainText(*text);
}

void Form1::ShowControlMessage(const QString& caption, const QString& text) {
  // During a run the editor's cursor stands at the end of the output: show the lines just done.
  textBoxes_.Editor->ensureCursorVisible();
  ShowInformation(this, caption, ToDisplayText(text));
}

}  // namespace numbrel::demo
