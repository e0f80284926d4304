/*
 * Evaluates lines on one engine, so a variable set by one line serves the next.
 */
#include <numbrel/numbrel.h>

#include <iostream>
#include <string>

int main() {
  numbrel::EngineState engine(&numbrel::StandardFunctions());
  std::string line = "x=2^10 'comment";
  // Chained << runs left to right since C++17, so line is printed after the call has rewritten it.
  std::cout << engine.GetExpressionValue(line) << " [" << line << "]\n";
  const numbrel::Utf8LineValue value = engine.GetExpressionValue("ｓｕｍ（x,1）/5");
  std::cout << value.Result << " [" << value.Expression << "]\n";
  std::cout << engine.NumericalResult() * 2 << '\n';
  std::cout << engine.GetExpressionValue("1/0").Result << ' ' << engine.ErrorNumber() << '\n';
  std::cout << "x = " << engine.GetVariableValue("x") << '\n';
}
