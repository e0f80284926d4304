' Every member of the Numbrel control from VBScript, as the script host creates it.
' Usage: cscript members.vbs TEXTS OUTPUT. The texts that are not ASCII come from TEXTS, a
' UTF-16 file (one text a line), and the results go to OUTPUT, a UTF-16 file: the script's own
' file and the console are read and written in an 8-bit code page.
Option Explicit

Function Flag(value)
  If value Then Flag = "-1" Else Flag = "0"
End Function

Dim fso, texts, out, lines, n, s, t, r, codes, i
Set fso = CreateObject("Scripting.FileSystemObject")
Set texts = fso.OpenTextFile(WScript.Arguments(0), 1, False, -1)
lines = Split(texts.ReadAll, vbCrLf)
texts.Close
Set out = fso.CreateTextFile(WScript.Arguments(1), True, True)

Set n = CreateObject("Numbrelkit.Numbrel")
out.WriteLine "created"
out.WriteLine "ErrorShowEnabled " & Flag(n.ErrorShowEnabled)
out.WriteLine "ErrorWindowCaption [" & n.ErrorWindowCaption & "]"
out.WriteLine "ApproximateBit " & n.ApproximateBit
out.WriteLine "VarsList [" & n.VarsList & "]"
out.WriteLine "ErrorNumber " & n.ErrorNumber & " ErrorCaptured " & Flag(n.ErrorCaptured)
n.ErrorShowEnabled = False
out.WriteLine "ErrorShowEnabled " & Flag(n.ErrorShowEnabled)

s = lines(0)
r = n.GetExpressionValue(s)
out.WriteLine "by reference " & r & " [" & s & "]"
t = lines(1)
r = n.GetExpressionValue((t))
out.WriteLine "by value " & r & " [" & t & "]"
out.WriteLine "NumericalResult " & n.NumericalResult
out.WriteLine "ErrorNumber " & n.ErrorNumber & " ErrorCaptured " & Flag(n.ErrorCaptured)

s = lines(2)
r = n.GetExpressionValue(s)
out.WriteLine "assignment " & r & " [" & s & "]"
r = n.GetExpressionValue("Cis=-1")
r = n.GetExpressionValue("h=0.5")
out.WriteLine "VarsList [" & n.VarsList & "]"
out.WriteLine "GetVariableValue [" & n.GetVariableValue("a") & "] [" & n.GetVariableValue(" cis ") & "] [" & n.GetVariableValue("A") & "]"

n.ErrorWindowCaption = ""
out.WriteLine "caption empty [" & n.ErrorWindowCaption & "]"
n.ErrorWindowCaption = "   "
out.WriteLine "caption spaces [" & n.ErrorWindowCaption & "]"
n.ErrorWindowCaption = " x "
out.WriteLine "caption kept [" & n.ErrorWindowCaption & "]"
n.ErrorWindowCaption = lines(4)
out.WriteLine "caption set [" & n.ErrorWindowCaption & "]"

n.ApproximateBit = 2
out.WriteLine "ApproximateBit " & n.ApproximateBit & ": 14/3 " & n.GetExpressionValue("14/3") & " NumericalResult " & n.NumericalResult
n.ApproximateBit = 99
out.WriteLine "ApproximateBit " & n.ApproximateBit & ": 14/3 " & n.GetExpressionValue("14/3")
n.ApproximateBit = -1

n.ClearVarList
out.WriteLine "cleared [" & n.GetVariableValue("a") & "] VarsList kept [" & n.VarsList & "]"

codes = Array("1+", "(1+2", "   ", "1x=9.5", "1/0", "1e308*10", "pi=3", "a#b", "0^-1", "1/0+3=4")
For i = 0 To UBound(codes)
  r = n.GetExpressionValue(codes(i))
  out.WriteLine "error [" & codes(i) & "] " & r & " ErrorNumber " & n.ErrorNumber & " ErrorCaptured " & Flag(n.ErrorCaptured) & " NumericalResult " & n.NumericalResult
Next
s = lines(3)
r = n.GetExpressionValue(s)
out.WriteLine "comment " & r & " [" & s & "] ErrorNumber " & n.ErrorNumber & " NumericalResult " & n.NumericalResult
out.WriteLine "tan(pi/2) " & n.GetExpressionValue("tan(pi/2)") & " " & n.NumericalResult

n.ShowAbout
out.WriteLine "ShowAbout returned"
out.WriteLine "VBScript: every member called"
out.Close
