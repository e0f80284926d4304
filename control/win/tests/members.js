// Every member of the Numbrel control from JScript, as the script host creates it. Texts that
// are not ASCII are written and printed as \uXXXX escapes: the console is not UTF-8. JScript
// passes every argument by value, so the caller's text always stays as it was.

function esc(text) {
  var out = "";
  for (var i = 0; i < text.length; ++i) {
    var c = text.charCodeAt(i);
    if (c >= 32 && c < 127 && c != 92) {
      out += text.charAt(i);
    } else {
      var hex = c.toString(16).toUpperCase();
      out += "\\u" + "0000".substr(hex.length) + hex;
    }
  }
  return out;
}

function flag(value) { return value ? "-1" : "0"; }
function echo(text) { WScript.Echo(text); }

var n = new ActiveXObject("Numbrelkit.Numbrel");
echo("created");
echo("ErrorShowEnabled " + flag(n.ErrorShowEnabled));
echo("ErrorWindowCaption [" + esc(n.ErrorWindowCaption) + "]");
echo("ApproximateBit " + n.ApproximateBit);
echo("VarsList [" + esc(n.VarsList) + "]");
echo("ErrorNumber " + n.ErrorNumber + " ErrorCaptured " + flag(n.ErrorCaptured));
n.ErrorShowEnabled = false;
echo("ErrorShowEnabled " + flag(n.ErrorShowEnabled));

var s = "\uFF11\uFF0B\uFF12 '\u6CE8";
var r = n.GetExpressionValue(s);
echo("by value " + r + " [" + esc(s) + "]");
echo("NumericalResult " + n.NumericalResult);
echo("ErrorNumber " + n.ErrorNumber + " ErrorCaptured " + flag(n.ErrorCaptured));

r = n.GetExpressionValue("a=5 '\u4E3A");
echo("assignment " + r);
n.GetExpressionValue("Cis=-1");
n.GetExpressionValue("h=0.5");
echo("VarsList [" + esc(n.VarsList) + "]");
echo("GetVariableValue [" + n.GetVariableValue("a") + "] [" + n.GetVariableValue(" cis ") + "] [" + n.GetVariableValue("A") + "]");

n.ErrorWindowCaption = "";
echo("caption empty [" + esc(n.ErrorWindowCaption) + "]");
n.ErrorWindowCaption = "   ";
echo("caption spaces [" + esc(n.ErrorWindowCaption) + "]");
n.ErrorWindowCaption = " x ";
echo("caption kept [" + n.ErrorWindowCaption + "]");

n.ApproximateBit = 2;
echo("ApproximateBit " + n.ApproximateBit + ": 14/3 " + n.GetExpressionValue("14/3") + " NumericalResult " + n.NumericalResult);
n.ApproximateBit = 99;
echo("ApproximateBit " + n.ApproximateBit + ": 14/3 " + n.GetExpressionValue("14/3"));
n.ApproximateBit = -1;

n.ClearVarList();
echo("cleared [" + n.GetVariableValue("a") + "] VarsList kept [" + esc(n.VarsList) + "]");

var lines = ["1+", "(1+2", "   ", "1x=9.5", "1/0", "1e308*10", "pi=3", "a#b", "0^-1", "1/0+3=4"];
for (var i = 0; i < lines.length; ++i) {
  r = n.GetExpressionValue(lines[i]);
  echo("error [" + lines[i] + "] " + r + " ErrorNumber " + n.ErrorNumber + " ErrorCaptured " + flag(n.ErrorCaptured) + " NumericalResult " + n.NumericalResult);
}
r = n.GetExpressionValue("'\u53EA");
echo("comment " + r + " ErrorNumber " + n.ErrorNumber + " NumericalResult " + n.NumericalResult);
echo("tan(pi/2) " + n.GetExpressionValue("tan(pi/2)") + " " + n.NumericalResult);

n.ShowAbout();
echo("ShowAbout returned");
echo("JScript: every member called");
