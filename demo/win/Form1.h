#pragma once
// The demo window Form1 as a Windows program: an expression editor, the variable list, the
// usage manual and the buttons that evaluate every line, look up one variable, load the
// samples, open the about page and end the program, laid out in twips from the layout that the
// Linux window uses. All expression work is the hosted control's.

#include <windows.h>

#include <string>
#include <string_view>

#include "demo/win/ControlHost.h"

namespace numbrel::demo::win {

class Form1 {
 public:
  /// The window of a program in applicationFolder, where it finds its layout, its samples and
  /// the control file.
  Form1(HINSTANCE instance, std::u16string applicationFolder);
  ~Form1();
  Form1(const Form1&) = delete;
  Form1& operator=(const Form1&) = delete;

  /// Creates the window and its controls, creates and loads the control Numbrel1 from the
  /// layout, runs the window's load step (the registration of the control file) and shows the
  /// window in the centre of the screen. Returns false when the window cannot be created.
  bool Open(int show);
  /// Runs the window until it closes; returns the program's exit code.
  int Run();

 private:
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);

  void CreateFont();
  void CreateControls();
  void CreateNumbrel1();
  void Load();
  void PlaceInScreenCentre();
  int Pixels(int twips, bool horizontal) const;
  HWND Control(std::u16string_view name) const;

  void Command(int id);
  /// Returns true when the control is there; else says why in a message box over the window.
  bool RequireControl();
  void EvaluateAllLines();
  void LookUpOneVariable();
  [[noreturn]] void EndProgram();
  void PutSample(std::u16string_view fileN);
  /// Returns the sample's lines, or false after telling the user that the file is missing.
  bool LoadSample(std::u16string_view fileN, std::u16string& text);
  void ShowInformation(const std::u16string& title, const std::u16string& text);

  HINSTANCE instance_;
  std::u16string applicationFolder_;
  HWND window_ = nullptr;
  HFONT font_ = nullptr;
  std::u16string face_;
  int dpiX_ = 96;
  int dpiY_ = 96;
  HWND focus_ = nullptr;
  /// Why the control Numbrel1 is not there, or the empty text.
  std::u16string controlProblem_;
  ControlHost numbrel1_;
};

}  // namespace numbrel::demo::win
