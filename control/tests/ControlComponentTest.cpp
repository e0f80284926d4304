// The Numbrel control as a component: its type information, name lookup, dual vtable,
// apartment threading, re-entrance from the message box, the about command, unloading, its
// class object, its resources and a host written in C.

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <numbrel/numbrel-control.h>

#include "control/layer/Layer.h"
#include "control/ocx/About.h"
#include "control/tests/CBinding.h"
#include "control/tests/ControlFixture.h"

namespace numbrel {
namespace {

using host::InterfacePtr;
using host::Variant;

// Drives a hosted control through its component interfaces and compares the answers with fixed
// tables and status codes. Most tests take the created control, its recorded notifications and a
// scratch folder from the shared fixture. The class object, type library, unload state and
// resources are reached through entry points looked up by name in the control file. Statements
// inside a test build on each other, since an evaluation, a closed control or a server lock
// changes what the next call returns. The about tests add a small script as opener and read the
// log it leaves.
class NumbrelComponentTest : public testing::ControlFixture {};

// One expected row of the member list. An empty Param means that the member takes no parameter,
// and ParamType and ParamFlags are then not compared.
struct ExpectedMember {
  std::u16string_view Name;
  NbDispId DispId;
  std::uint16_t Kind;
  NbVarType Result;
  std::u16string_view Param;
  NbVarType ParamType;
  std::uint16_t ParamFlags;
};

constexpr std::uint16_t Get = NB_DISPATCH_PROPERTY_GET;
constexpr std::uint16_t Put = NB_DISPATCH_PROPERTY_PUT;
constexpr std::uint16_t Method = NB_DISPATCH_METHOD;

// The order of the rows is part of the expectation, because row i is compared with member i and
// its vtable slot. A readable and writable property takes two rows with one identifier; the put
// row has no result, since its value travels in as NewVal.
constexpr ExpectedMember ExpectedMembers[] = {
    {u"ClearVarList", 1610809393, Method, NB_VT_EMPTY, u"", 0, 0},
    {u"GetVariableValue", 1610809394, Method, NB_VT_TEXT, u"varName", NB_VT_TEXT, NB_PARAM_FLAG_IN},
    {u"GetExpressionValue", 1610809396, Method, NB_VT_TEXT, u"Exp", NB_VT_TEXT | NB_VT_BYREF,
     NB_PARAM_FLAG_IN | NB_PARAM_FLAG_OUT},
    {u"ShowAbout", 1610809397, Method, NB_VT_EMPTY, u"", 0, 0},
    {u"ErrorShowEnabled", 1745027077, Get, NB_VT_BOOL, u"", 0, 0},
    {u"ErrorShowEnabled", 1745027077, Put, NB_VT_EMPTY, u"NewVal", NB_VT_BOOL, NB_PARAM_FLAG_IN},
    {u"NumericalResult", 1745027076, Get, NB_VT_DOUBLE, u"", 0, 0},
    {u"VarsList", 1745027075, Get, NB_VT_TEXT, u"", 0, 0},
    {u"ErrorCaptured", 1745027074, Get, NB_VT_BOOL, u"", 0, 0},
    {u"ErrorNumber", 1745027073, Get, NB_VT_INT16, u"", 0, 0},
    {u"ErrorWindowCaption", 1745027072, Get, NB_VT_TEXT, u"", 0, 0},
    {u"ErrorWindowCaption", 1745027072, Put, NB_VT_EMPTY, u"NewVal", NB_VT_TEXT, NB_PARAM_FLAG_IN},
    {u"ApproximateBit", 1745027126, Get, NB_VT_INT32, u"", 0, 0},
    {u"ApproximateBit", 1745027126, Put, NB_VT_EMPTY, u"NewVal", NB_VT_INT32, NB_PARAM_FLAG_IN},
};

TEST_F(NumbrelComponentTest, TypeInformationListsEveryMemberInVtableOrder) {
  host::TypeDescription type;
  const host::Outcome described = host::DescribeDispatch(control_.Dispatch(), type);
  ASSERT_TRUE(described) << described.Message;
  EXPECT_EQ(type.Name, u"_Numbrel");
  EXPECT_TRUE(layer::SameGuid(type.Guid, NbIidNumbrel));
  EXPECT_EQ(type.Kind, NB_TYPE_KIND_DISPATCH);
  EXPECT_EQ(type.Flags, NB_TYPE_FLAG_HIDDEN | NB_TYPE_FLAG_DUAL | NB_TYPE_FLAG_NON_EXTENSIBLE |
                            NB_TYPE_FLAG_AUTOMATION | NB_TYPE_FLAG_DISPATCHABLE);
  EXPECT_EQ(type.Locale, 1033u);
  // This stops the test on a different count, because the loop below uses the same index for both
  // lists and a longer member list would read past the end of the table.
  ASSERT_EQ(type.Members.size(), std::size(ExpectedMembers));
  for (std::size_t i = 0; i < type.Members.size(); ++i) {
    const host::MemberInfo& member = type.Members[i];
    const ExpectedMember& expected = ExpectedMembers[i];
    SCOPED_TRACE(i);
    EXPECT_EQ(member.Name, expected.Name);
    EXPECT_EQ(member.DispId, expected.DispId);
    EXPECT_EQ(member.Kind, expected.Kind);
    // Members follow seven earlier slots: ClearVarList is expected at 7 and the last of the 14
    // rows, the put of ApproximateBit, at 7 + 13 = 20. A row inserted in the middle moves all rows
    // after it.
    EXPECT_EQ(member.VtableIndex, 7 + i);
    EXPECT_EQ(member.ResultType, expected.Result);
    ASSERT_EQ(member.Params.size(), expected.Param.empty() ? 0u : 1u);
    if (!member.Params.empty()) {
      EXPECT_EQ(member.Params[0].Name, expected.Param);
      EXPECT_EQ(member.Params[0].Type, expected.ParamType);
      EXPECT_EQ(member.Params[0].Flags, expected.ParamFlags);
    }
  }
}

// Checks the library as a whole: the class comes first, then its dispatch interface, then the
// event interface. The positions matter, as the types are picked by index below.
TEST_F(NumbrelComponentTest, TypeLibraryDescribesClassAndInterfaces) {
  InterfacePtr<NbTypeLib> lib;
  auto getTypeLib = reinterpret_cast<NbGetTypeLibFn>(testing::ControlEntry(NB_ENTRY_GET_TYPE_LIB));
  ASSERT_NE(getTypeLib, nullptr);
  ASSERT_EQ(getTypeLib(lib.Out()), NB_S_OK);
  host::LibraryDescription library;
  const host::Outcome described = host::DescribeLibrary(lib.Get(), library);
  ASSERT_TRUE(described) << described.Message;
  EXPECT_EQ(library.Name, u"Numbrelkit");
  EXPECT_EQ(library.HelpString, u"Numbrelkit");
  EXPECT_EQ(library.MajorVersion, 1);
  EXPECT_EQ(library.MinorVersion, 1);
  EXPECT_EQ(library.Locale, 1033u);
  EXPECT_EQ(library.Flags, NB_LIB_FLAG_CONTROL);
  ASSERT_EQ(library.Types.size(), 3u);
  const host::TypeDescription& cls = library.Types[0];
  EXPECT_EQ(cls.Name, u"Numbrel");
  EXPECT_EQ(cls.Kind, NB_TYPE_KIND_CLASS);
  EXPECT_EQ(cls.Flags, NB_TYPE_FLAG_CONTROL);
  ASSERT_EQ(cls.Implemented.size(), 2u);
  EXPECT_EQ(cls.Implemented[0].Name, u"_Numbrel");
  EXPECT_EQ(cls.Implemented[0].Flags, NB_IMPL_FLAG_DEFAULT);
  EXPECT_EQ(cls.Implemented[1].Name, u"__Numbrel");
  // The event interface is marked as a source: the control calls it and the host implements it. It
  // is a default as well, so each direction has one default interface.
  EXPECT_EQ(cls.Implemented[1].Flags, NB_IMPL_FLAG_DEFAULT | NB_IMPL_FLAG_SOURCE);
  EXPECT_EQ(library.Types[1].Members.size(), 14u);
  const host::TypeDescription& events = library.Types[2];
  EXPECT_TRUE(layer::SameGuid(events.Guid, NbIidNumbrelEvents));
  EXPECT_EQ(events.Kind, NB_TYPE_KIND_DISPATCH);
  EXPECT_EQ(events.Flags, NB_TYPE_FLAG_HIDDEN | NB_TYPE_FLAG_NON_EXTENSIBLE | NB_TYPE_FLAG_DISPATCHABLE);
  EXPECT_TRUE(events.Members.empty());
  InterfacePtr<NbTypeInfo> byGuid;
  EXPECT_EQ(lib->Vtbl->GetTypeInfoOfGuid(lib.Get(), &NbClsidNumbrel, byGuid.Out()), NB_S_OK);
  // The site interface is not among the three types of this library, so looking it up by
  // identifier must fail. Index 3 in the next check is one past the last valid index, 2.
  EXPECT_EQ(lib->Vtbl->GetTypeInfoOfGuid(lib.Get(), &NbIidSite, byGuid.Out()), NB_E_ELEMENT_NOT_FOUND);
  EXPECT_EQ(lib->Vtbl->GetTypeInfo(lib.Get(), 3, byGuid.Out()), NB_E_BAD_INDEX);
}

TEST_F(NumbrelComponentTest, NamesMapToIdentifiersWithoutRegardToCase) {
  EXPECT_EQ(control_.IdOfName(u"getexpressionvalue"), NB_DISPID_GET_EXPRESSION_VALUE);
  EXPECT_EQ(control_.IdOfName(u"APPROXIMATEBIT"), NB_DISPID_APPROXIMATE_BIT);
  // A leading part of a name does not count as a match; only letter case is ignored.
  EXPECT_EQ(control_.IdOfName(u"Approximate"), NB_DISPID_UNKNOWN);
  // The first name is the member and the following ones name its parameters. Ids holds the
  // expected identifier for each name in the same order.
  struct Case {
    std::vector<std::u16string> Names;
    NbStatus Status;
    std::vector<NbDispId> Ids;
  };
  // A parameter's identifier is its position, so the only parameter gets 0. When just the
  // parameter is unknown, the member's identifier is still filled in. When the member is unknown,
  // the parameter cannot be resolved either, even though Exp exists on another member.
  const Case cases[] = {
      {{u"GetExpressionValue", u"EXP"}, NB_S_OK, {NB_DISPID_GET_EXPRESSION_VALUE, 0}},
      {{u"ErrorWindowCaption", u"newval"}, NB_S_OK, {NB_DISPID_ERROR_WINDOW_CAPTION, 0}},
      {{u"ClearVarList", u"x"}, NB_E_UNKNOWN_NAME, {NB_DISPID_CLEAR_VAR_LIST, NB_DISPID_UNKNOWN}},
      {{u"Nothing", u"Exp"}, NB_E_UNKNOWN_NAME, {NB_DISPID_UNKNOWN, NB_DISPID_UNKNOWN}},
  };
  NbDispatch* dispatch = control_.Dispatch();
  for (const Case& row : cases) {
    std::vector<const NbChar*> names;
    for (const std::u16string& name : row.Names) names.push_back(name.c_str());
    // The slots start with a value that no row expects, so an identifier the call leaves unwritten
    // shows up as a mismatch.
    std::vector<NbDispId> ids(names.size(), 12345);
    EXPECT_EQ(dispatch->Vtbl->GetIDsOfNames(dispatch, names.data(), static_cast<std::uint32_t>(names.size()), 1033,
                                            ids.data()),
              row.Status);
    EXPECT_EQ(ids, row.Ids);
  }
}

// Calls members directly through their typed vtable slots instead of Invoke, and checks that they
// act on the same control, with the same notifications and the same error state.
TEST_F(NumbrelComponentTest, DualVtableReachesTheSameMembers) {
  InterfacePtr<NbNumbrel> dual;
  NbDispatch* dispatch = control_.Dispatch();
  ASSERT_EQ(dispatch->Vtbl->Unknown.QueryInterface(host::AsUnknown(dispatch), &NbIidNumbrel, dual.Receive()), NB_S_OK);
  const NbNumbrelVtbl& vtbl = *dual->Vtbl;
  EXPECT_EQ(vtbl.PutApproximateBit(dual.Get(), 4), NB_S_OK);
  std::int32_t places = 0;
  EXPECT_EQ(vtbl.GetApproximateBit(dual.Get(), &places), NB_S_OK);
  EXPECT_EQ(places, 4);
  // The direct put must notify the host just as a put through Invoke does, and the read in between
  // must add no notification.
  ASSERT_EQ(notifications_.size(), 1u);
  EXPECT_EQ(notifications_[0].Name, u"ApproximateBit");
  // The line is passed by reference and comes back changed: the full-width digits and plus sign
  // become plain ones, and the comment is cut from its apostrophe on. The blank before the
  // apostrophe stays, hence "1+1 " with a trailing space.
  host::Text exp(u"１+１ '注");
  NbString result = nullptr;
  EXPECT_EQ(vtbl.GetExpressionValue(dual.Get(), exp.Slot(), &result), NB_S_OK);
  EXPECT_EQ(host::Text::Adopt(result).View(), u"2");
  EXPECT_EQ(exp.View(), u"1+1 ");
  std::int16_t number = 0;
  EXPECT_EQ(vtbl.GetErrorNumber(dual.Get(), &number), NB_S_OK);
  EXPECT_EQ(number, -1);
  // A caption of blanks is accepted but not kept: reading the property back gives the control's
  // own caption text.
  const host::Text caption(u"   ");
  EXPECT_EQ(vtbl.PutErrorWindowCaption(dual.Get(), caption.Get()), NB_S_OK);
  NbString read = nullptr;
  EXPECT_EQ(vtbl.GetErrorWindowCaption(dual.Get(), &read), NB_S_OK);
  EXPECT_EQ(host::Text::Adopt(read).View(), u"云舟表达式求值控件发现错误：(");
  // A null place for the result, or a null line, is answered with a status instead of being
  // written through.
  EXPECT_EQ(vtbl.GetVarsList(dual.Get(), nullptr), NB_E_POINTER);
  EXPECT_EQ(vtbl.GetExpressionValue(dual.Get(), nullptr, &result), NB_E_POINTER);
}

TEST_F(NumbrelComponentTest, RefusesCallsFromOtherThreads) {
  NbDispatch* dispatch = control_.Dispatch();
  NbControl* control = control_.Control();
  NbStatus invoked = NB_S_OK;
  NbStatus queried = NB_S_OK;
  NbStatus loaded = NB_S_OK;
  // Starts as a non-null value, so that the null check below proves that the refused query cleared
  // it.
  void* other = reinterpret_cast<void*>(1);
  // The thread is joined before the captured variables are read, so they need no lock, and the
  // control is never used from two threads at once.
  std::thread([&] {
    invoked = dispatch->Vtbl->Invoke(dispatch, NB_DISPID_CLEAR_VAR_LIST, 0, NB_DISPATCH_METHOD, nullptr, nullptr, nullptr);
    queried = dispatch->Vtbl->Unknown.QueryInterface(host::AsUnknown(dispatch), &NbIidControl, &other);
    loaded = control->Vtbl->InitNew(control);
    // Counting references is paired here, so the count ends where it began. The evaluation after
    // the join shows that the control survived this and still serves its own thread.
    dispatch->Vtbl->Unknown.AddRef(host::AsUnknown(dispatch));
    dispatch->Vtbl->Unknown.Release(host::AsUnknown(dispatch));
  }).join();
  EXPECT_EQ(invoked, NB_E_WRONG_THREAD);
  EXPECT_EQ(queried, NB_E_WRONG_THREAD);
  EXPECT_EQ(other, nullptr);
  EXPECT_EQ(loaded, NB_E_WRONG_THREAD);
  EXPECT_EQ(Evaluate(u"1+2"), u"3");
}

// Evaluating 1/0 opens the message box, and its handler runs while that evaluation is still on the
// stack. Both a property read and a method call made from there must be turned away.
TEST_F(NumbrelComponentTest, RefusesCallsFromInsideTheMessageBox) {
  std::vector<NbStatus> inside;
  control_.GetSite().SetMessageHandler([&](std::u16string_view, std::u16string_view) {
    Variant value;
    inside.push_back(control_.Get(NB_DISPID_ERROR_NUMBER, value).Status);
    inside.push_back(control_.Call(NB_DISPID_GET_EXPRESSION_VALUE, {Variant::FromText(u"1")}).Status);
  });
  EXPECT_EQ(Evaluate(u"1/0"), u"Error");
  // Exactly two entries also shows that the box appeared once; a second box would have added two
  // more.
  EXPECT_EQ(inside, (std::vector<NbStatus>{NB_E_BUSY, NB_E_BUSY}));
  // The number still belongs to the division by zero: the refused evaluation of "1" did not reset
  // it. The next line shows that the busy state ends with the outer call.
  EXPECT_EQ(ErrorNumber(), 5);
  EXPECT_EQ(Evaluate(u"2+2"), u"4");
}

TEST_F(NumbrelComponentTest, OutlivesAHostReleasingItFromACallOut) {
  // The host drops its last reference while the control is calling out to it, as a form
  // closed from the message box does; the sanitizer build catches any use of freed memory.
  struct Case {
    const char* CallOut;
    NbDispId Member;
    std::uint16_t Flags;
    host::Variant Argument;
  };
  // Each row reaches a different call-out: an evaluation error opens the message box, and the two
  // property puts notify the site of a change.
  const Case cases[] = {
      {"message box", NB_DISPID_GET_EXPRESSION_VALUE, NB_DISPATCH_METHOD, host::Variant::FromText(u"1/0")},
      {"notification", NB_DISPID_ERROR_SHOW_ENABLED, NB_DISPATCH_PROPERTY_PUT, host::Variant::Bool(true)},
      {"notification", NB_DISPID_APPROXIMATE_BIT, NB_DISPATCH_PROPERTY_PUT, host::Variant::Int32(3)},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.CallOut);
    // Each row creates its own control, since the handlers close it; the fixture's control is not
    // touched.
    host::HostedControl hosted;
    ASSERT_TRUE(hosted.Create(u"Numbrelkit.Numbrel"));
    ASSERT_TRUE(hosted.InitNew());
    int callOuts = 0;
    // Both handlers are set for every row and share one counter, so a count of 1 means that the
    // expected call-out ran and the other kind did not follow after the close.
    hosted.GetSite().SetMessageHandler([&](std::u16string_view, std::u16string_view) {
      ++callOuts;
      hosted.Close();
    });
    hosted.GetSite().SetChangeHandler([&](NbDispId, std::u16string_view) {
      ++callOuts;
      hosted.Close();
    });
    const host::Variant argument = row.Argument;
    // The call must still report success, although the host closed the control before the call
    // returned.
    EXPECT_TRUE(hosted.Invoke(row.Member, row.Flags, std::span<const host::Variant>(&argument, 1)));
    EXPECT_EQ(callOuts, 1);
    EXPECT_FALSE(hosted.IsCreated());
  }
}

// Names a small shell script as the opener, so that a test can see exactly what ShowAbout starts.
// The script runs on its own, so its log has to be waited for.
class NumbrelShowAboutTest : public NumbrelComponentTest {
 protected:
  void SetUp() override {
    NumbrelComponentTest::SetUp();
    // The script appends each address to the ".all" file, then writes the argument count and the
    // address to a ".part" file and renames that to the log. The rename makes the log appear
    // complete, so a waiting test cannot read half of it.
    testing::WriteFile(opener_,
                       "#!/bin/sh\n"
                       "printf '%s\\n' \"$1\" >> \"$NUMBREL_TEST_OPENER_LOG.all\"\n"
                       "printf '%s\\n%s' \"$#\" \"$1\" > \"$NUMBREL_TEST_OPENER_LOG.part\"\n"
                       "mv \"$NUMBREL_TEST_OPENER_LOG.part\" \"$NUMBREL_TEST_OPENER_LOG\"\n");
    ASSERT_EQ(::chmod(opener_.c_str(), 0700), 0);
  }

  // Calls ShowAbout and returns what the opener received (empty when it never ran).
  std::string ShowAbout() {
    EXPECT_TRUE(control_.Call(NB_DISPID_SHOW_ABOUT));
    // The call has already reaped its intermediate child and waited for nothing else.
    errno = 0;
    // With no child left, waitpid gives -1 and ECHILD. A child still running would give 0, and an
    // ended one not yet collected would give its process number.
    EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
    return testing::WaitForFile(log_) ? testing::ReadFile(log_) : std::string();
  }

  // Members are initialized in the order of declaration, so both paths must stand before the
  // environment variables built from them.
  std::string opener_ = folder_.File("opener");
  std::string log_ = folder_.File("opener.log");
  testing::ScopedEnvironment openerVariable_{control::OpenerVariable, opener_.c_str()};
  testing::ScopedEnvironment logVariable_{"NUMBREL_TEST_OPENER_LOG", log_.c_str()};
};

TEST_F(NumbrelShowAboutTest, OpensTheAddressAsOneArgumentWithoutAShell) {
  // A shell would split this address at the blank and act on "&", "$(...)", ";" and "|"; the
  // embedded touch would then create the file "pwned". The expected log "1" plus the unchanged
  // address shows that it arrived as a single argument.
  const std::string address = "https://example.org/a b?x=1&y=$(touch " + folder_.File("pwned") + ");z|w";
  const testing::ScopedEnvironment url(control::AboutAddressVariable, address.c_str());
  EXPECT_EQ(ShowAbout(), "1\n" + address);
  EXPECT_FALSE(testing::FileExists(folder_.File("pwned")));
  EXPECT_TRUE(notifications_.empty());
  EXPECT_EQ(ErrorNumber(), -1);
}

TEST_F(NumbrelShowAboutTest, StartsNothingForAddressesThatAreNotAbsoluteWebOrFileUrls) {
  // The list covers texts that look like options, other schemes, a missing slash, a missing host,
  // a relative file path, a line break and a missing scheme. The call itself still succeeds for
  // each of them.
  const char* refused[] = {"--help", "-x", "javascript:alert(1)", "ftp://example.org/", "http:/x", "https://",
                           "file:relative", "mailto:a@example.org", "https://a\nb", "example.org"};
  for (const char* address : refused) {
    SCOPED_TRACE(address);
    const testing::ScopedEnvironment url(control::AboutAddressVariable, address);
    EXPECT_TRUE(control_.Call(NB_DISPID_SHOW_ABOUT));
  }
  // An opener started for any of them would have been started before this one.
  const testing::ScopedEnvironment url(control::AboutAddressVariable, "FILE:///usr/share/doc");
  // The scheme is recognized in capitals too, and the address is handed on as written.
  EXPECT_EQ(ShowAbout(), "1\nFILE:///usr/share/doc");
  // The ".all" file gathers the addresses of all runs, so a single line proves that none of the
  // refused ones reached the opener.
  EXPECT_EQ(testing::ReadFile(log_ + ".all"), "FILE:///usr/share/doc\n");
}

// Copies the control file into folder/under and calls ShowAbout on an instance it makes.
void ShowAboutOfACopy(const std::string& folder, const std::string& under) {
  const std::filesystem::path copy = std::filesystem::path(folder) / under / "Numbrel.ocx";
  std::filesystem::create_directories(copy.parent_path());
  std::filesystem::copy_file(testing::ControlFilePath(), copy);
  // The copy is a separate file, so the loader maps it as a module of its own instead of returning
  // the control already loaded. That module then finds itself in the copy's folder.
  void* module = ::dlopen(copy.c_str(), RTLD_NOW | RTLD_LOCAL);
  // A failed ASSERT leaves only this helper; the calling test goes on and fails later, when it
  // waits for the log.
  ASSERT_NE(module, nullptr) << ::dlerror();
  const auto getClassObject = reinterpret_cast<NbGetClassObjectFn>(::dlsym(module, NB_ENTRY_GET_CLASS_OBJECT));
  ASSERT_NE(getClassObject, nullptr);
  InterfacePtr<NbClassFactory> factory;
  ASSERT_EQ(getClassObject(&NbClsidNumbrel, &NbIidClassFactory, factory.Receive()), NB_S_OK);
  InterfacePtr<NbDispatch> dispatch;
  ASSERT_EQ(factory->Vtbl->CreateInstance(factory.Get(), nullptr, &NbIidDispatch, dispatch.Receive()), NB_S_OK);
  NbDispParams none{nullptr, nullptr, 0, 0};
  std::uint32_t argError = 0;
  EXPECT_EQ(dispatch->Vtbl->Invoke(dispatch.Get(), NB_DISPID_SHOW_ABOUT, 1033, NB_DISPATCH_METHOD, &none, nullptr,
                                   &argError),
            NB_S_OK);
}

TEST_F(NumbrelShowAboutTest, OpensTheManualBesideTheControlFileByDefault) {
  const testing::ScopedEnvironment url(control::AboutAddressVariable, nullptr);
  // Deep enough for any library folder the build may install into.
  const std::string installedUnder = "prefix/a/b/c/numbrel";
  // Normalizing works on the text alone, so any ".." steps are folded before the folders exist.
  // The result stays relative to the base folder of each row.
  const std::string installed = (std::filesystem::path(installedUnder) / control::InstalledManual).lexically_normal();
  const std::string beside = std::string("bin/") + control::BuildTreeManual;
  // Under is the folder that receives the copy, Pages are the manual pages to create and Opened is
  // the page expected to open, all relative to the row's base. An empty Opened stands for the
  // default address.
  struct Case {
    std::string Under;
    std::vector<std::string> Pages;
    std::string Opened;
  };
  // The rows cover the installed page alone, the build tree page alone, both together, where the
  // installed one wins, and neither, where the default address is opened.
  const Case cases[] = {
      {installedUnder, {installed}, installed},
      {"bin", {beside}, beside},
      {installedUnder, {installed, installedUnder + "/" + control::BuildTreeManual}, installed},
      {"plain", {}, ""},
  };
  int row = 0;
  for (const Case& each : cases) {
    SCOPED_TRACE(each.Under + " " + each.Opened);
    // A numbered folder for each row keeps pages of earlier rows out of reach. Resolving symbolic
    // links first makes the expected file address name the real folder.
    const std::string base = std::filesystem::canonical(folder_.Path()).string() + "/" + std::to_string(++row) + "/";
    for (const std::string& page : each.Pages) {
      std::filesystem::create_directories(std::filesystem::path(base + page).parent_path());
      testing::WriteFile(base + page, "<html></html>");
    }
    ShowAboutOfACopy(base, each.Under);
    // The log is deleted at the end of each row; otherwise this wait would be met at once by the
    // previous row's log.
    ASSERT_TRUE(testing::WaitForFile(log_));
    EXPECT_EQ(testing::ReadFile(log_), "1\n" + (each.Opened.empty() ? control::DefaultAboutAddress : "file://" + base + each.Opened));
    ::unlink(log_.c_str());
  }
}

TEST_F(NumbrelShowAboutTest, ReportsNothingWhenTheOpenerIsMissing) {
  // Overrides the opener set by the fixture class for the rest of this test. A failed start must
  // neither fail the call nor leave a child process behind.
  const testing::ScopedEnvironment missing(control::OpenerVariable, folder_.File("no-such-opener").c_str());
  EXPECT_TRUE(control_.Call(NB_DISPID_SHOW_ABOUT));
  errno = 0;
  EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);
  EXPECT_EQ(errno, ECHILD);
}

// Takes away one reason to stay loaded after another, asking after each step. The order matters,
// because an object still held from an earlier step would hide the effect of the next.
TEST_F(NumbrelComponentTest, CanUnloadOnlyWithoutObjectsAndLocks) {
  const auto canUnload = reinterpret_cast<NbCanUnloadNowFn>(testing::ControlEntry(NB_ENTRY_CAN_UNLOAD_NOW));
  const auto getClassObject = reinterpret_cast<NbGetClassObjectFn>(testing::ControlEntry(NB_ENTRY_GET_CLASS_OBJECT));
  ASSERT_NE(canUnload, nullptr);
  ASSERT_NE(getClassObject, nullptr);
  EXPECT_EQ(canUnload(), NB_S_FALSE);
  InterfacePtr<NbTypeInfo> type;
  ASSERT_EQ(control_.Dispatch()->Vtbl->GetTypeInfo(control_.Dispatch(), 0, 0, type.Out()), NB_S_OK);
  // After this only the type information is held, and that alone must keep the module from being
  // unloaded.
  control_.Close();
  EXPECT_EQ(canUnload(), NB_S_FALSE);
  type.Reset();
  EXPECT_EQ(canUnload(), NB_S_OK);
  InterfacePtr<NbClassFactory> factory;
  ASSERT_EQ(getClassObject(&NbClsidNumbrel, &NbIidClassFactory, factory.Receive()), NB_S_OK);
  EXPECT_EQ(canUnload(), NB_S_FALSE);
  // The lock must outlast the class object it was set through: after the reset no object is held,
  // yet unloading is still refused.
  EXPECT_EQ(factory->Vtbl->LockServer(factory.Get(), 1), NB_S_OK);
  factory.Reset();
  EXPECT_EQ(canUnload(), NB_S_FALSE);
  // A newly fetched class object can undo the lock, so the lock belongs to the module and not to
  // the object that set it.
  ASSERT_EQ(getClassObject(&NbClsidNumbrel, &NbIidClassFactory, factory.Receive()), NB_S_OK);
  EXPECT_EQ(factory->Vtbl->LockServer(factory.Get(), 0), NB_S_OK);
  factory.Reset();
  EXPECT_EQ(canUnload(), NB_S_OK);
}

TEST_F(NumbrelComponentTest, ClassObjectServesOnlyItsClass) {
  const auto getClassObject = reinterpret_cast<NbGetClassObjectFn>(testing::ControlEntry(NB_ENTRY_GET_CLASS_OBJECT));
  void* object = reinterpret_cast<void*>(1);
  // A known interface identifier is not a class identifier, so the request fails and the preset
  // pointer must come back null.
  EXPECT_EQ(getClassObject(&NbIidNumbrel, &NbIidClassFactory, &object), NB_E_CLASS_NOT_AVAILABLE);
  EXPECT_EQ(object, nullptr);
  InterfacePtr<NbClassFactory> factory;
  ASSERT_EQ(getClassObject(&NbClsidNumbrel, &NbIidClassFactory, factory.Receive()), NB_S_OK);
  InterfacePtr<NbUnknown> instance;
  // Passing an outer object asks for aggregation, which the class object refuses. The request
  // after it names the site interface, which the control does not provide.
  EXPECT_EQ(factory->Vtbl->CreateInstance(factory.Get(), host::AsUnknown(control_.Dispatch()), &NbIidUnknown,
                                          instance.Receive()),
            NB_E_NO_AGGREGATION);
  EXPECT_EQ(factory->Vtbl->CreateInstance(factory.Get(), nullptr, &NbIidSite, instance.Receive()), NB_E_NO_INTERFACE);
  ASSERT_EQ(factory->Vtbl->CreateInstance(factory.Get(), nullptr, &NbIidUnknown, instance.Receive()), NB_S_OK);
  // One identity: the unknown interface reached from either face is the same pointer.
  InterfacePtr<NbControl> control;
  ASSERT_EQ(instance.Query(NbIidControl, control), NB_S_OK);
  InterfacePtr<NbUnknown> again;
  ASSERT_EQ(control.Query(NbIidUnknown, again), NB_S_OK);
  EXPECT_EQ(again.Get(), instance.Get());
  std::uint32_t flags = 0;
  EXPECT_EQ(control->Vtbl->GetMiscStatus(control.Get(), &flags), NB_S_OK);
  EXPECT_EQ(flags, 0x00020591u);
}

// Reads a little-endian number of the BMP header.
std::uint32_t HeaderField(const unsigned char* bytes, std::size_t at, std::size_t size) {
  std::uint32_t value = 0;
  // The lowest byte comes first: bytes 06 03 with size 2 give 0x06 + (0x03 << 8) = 0x0306, or 774.
  // Each byte is widened before the shift, and size must not exceed 4, as the shift would then
  // reach the width of the result.
  for (std::size_t i = 0; i < size; ++i) value |= std::uint32_t{bytes[at + i]} << (8 * i);
  return value;
}

// Needs no control instance, since the resources are read straight from the entry point.
TEST(NumbrelResourcesTest, HoldsBitmapsAndVersion) {
  const auto find = reinterpret_cast<NbFindResourceFn>(testing::ControlEntry(NB_ENTRY_FIND_RESOURCE));
  ASSERT_NE(find, nullptr);
  struct Picture {
    std::uint16_t Id;
    std::uint32_t Width;
    std::uint32_t Height;
  };
  for (const Picture picture : {Picture{NB_RESOURCE_ID_TOOLBOX_BITMAP, 16, 15}, Picture{NB_RESOURCE_ID_FACE_PICTURE, 44, 44}}) {
    SCOPED_TRACE(picture.Id);
    const void* data = nullptr;
    std::size_t size = 0;
    ASSERT_EQ(find(NB_RESOURCE_BITMAP, picture.Id, &data, &size), NB_S_OK);
    const auto* bytes = static_cast<const unsigned char*>(data);
    // Rows of a BMP are padded to a multiple of four bytes. Here 16 pixels take 48 bytes and 44
    // take 132, both already multiples, so the files measure 54 + 48 * 15 = 774 and 54 + 132 * 44
    // = 5862 bytes.
    const std::uint32_t stride = (picture.Width * 3 + 3) / 4 * 4;
    // This must stop the test on a mismatch, because all reads of header and pixels below rely on
    // this size.
    ASSERT_EQ(size, 54 + stride * picture.Height);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes), 2), "BM");
    EXPECT_EQ(HeaderField(bytes, 2, 4), size);
    EXPECT_EQ(HeaderField(bytes, 18, 4), picture.Width);
    EXPECT_EQ(HeaderField(bytes, 22, 4), picture.Height);
    EXPECT_EQ(HeaderField(bytes, 28, 2), 24u);
    // Bottom-up rows in blue, green, red order: the top-left pixel is the white bevel.
    const unsigned char* topLeft = bytes + 54 + stride * (picture.Height - 1);
    EXPECT_EQ(HeaderField(topLeft, 0, 3), 0xFFFFFFu);
    bool magenta = false;
    bool red = false;
    for (std::uint32_t row = 0; row < picture.Height; ++row) {
      for (std::uint32_t x = 0; x < picture.Width; ++x) {
        // Three bytes in blue, green, red order read as a little-endian number give 0xRRGGBB, so
        // pure red, stored as 00 00 FF, compares as 0xFF0000.
        const std::uint32_t colour = HeaderField(bytes + 54 + row * stride + x * 3, 0, 3);
        magenta = magenta || colour == 0xFF00FFu;
        red = red || colour == 0xFF0000u;
      }
    }
    EXPECT_TRUE(magenta);
    EXPECT_TRUE(red);
  }
  const void* data = nullptr;
  std::size_t size = 0;
  ASSERT_EQ(find(NB_RESOURCE_VERSION, NB_RESOURCE_ID_VERSION, &data, &size), NB_S_OK);
  // The text is built from the reported size and does not depend on a closing NUL.
  const std::string version(static_cast<const char*>(data), size);
  // The line break belongs to the search text, so a longer value such as 3.051 would not match.
  // For OLESelfRegister it demands that nothing follows the equals sign.
  EXPECT_NE(version.find("FileVersion=3.05\n"), std::string::npos);
  EXPECT_NE(version.find("ProductVersion=3.05\n"), std::string::npos);
  EXPECT_NE(version.find("OLESelfRegister=\n"), std::string::npos);
  // The data pointer still holds the version text at this point, so the null check below shows
  // that a failed lookup clears it.
  EXPECT_EQ(find(NB_RESOURCE_BITMAP, 1, &data, &size), NB_E_ELEMENT_NOT_FOUND);
  EXPECT_EQ(data, nullptr);
}

// Passes the control to a function with C linkage, which returns the result and the rewritten line
// separately. The full-width 2 becomes a plain one and the comment is cut, so "2^10 " remains and
// gives 1024.
TEST_F(NumbrelComponentTest, HostWrittenInCBindsTheLayer) {
  NbString result = nullptr;
  NbString line = nullptr;
  EXPECT_EQ(CBindingEvaluate(control_.Dispatch(), u"２^10 'c", &result, &line), NB_S_OK);
  EXPECT_EQ(host::Text::Adopt(result).View(), u"1024");
  EXPECT_EQ(host::Text::Adopt(line).View(), u"2^10 ");
}

}  // namespace
}  // namespace numbrel
