// An allocation failure inside the control's Invoke: the call returns NB_E_OUT_OF_MEMORY (or
// the engine's own handling succeeds) and the instance stays fully usable. This program
// replaces the global allocation functions, which the control file binds to as well, so that
// one chosen allocation fails.

#include <atomic>
#include <cstdlib>
#include <new>

#include <gtest/gtest.h>

#include "control/tests/ControlFixture.h"

namespace {

// The number of allocations left before the one that fails; negative: none fails.
std::atomic<long> AllocationsBeforeFailure{-1};
std::atomic<bool> FailureInjected{false};

void* Allocate(std::size_t size) {
  const long left = AllocationsBeforeFailure.load(std::memory_order_relaxed);
  if (left >= 0) {
    AllocationsBeforeFailure.store(left - 1, std::memory_order_relaxed);
    if (left == 0) {
      FailureInjected.store(true, std::memory_order_relaxed);
      throw std::bad_alloc();
    }
  }
  if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
  throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return Allocate(size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t) noexcept { std::free(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { std::free(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { std::free(block); }

namespace numbrel {
namespace {

class NumbrelAllocationFailureTest : public testing::ControlFixture {};

TEST_F(NumbrelAllocationFailureTest, FailedAllocationInsideInvokeLeavesTheInstanceUsable) {
  ASSERT_EQ(Evaluate(u"keep=1"), u"1");
  NbDispatch* dispatch = control_.Dispatch();
  int outOfMemory = 0;
  for (long failAt = 0;; ++failAt) {
    SCOPED_TRACE(failAt);
    host::Text line(u"a=(1+2)*sum(3,4) '注");
    NbVariant argument;
    NbVariantInit(&argument);
    argument.Type = NB_VT_TEXT | NB_VT_BYREF;
    argument.Value.TextRef = line.Slot();
    NbDispParams params{&argument, nullptr, 1, 0};
    NbVariant result;
    FailureInjected = false;
    AllocationsBeforeFailure = failAt;
    const NbStatus status =
        dispatch->Vtbl->Invoke(dispatch, NB_DISPID_GET_EXPRESSION_VALUE, 0, NB_DISPATCH_METHOD, &params, &result, nullptr);
    AllocationsBeforeFailure = -1;
    const host::Variant answer = host::Variant::Adopt(result);
    if (!FailureInjected) {
      ASSERT_EQ(status, NB_S_OK);
      EXPECT_EQ(answer.AsText(), u"21");
      EXPECT_EQ(line.View(), u"a=(1+2)*sum(3,4) ");
      break;
    }
    ASSERT_TRUE(status == NB_S_OK || status == NB_E_OUT_OF_MEMORY) << host::DescribeStatus(status);
    if (status == NB_E_OUT_OF_MEMORY) {
      ++outOfMemory;
      EXPECT_EQ(answer.Type(), NB_VT_EMPTY);
      EXPECT_EQ(line.View(), u"a=(1+2)*sum(3,4) '注");
    }
    EXPECT_EQ(Evaluate(u"keep+1"), u"2");
    EXPECT_EQ(ErrorNumber(), -1);
  }
  EXPECT_GT(outOfMemory, 0);
  EXPECT_EQ(VariableValue(u"keep"), u"1");
}

// Runs read with the allocation numbered failAt failing, for every failAt until a run meets
// no failure: no exception may leave the host library, and a failure reads as a lack of memory.
template <class Read>
void ExpectOutOfMemoryStatuses(Read read) {
  int outOfMemory = 0;
  for (long failAt = 0;; ++failAt) {
    SCOPED_TRACE(failAt);
    FailureInjected = false;
    AllocationsBeforeFailure = failAt;
    NbStatus status = NB_E_UNEXPECTED;
    EXPECT_NO_THROW(status = read());
    AllocationsBeforeFailure = -1;
    if (!FailureInjected) {
      EXPECT_EQ(status, NB_S_OK);
      break;
    }
    EXPECT_TRUE(status == NB_S_OK || status == NB_E_OUT_OF_MEMORY) << host::DescribeStatus(status);
    if (status == NB_E_OUT_OF_MEMORY) ++outOfMemory;
  }
  EXPECT_GT(outOfMemory, 0);
}

TEST_F(NumbrelAllocationFailureTest, HostLibraryReadsReportALackOfMemoryInsteadOfThrowing) {
  const std::string layout = folder_.File("form1.layout");
  testing::WriteFile(layout,
                     "numbrel-layout 1\nobject Numbrel1 Numbrelkit.Numbrel\n  approximatebit = -1\n"
                     "  errorwindowcaption = \"caption\"\nend\n");
  ExpectOutOfMemoryStatuses([&] { return host::ReadLayoutFile(layout).Result.Status; });
  ExpectOutOfMemoryStatuses([] {
    host::ClassRegistration found;
    return host::FindClass(u"Numbrelkit.Numbrel", {}, found).Status;
  });
}

}  // namespace
}  // namespace numbrel
