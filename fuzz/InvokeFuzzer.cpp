// Fuzz target of late-bound calls on the Numbrel control: a sequence of Invoke calls with
// dispatch identifiers, flags and argument variants drawn from the input, on an instance
// created from the control file as a host creates it. After every call the result and the
// by-reference texts must be well formed and the instance must still answer; a second, fresh
// instance must answer the same calls in the same way.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include <numbrel/numbrel-control.h>

#include "common/Unicode.h"
#include "engine/EngineState.h"
#include "fuzz/ComponentLoader.h"
#include "fuzz/EngineInvariants.h"
#include "fuzz/FuzzCheck.h"

namespace numbrel::fuzz {
namespace {

// A byte from the input picks an entry modulo the table's length of 14, so 0x10 gives 16 % 14 = 2,
// NB_DISPID_GET_EXPRESSION_VALUE. Adding or moving entries changes what a saved input means.
constexpr NbDispId Members[] = {
    NB_DISPID_CLEAR_VAR_LIST, NB_DISPID_GET_VARIABLE_VALUE, NB_DISPID_GET_EXPRESSION_VALUE, NB_DISPID_SHOW_ABOUT,
    NB_DISPID_ERROR_SHOW_ENABLED, NB_DISPID_NUMERICAL_RESULT, NB_DISPID_VARS_LIST, NB_DISPID_ERROR_CAPTURED,
    NB_DISPID_ERROR_NUMBER, NB_DISPID_ERROR_WINDOW_CAPTION, NB_DISPID_APPROXIMATE_BIT, NB_DISPID_UNKNOWN,
    NB_DISPID_PROPERTY_PUT, 0,
};
constexpr NbVarType ArgumentTypes[] = {
    NB_VT_EMPTY, NB_VT_INT16, NB_VT_INT32, NB_VT_DOUBLE, NB_VT_TEXT, NB_VT_BOOL, NB_VT_TEXT | NB_VT_BYREF,
    NB_VT_INT32 | NB_VT_BYREF, NB_VT_DOUBLE | NB_VT_BYREF,
};
constexpr std::uint8_t GarbageByte = 0xA5;

// Reads the input front to back; past its end every read gives zeros.
class ByteReader {
 public:
  // The span is not copied, so the input bytes must outlive the reader.
  explicit ByteReader(std::span<const std::uint8_t> data) : data_(data) {}
  bool Empty() const { return data_.empty(); }
  std::uint8_t Byte() {
    const std::span<const std::uint8_t> byte = Take(1);
    return byte.empty() ? 0 : byte[0];
  }
  // A read cut short by the end of the input fills the first bytes of the value and leaves the
  // others zero, because value starts zeroed.
  template <class T>
  T Value() {
    T value{};
    const std::span<const std::uint8_t> bytes = Take(sizeof(T));
    std::memcpy(&value, bytes.data(), bytes.size());
    return value;
  }

 private:
  // Hands out at most what is left and moves data_ past it, so a request beyond the end gives a
  // shorter or empty span instead of reading outside the input.
  std::span<const std::uint8_t> Take(std::size_t count) {
    const std::size_t n = count < data_.size() ? count : data_.size();
    const std::span<const std::uint8_t> taken = data_.first(n);
    data_ = data_.subspan(n);
    return taken;
  }
  std::span<const std::uint8_t> data_;
};

// Text arguments use Text, and all others use Bits. A plan owns no variant, so both runs can build
// their own fresh variants from the same plan.
struct ArgumentPlan {
  NbVarType Type = NB_VT_EMPTY;
  std::uint64_t Bits = 0;
  std::u16string Text;
  bool NullReference = false;
};

struct CallPlan {
  NbDispId Member = 0;
  std::uint16_t Flags = 0;
  std::vector<ArgumentPlan> Arguments;
  std::uint32_t NamedCount = 0;
  // Stays NB_DISPID_PROPERTY_PUT, the identifier of a property's new value, unless the shape byte
  // asks for one from the input.
  NbDispId NamedId = NB_DISPID_PROPERTY_PUT;
  bool WantsResult = true;
  bool GarbageResult = false;
  bool WantsArgError = true;
};

NbVarType PlanType(ByteReader& in) {
  const std::uint8_t pick = in.Byte();
  // 240 of the 256 byte values choose from the nine listed types: 0x0D gives 13 % 9 = 4,
  // NB_VT_TEXT. The remaining 16 read a raw tag.
  if (pick < 0xF0) return ArgumentTypes[pick % std::size(ArgumentTypes)];
  // Any other tag; its value bits are no pointer, so it must not be one of the text tags.
  const auto type = in.Value<NbVarType>();
  // Masking off the by-reference flag catches both text tags in one test. The NB_VT_EMPTY put in
  // their place then takes eight bytes of Bits in PlanArgument, as other non-text types do.
  return (type & ~NB_VT_BYREF) == NB_VT_TEXT ? NB_VT_EMPTY : type;
}

ArgumentPlan PlanArgument(ByteReader& in) {
  ArgumentPlan argument;
  argument.Type = PlanType(in);
  if ((argument.Type & ~NB_VT_BYREF) == NB_VT_TEXT) {
    // Lengths run from 0 to 47 units. The longest doubles as the signal for a null reference: for
    // a by-reference text, a byte of 95 gives 95 % 48 = 47 and sets NullReference. The units are
    // still read, so the position in the input does not depend on the signal.
    const std::size_t length = in.Byte() % 48;
    for (std::size_t i = 0; i < length; ++i) argument.Text += static_cast<char16_t>(in.Value<std::uint16_t>());
    argument.NullReference = argument.Type == (NB_VT_TEXT | NB_VT_BYREF) && length == 47;
  } else {
    argument.Bits = in.Value<std::uint64_t>();
  }
  return argument;
}

// Reads the member, flags, shape, arguments and named identifier in that order, which defines the
// input format. If the input ends early, zeros complete the call: a lone byte 0x00 gives
// Members[0] with flags 0, no arguments, and both result and argError wanted.
CallPlan PlanCall(ByteReader& in) {
  CallPlan call;
  const std::uint8_t member = in.Byte();
  call.Member = member < 0xF0 ? Members[member % std::size(Members)] : in.Value<NbDispId>();
  const std::uint8_t flags = in.Byte();
  call.Flags = flags < 0xF0 ? static_cast<std::uint16_t>(flags % 16) : in.Value<std::uint16_t>();
  // Bits of shape: 0-1 the argument count, 2-3 both set for a named argument (4 also: with an
  // identifier from the input), 5 no result, 6 a result variant full of garbage, 7 no argError.
  const std::uint8_t shape = in.Byte();
  // Example: shape 0x5E asks for two arguments, one named argument with its identifier from the
  // input, a garbage-filled result and an argError.
  const std::size_t count = shape & 0x03;
  for (std::size_t i = 0; i < count; ++i) call.Arguments.push_back(PlanArgument(in));
  // The named count does not depend on the argument count, so shape 0x0C plans one named
  // identifier with no arguments at all.
  call.NamedCount = (shape & 0x0C) == 0x0C ? 1 : 0;
  if (call.NamedCount == 1 && (shape & 0x10) != 0) call.NamedId = in.Value<NbDispId>();
  call.WantsResult = (shape & 0x20) == 0;
  call.GarbageResult = (shape & 0x40) != 0;
  call.WantsArgError = (shape & 0x80) == 0;
  return call;
}

NbString NewText(std::u16string_view units) {
  return NbStringAlloc(reinterpret_cast<const NbChar*>(units.data()), static_cast<std::uint32_t>(units.size()));
}

// The variants of a call, owned until the call has been checked.
class CallArguments {
 public:
  // Both vectors get their full size here and do not grow afterwards, because variants point at
  // elements of references_ and params_ points at the vectors' storage. With three arguments, the
  // first planned one lands in slot 2.
  explicit CallArguments(const CallPlan& plan)
      : variants_(plan.Arguments.size()), references_(plan.Arguments.size()) {
    // Args holds the arguments in reverse order.
    for (std::size_t i = 0; i < plan.Arguments.size(); ++i) Fill(plan.Arguments[i], plan.Arguments.size() - 1 - i);
    namedIds_.assign(plan.NamedCount, plan.NamedId);
    params_ = {variants_.data(), namedIds_.data(), static_cast<std::uint32_t>(variants_.size()), plan.NamedCount};
  }
  // Texts passed by value are freed through their variant and by-reference texts through
  // references_, so no text is freed twice. The loop frees whatever string each reference holds
  // now, which may be one that the call put there.
  ~CallArguments() {
    for (NbVariant& variant : variants_) {
      if (variant.Type == NB_VT_TEXT) NbStringFree(variant.Value.Text);
    }
    for (NbString text : references_) NbStringFree(text);
  }
  // A copy would keep pointers into the vectors of the object it came from.
  CallArguments(const CallArguments&) = delete;
  CallArguments& operator=(const CallArguments&) = delete;

  NbDispParams* Params() { return &params_; }
  /// The caller's texts passed by reference, as they are now.
  const std::vector<NbString>& References() const { return references_; }

 private:
  void Fill(const ArgumentPlan& plan, std::size_t slot) {
    NbVariant& variant = variants_[slot];
    NbVariantInit(&variant);
    variant.Type = plan.Type;
    if (plan.Type == NB_VT_TEXT) {
      variant.Value.Text = NewText(plan.Text);
    } else if (plan.Type == (NB_VT_TEXT | NB_VT_BYREF)) {
      references_[slot] = NewText(plan.Text);
      // With a null reference the text is still allocated and owned by references_, but the callee
      // gets no pointer to it.
      variant.Value.TextRef = plan.NullReference ? nullptr : &references_[slot];
    } else {
      std::memcpy(&variant.Value, &plan.Bits, sizeof plan.Bits);
    }
  }

  std::vector<NbVariant> variants_;
  std::vector<NbString> references_;
  std::vector<NbDispId> namedIds_;
  NbDispParams params_{};
};

// The length is passed explicitly, so a U+0000 inside the text does not cut it short.
std::u16string TextOf(NbString text) {
  return std::u16string(reinterpret_cast<const char16_t*>(text), NbStringLength(text));
}

bool IsResultText(std::u16string_view text) {
  // Zero needs its own case because IsNumberTextForm covers finite values other than 0.
  return text.empty() || text == ErrorResult || text == NoteLineResult || text == u"0" || text == u"Inf" ||
         text == u"-Inf" || IsNumberTextForm(text);
}

// Returns the result's printed form after checking it, and frees what it owns.
std::u16string TakeResult(NbVariant& result, NbDispId member, const CheckContext& context) {
  // The type tag leads the printed form, so equal numbers of different types still count as a
  // difference between the two instances.
  std::u16string shown = FromUtf8(std::to_string(result.Type)) + u":";
  switch (result.Type) {
    case NB_VT_EMPTY: break;
    case NB_VT_BOOL:
      context.Expect(result.Value.Bool == NB_TRUE || result.Value.Bool == NB_FALSE, "a Boolean is -1 or 0");
      // After the check, a Boolean is printed through the Int16 member like a plain 16-bit number.
      [[fallthrough]];
    case NB_VT_INT16: shown += FromUtf8(std::to_string(result.Value.Int16)); break;
    case NB_VT_INT32: shown += FromUtf8(std::to_string(result.Value.Int32)); break;
    // The bit pattern tells 0.0 from -0.0 and lets identical NaNs match; 1.0 is printed as
    // 4607182418800017408.
    case NB_VT_DOUBLE: shown += FromUtf8(std::to_string(std::bit_cast<std::uint64_t>(result.Value.Double))); break;
    case NB_VT_TEXT:
      context.Expect(result.Value.Text != nullptr, "a text result is a text");
      shown += TextOf(result.Value.Text);
      if (member == NB_DISPID_GET_EXPRESSION_VALUE) {
        context.Expect(IsResultText(TextOf(result.Value.Text)), "an evaluation gives a result text");
      }
      break;
    default: context.Fail("a result has one of the layer's types");
  }
  // The text was copied into shown above, so clearing the variant here does not affect the
  // returned form.
  context.Expect(NbVariantClear(&result) == NB_S_OK, "a result clears");
  return shown;
}

std::string Describe(const CallPlan& call, std::size_t index) {
  std::string text = "call " + std::to_string(index + 1) + ": member " + std::to_string(call.Member) + ", flags " +
                     std::to_string(call.Flags) + ", arguments";
  for (const ArgumentPlan& argument : call.Arguments) {
    text += " [type " + std::to_string(argument.Type) + " bits " + std::to_string(argument.Bits) + " text \"" +
            Printable(std::u16string_view(argument.Text)) + "\"" + (argument.NullReference ? " null]" : "]");
  }
  return text + ", named " + std::to_string(call.NamedCount) + " as " + std::to_string(call.NamedId);
}

// Holds one instance for a whole sequence of calls, so state left by one call carries into the
// next.
class InvokeRunner {
 public:
  InvokeRunner() : dispatch_(CreateNumbrel()) {}
  ~InvokeRunner() {
    if (dispatch_ == nullptr) return;
    // CreateNumbrel handed over a single reference, so a count above zero here means that a
    // reference taken during the calls was not given back.
    const std::uint32_t left = dispatch_->Vtbl->Unknown.Release(reinterpret_cast<NbUnknown*>(dispatch_));
    context_.Expect(left == 0, "the last reference frees the instance");
  }
  InvokeRunner(const InvokeRunner&) = delete;
  InvokeRunner& operator=(const InvokeRunner&) = delete;

  std::vector<std::u16string> Run(const std::vector<CallPlan>& calls) {
    context_.Expect(dispatch_ != nullptr, "an instance is created");
    std::vector<std::u16string> trace;
    for (std::size_t i = 0; i < calls.size(); ++i) {
      // Captures calls by reference, and the description can still be needed in the destructor, so
      // the vector must outlive the runner.
      context_.Describe([&calls, i] { return Describe(calls[i], i); });
      trace.push_back(Call(calls[i]));
      CheckUsable();
    }
    return trace;
  }

 private:
  // Returns the call's trace entry: the status, then the result if one was wanted, then the
  // by-reference slots as the call left them.
  std::u16string Call(const CallPlan& plan) {
    CallArguments arguments(plan);
    NbVariant result;
    // Every byte is set first so that nothing in the variant is indeterminate, even where
    // NbVariantInit writes nothing. A garbage result simply skips the initialization.
    std::memset(&result, GarbageByte, sizeof result);
    if (!plan.GarbageResult) NbVariantInit(&result);
    const NbVariant before = result;
    // Starts above any possible index, so a callee that reports one of the argument errors below
    // without writing argError fails the check. Such an error on a call without arguments fails it
    // as well.
    std::uint32_t argError = 0xFFFFFFFF;
    const NbStatus status =
        dispatch_->Vtbl->Invoke(dispatch_, plan.Member, 0, plan.Flags, arguments.Params(),
                                plan.WantsResult ? &result : nullptr, plan.WantsArgError ? &argError : nullptr);
    std::u16string shown = FromUtf8(std::to_string(status)) + u"|";
    if (plan.WantsResult) shown += Settle(status, result, before, plan.Member);
    if (status == NB_E_TYPE_MISMATCH || status == NB_E_OVERFLOW || status == NB_E_BAD_VAR_TYPE) {
      context_.Expect(!plan.WantsArgError || argError < plan.Arguments.size(), "argError names an argument");
    }
    for (NbString text : arguments.References()) shown += u"|" + TextOf(text);
    return shown;
  }

  // A success passes to TakeResult, which checks and frees the result. After a failure nothing is
  // cleared, since an untouched garbage variant holds no real text to free; the trace gets just a
  // dash.
  std::u16string Settle(NbStatus status, NbVariant& result, const NbVariant& before, NbDispId member) {
    if (NB_SUCCEEDED(status)) return TakeResult(result, member, context_);
    const bool untouched = std::memcmp(&result, &before, sizeof result) == 0;
    context_.Expect(result.Type == NB_VT_EMPTY || untouched, "a failed call leaves the result empty or untouched");
    return u"-";
  }

  // The instance still answers plain calls through its own interface.
  void CheckUsable() {
    auto* numbrel = reinterpret_cast<NbNumbrel*>(dispatch_);
    std::int16_t number = 0;
    context_.Expect(numbrel->Vtbl->GetErrorNumber(numbrel, &number) == NB_S_OK && number >= -1 && number <= 9,
                    "the instance answers ErrorNumber in -1..9 after the call");
    // The status alone is checked here, not the number of places, which earlier calls may have
    // set.
    std::int32_t places = 0;
    context_.Expect(numbrel->Vtbl->GetApproximateBit(numbrel, &places) == NB_S_OK,
                    "the instance answers ApproximateBit after the call");
  }

  CheckContext context_;
  NbDispatch* dispatch_;
};

}  // namespace
}  // namespace numbrel::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace numbrel::fuzz;
  // The input is decoded into plans once, and both instances replay those same plans.
  ByteReader in(std::span<const std::uint8_t>(data, size));
  std::vector<CallPlan> calls;
  while (!in.Empty() && calls.size() < 64) calls.push_back(PlanCall(in));
  std::vector<std::u16string> first;
  std::vector<std::u16string> second;
  {
    // The scope ends the first instance, with its reference check, before the second is created.
    InvokeRunner runner;
    first = runner.Run(calls);
  }
  {
    InvokeRunner runner;
    second = runner.Run(calls);
  }
  // Both traces have one entry per call, so a mismatch means that some status, result or
  // by-reference text differed; the message names the sequence as a whole.
  if (first != second) {
    CheckContext context;
    context.Describe("a sequence of " + std::to_string(calls.size()) + " calls");
    context.Fail("two fresh instances answer the same calls in the same way");
  }
  return 0;
}
