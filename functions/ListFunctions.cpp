#include "functions/ListFunctions.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <string_view>

#include "common/AsciiText.h"
#include "functions/OneArgument.h"

namespace numbrel {
namespace {

using Items = ArgumentList;
using ListFormula = double (*)(const Items& items, FunctionCall& call);

double ListSum(const Items& items, FunctionCall& call) {
  double sum = 0;
  for (std::size_t i = 0; i < items.size() && !call.Failed(); ++i) {
    sum = call.Add(call.Item(items[i]), sum);
  }
  return sum;
}

double ListProduct(const Items& items, FunctionCall& call) {
  double product = 1;
  for (std::size_t i = 0; i < items.size() && !call.Failed(); ++i) {
    product = call.Multiply(call.Item(items[i]), product);
  }
  return product;
}

double ListMean(const Items& items, FunctionCall& call) {
  const double sum = ListSum(items, call);
  return call.Divide(sum, static_cast<double>(items.size()));
}

// The sum of squared deviations from the mean, not divided by the count.
double ListCov(const Items& items, FunctionCall& call) {
  const double mean = ListMean(items, call);
  double sum = 0;
  for (std::size_t i = 0; i < items.size() && !call.Failed(); ++i) {
    sum = call.Add(call.Square(call.Subtract(call.Item(items[i]), mean)), sum);
  }
  return sum;
}

double ListStd(const Items& items, FunctionCall& call) { return call.Sqrt(ListCov(items, call)); }

// Returns the first item that no later item beats under isBetter, so a tie keeps the earlier.
template <typename IsBetter>
double ListBest(const Items& items, FunctionCall& call, IsBetter isBetter) {
  double best = call.Item(items[0]);
  for (std::size_t i = 1; i < items.size() && !call.Failed(); ++i) {
    const double x = call.Item(items[i]);
    if (isBetter(x, best)) best = x;
  }
  return best;
}

double ListMax(const Items& items, FunctionCall& call) {
  return ListBest(items, call, [](double x, double best) { return x > best; });
}

double ListMin(const Items& items, FunctionCall& call) {
  return ListBest(items, call, [](double x, double best) { return x < best; });
}

// Reads the second argument of a function of one or two arguments: fallback with one item;
// with three or more a count error, and then 0.
double SecondArgument(const Items& items, double fallback, FunctionCall& call) {
  if (items.size() == 1) return fallback;
  if (items.size() == 2) return call.Item(items[1]);
  call.RaiseDomainError();
  return 0;
}

bool IsWhole(double v) { return std::floor(v + 0.5) == v; }

struct Counts {
  double N;
  double K;
};

// Reads n and k of "perm" and "comb" (k defaults to n); false after a domain error or a
// failure.
bool ReadCounts(const Items& items, FunctionCall& call, Counts& counts) {
  counts.N = call.Item(items[0]);
  counts.K = SecondArgument(items, counts.N, call);
  const bool valid = !(counts.N <= 0 || counts.K < 0 || counts.N < counts.K || !IsWhole(counts.N) ||
                       !IsWhole(counts.K));
  if (!valid) call.RaiseDomainError();
  return valid && !call.Failed();
}

double ListPerm(const Items& items, FunctionCall& call) {
  Counts c{};
  if (!ReadCounts(items, call, c)) return 0;
  const double all = Factorial(c.N, call);
  return call.Divide(all, Factorial(call.Subtract(c.N, c.K), call));
}

double ListComb(const Items& items, FunctionCall& call) {
  Counts c{};
  if (!ReadCounts(items, call, c)) return 0;
  const double all = Factorial(c.N, call);
  const double chosen = Factorial(c.K, call);
  const double rest = Factorial(call.Subtract(c.N, c.K), call);
  return call.Divide(all, call.Multiply(chosen, rest));
}

// The place count is tested by its floor but taken by ToInt32, which rounds half to even.
double ListRound(const Items& items, FunctionCall& call) {
  const double x = call.Item(items[0]);
  const double places = SecondArgument(items, 0, call);
  if (call.Failed()) return x;
  if (std::floor(places) > 22 || std::floor(places) < 0) {
    call.RaiseDomainError();
    return 0;
  }
  return RoundDecimal(x, call.ToInt32(places));
}

constexpr double DefaultShortPlaces = 5;
constexpr double MaxShortPlaces = 20;

// Returns the decimal count of "short": a negative count is a domain error, and the cut still
// runs with it.
double ShortPlaces(const Items& items, FunctionCall& call) {
  if (items.size() == 1) return DefaultShortPlaces;
  const double places = std::min(std::floor(call.Item(items[1])), MaxShortPlaces);
  if (places < 0) call.RaiseDomainError();
  return places;
}

// Keeps at most places decimals of a plain-form text; exponent forms and integers stay whole.
// A kept length below 0 fails like a text cut with a negative length.
std::u16string_view CutDecimals(std::u16string_view text, double places, Trap& trap) {
  const std::size_t point = text.find(u'.');
  if (point == std::u16string_view::npos || text.find(u'E') != std::u16string_view::npos) return text;
  const double decimals = static_cast<double>(text.size() - point - 1);
  const double kept = static_cast<double>(point + 1) + std::min(decimals, places);
  if (kept < 0) {
    trap.Fail(Outcome::Failure);
    return {};
  }
  return text.substr(0, static_cast<std::size_t>(kept));
}

// Cuts the first argument's text after the decimal count (truncating, not rounding). With
// three or more arguments the call ends at once, its value left as it came in.
double ListShort(const Items& items, FunctionCall& call) {
  const double x = call.Item(items[0]);
  if (items.size() > 2) {
    call.RaiseDomainError();
    call.EndAtOnce();
    return x;
  }
  const double places = ShortPlaces(items, call);
  if (call.Failed()) return x;
  const std::u16string signedText = NumberToSignedText(x);
  std::u16string text(TrimSpaces(signedText));
  if (text.front() == u'.') text.insert(0, 1, u'0');
  return LeadingNumber(CutDecimals(text, places, call));
}

double ListIif(const Items& items, FunctionCall& call) {
  if (items.size() != 3) {
    call.RaiseDomainError();
    return 0;
  }
  return LeadingValue(items[0]) != 0 ? LeadingValue(items[1]) : LeadingValue(items[2]);
}

struct ListEntry {
  FunctionId Id;
  ListFormula Apply;
};

constexpr std::array<ListEntry, 12> ListFunctions = {{
    {FunctionId::Round, ListRound},
    {FunctionId::Iif, ListIif},
    {FunctionId::Perm, ListPerm},
    {FunctionId::Comb, ListComb},
    {FunctionId::Short, ListShort},
    {FunctionId::Mean, ListMean},
    {FunctionId::Cov, ListCov},
    {FunctionId::Std, ListStd},
    {FunctionId::Prod, ListProduct},
    {FunctionId::Sum, ListSum},
    {FunctionId::Max, ListMax},
    {FunctionId::Min, ListMin},
}};

constexpr auto ListFunctionsById = FormulasById<ListFormula>(ListFunctions);

}  // namespace

bool ApplyListFunction(FunctionId function, const ArgumentList& items, double& value,
                       FunctionCall& call) {
  const ListFormula formula = ListFunctionsById[static_cast<std::size_t>(function)];
  if (formula == nullptr) return false;
  // The engine never hands over an empty list; reading its first item would fail.
  if (items.empty()) {
    call.Fail(Outcome::Failure);
    return true;
  }
  value = formula(items, call);
  return true;
}

}  // namespace numbrel
