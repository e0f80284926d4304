// Allocation failures inside late-bound calls on the Numbrel control. Every allocation of the
// process goes through the counting allocator below; for each call, the test fails the first,
// the second, ... allocation made during the call, one per attempt, until the call runs
// without reaching the failure. Each failed attempt must come back as an error status with the
// result empty and the caller's text as it was, and the instance must go on answering.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include <numbrel/numbrel-control.h>

#include "fuzz/ComponentLoader.h"

namespace {

// Counts down to the allocation that fails; -1 while no failure is armed.
long failCountdown = -1;
bool failureReached = false;

bool ShouldFail() {
  if (failCountdown < 0) return false;
  if (failCountdown-- > 0) return false;
  failureReached = true;
  return true;
}

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer owns malloc; only the C++ allocations are counted.
constexpr bool CountsMalloc = false;
void* RawAllocate(std::size_t size) { return std::malloc(size); }
#else
constexpr bool CountsMalloc = true;
extern "C" void* __libc_malloc(std::size_t size);
void* RawAllocate(std::size_t size) { return __libc_malloc(size); }
#endif

void* CountedNew(std::size_t size) {
  if (ShouldFail()) throw std::bad_alloc();
  void* block = RawAllocate(size == 0 ? 1 : size);
  if (block == nullptr) throw std::bad_alloc();
  return block;
}

void* CountedNew(std::size_t size, std::align_val_t alignment) {
  if (ShouldFail()) throw std::bad_alloc();
  const auto align = static_cast<std::size_t>(alignment);
  void* block = std::aligned_alloc(align, (size + align - 1) / align * align);
  if (block == nullptr) throw std::bad_alloc();
  return block;
}

}  // namespace

#if !defined(__SANITIZE_ADDRESS__)
// The C allocations too (the layer's texts come from malloc).
extern "C" void* malloc(std::size_t size) { return ShouldFail() ? nullptr : __libc_malloc(size); }
#endif

void* operator new(std::size_t size) { return CountedNew(size); }
void* operator new[](std::size_t size) { return CountedNew(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return CountedNew(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void* operator new(std::size_t size, std::align_val_t alignment) { return CountedNew(size, alignment); }
void* operator new[](std::size_t size, std::align_val_t alignment) { return CountedNew(size, alignment); }
void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t) noexcept { std::free(block); }
void operator delete(void* block, std::align_val_t) noexcept { std::free(block); }
void operator delete[](void* block, std::align_val_t) noexcept { std::free(block); }
void operator delete(void* block, std::size_t, std::align_val_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t, std::align_val_t) noexcept { std::free(block); }

namespace numbrel::fuzz {
namespace {

NbString NewText(std::u16string_view units) {
  return NbStringAlloc(reinterpret_cast<const NbChar*>(units.data()), static_cast<std::uint32_t>(units.size()));
}

std::u16string TextOf(NbString text) {
  return std::u16string(reinterpret_cast<const char16_t*>(text), NbStringLength(text));
}

// One late-bound call: member, flags and at most one text argument.
struct CallCase {
  const char* Name;
  NbDispId Member;
  std::uint16_t Flags;
  bool HasArgument;
  bool ByReference;
  std::u16string Argument;
};

// What one call gave: its status, its result in printed form and the caller's text after it.
struct CallOutcome {
  NbStatus Status = NB_S_OK;
  NbVarType ResultType = NB_VT_EMPTY;
  std::u16string Result;
  std::int16_t Number = 0;
  std::u16string CallerText;
};

// How an attempt whose allocation failed may end besides the error status.
class InvokeAllocationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dispatch_ = CreateNumbrel();
    ASSERT_NE(dispatch_, nullptr);
  }
  void TearDown() override {
    if (dispatch_ == nullptr) return;
    EXPECT_EQ(dispatch_->Vtbl->Unknown.Release(reinterpret_cast<NbUnknown*>(dispatch_)), 0u);
  }

  // Runs the call; failAt >= 0 fails that allocation (0 the first) made during the call.
  CallOutcome Call(const CallCase& call, long failAt) {
    NbVariant argument;
    NbVariantInit(&argument);
    NbString callerText = NewText(call.Argument);
    argument.Type = call.ByReference ? NB_VT_TEXT | NB_VT_BYREF : NB_VT_TEXT;
    if (call.ByReference) {
      argument.Value.TextRef = &callerText;
    } else {
      argument.Value.Text = NewText(call.Argument);
    }
    NbDispParams params{&argument, nullptr, call.HasArgument ? 1u : 0u, 0};
    NbVariant result;
    NbVariantInit(&result);
    failureReached = false;
    failCountdown = failAt;
    CallOutcome outcome;
    outcome.Status = dispatch_->Vtbl->Invoke(dispatch_, call.Member, 0, call.Flags, &params, &result, nullptr);
    failCountdown = -1;
    outcome.ResultType = result.Type;
    if (result.Type == NB_VT_TEXT) outcome.Result = TextOf(result.Value.Text);
    if (result.Type == NB_VT_INT16) outcome.Number = result.Value.Int16;
    outcome.CallerText = TextOf(callerText);
    NbVariantClear(&result);
    NbStringFree(callerText);
    if (!call.ByReference) NbVariantClear(&argument);
    return outcome;
  }

  std::u16string Evaluate(std::u16string_view line) {
    return Call({"eval", NB_DISPID_GET_EXPRESSION_VALUE, NB_DISPATCH_METHOD, true, false, std::u16string(line)}, -1).Result;
  }

  /// Fails each allocation of call in turn.
  void Sweep(const CallCase& call);

  void ExpectUsable() {
    EXPECT_EQ(Evaluate(u"1+1"), u"2");
    EXPECT_EQ(Call({"vars", NB_DISPID_VARS_LIST, NB_DISPATCH_PROPERTY_GET, false, false, u""}, -1).Status, NB_S_OK);
  }

  NbDispatch* dispatch_ = nullptr;
};

constexpr std::u16string_view SetupLine = u"a=1+2*sin(1)+max(1,2)";

const CallCase EvaluationCases[] = {
    {"GetExpressionValue by reference", NB_DISPID_GET_EXPRESSION_VALUE, NB_DISPATCH_METHOD, true, true,
     u"b=a*2+sum(1,2,3) '注释"},
    {"GetExpressionValue by value", NB_DISPID_GET_EXPRESSION_VALUE, NB_DISPATCH_METHOD, true, false, u"ｃ＝ａ＋１"},
};

const CallCase OtherCases[] = {
    {"GetVariableValue", NB_DISPID_GET_VARIABLE_VALUE, NB_DISPATCH_METHOD, true, false, u" a "},
    {"VarsList", NB_DISPID_VARS_LIST, NB_DISPATCH_PROPERTY_GET, false, false, u""},
    {"ErrorWindowCaption get", NB_DISPID_ERROR_WINDOW_CAPTION, NB_DISPATCH_PROPERTY_GET, false, false, u""},
    {"ErrorWindowCaption put", NB_DISPID_ERROR_WINDOW_CAPTION, NB_DISPATCH_PROPERTY_PUT, true, false, u"   "},
};

void InvokeAllocationTest::Sweep(const CallCase& call) {
  SCOPED_TRACE(call.Name);
  Evaluate(SetupLine);
  const CallOutcome expected = Call(call, -1);
  ASSERT_EQ(expected.Status, NB_S_OK);
  long failAt = 0;
  for (;; ++failAt) {
    Evaluate(SetupLine);
    const CallOutcome outcome = Call(call, failAt);
    if (!failureReached) {
      EXPECT_EQ(outcome.Status, NB_S_OK);
      EXPECT_EQ(outcome.Result, expected.Result);
      break;
    }
    SCOPED_TRACE("allocation " + std::to_string(failAt + 1) + " failed");
    EXPECT_EQ(outcome.Status, NB_E_OUT_OF_MEMORY);
    EXPECT_EQ(outcome.ResultType, NB_VT_EMPTY);
    EXPECT_EQ(outcome.CallerText, call.Argument);
    ExpectUsable();
  }
  // Some calls allocate with malloc only, which a sanitizer build does not count.
  if (CountsMalloc) {
    EXPECT_GT(failAt, 0) << "no allocation during the call was reached";
  }
}

TEST_F(InvokeAllocationTest, FailsEachAllocationWithAnErrorStatusAndStaysUsable) {
  for (const CallCase& call : OtherCases) Sweep(call);
}

// An allocation that fails inside the evaluation reaches the control, which answers with an
// error status and leaves the caller's text as it was.
TEST_F(InvokeAllocationTest, FailsEachEvaluationAllocationWithAnErrorStatus) {
  for (const CallCase& call : EvaluationCases) Sweep(call);
}

}  // namespace
}  // namespace numbrel::fuzz
