#pragma once
// The demo window Form1: an expression editor, the variable list, the usage manual and the
// buttons that evaluate every line, look up one variable, load the samples, open the about
// page and end the program. All expression work is the hosted control's.

#include <QString>
#include <QWidget>
#include <memory>
#include <optional>

#include "demo/DemoEnvironment.h"

class QPlainTextEdit;
class QPushButton;

namespace numbrel::demo {

class ControlHost;
struct ControlPlacement;

class Form1 final : public QWidget {
 public:
  /// Builds the window and its controls, creates and loads the control Numbrel1 from the
  /// layout beside the program, then runs the window's load step (the registration of the
  /// control file). On a machine where the control's class is not registered yet, the control
  /// file beside the program is registered first, and waited for, once.
  explicit Form1(DemoEnvironment environment, QWidget* parent = nullptr);
  ~Form1() override;

  /// Returns the lines of the sample file sampleName (trimmed of spaces) in the sample folder, each
  /// followed by a line break, or no value after telling the user that the file is missing or
  /// is not text (one message for the whole file).
  std::optional<QString> LoadSample(const QString& sampleName);

  /// Returns true when the control Numbrel1 was created.
  bool HasControl() const;
  /// Returns why Numbrel1 could not be created, or the empty text.
  QString ControlProblem() const;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  // The controls by what they are for; their object names, which the saved layout and the
  // tests know them by, are the form's (Text1, textVar, Text3, Command1, ...).
  struct TextBoxes {
    QPlainTextEdit* Editor = nullptr;   // Text1
    QPlainTextEdit* VarList = nullptr;  // textVar
    QPlainTextEdit* Usage = nullptr;    // Text3
  };
  struct Buttons {
    QPushButton* EvaluateAll = nullptr;    // Command1
    QPushButton* SimpleSample = nullptr;   // Command6
    QPushButton* ComplexSample = nullptr;  // Command7
    QPushButton* LookUp = nullptr;         // Command4
    QPushButton* About = nullptr;          // Command2
    QPushButton* End = nullptr;            // Command3
  };

  void CreateFrame();
  void CreateControls();
  QWidget* CreateControl(const ControlPlacement& placement);
  void CreateTabOrder();
  void CreateCommands();
  void CreateNumbrel1();
  void Load();
  void PlaceInScreenCentre();
  QRect ToPixels(int left, int top, int width, int height) const;

  void EvaluateAllLines();
  void LookUpOneVariable();
  void ShowAbout();
  [[noreturn]] void EndProgram();
  void PutSample(const QString& sampleName);
  void ShowControlMessage(const QString& caption, const QString& text);
  // Returns true when Numbrel1 is there; otherwise shows why not and returns false.
  bool RequireControl();

  DemoEnvironment environment_;
  TextBoxes textBoxes_;
  Buttons buttons_;
  std::unique_ptr<ControlHost> numbrel1_;
  bool centred_ = false;
};

}  // namespace numbrel::demo
