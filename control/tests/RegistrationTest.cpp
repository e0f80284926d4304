// Self-registration and numbrel-regsvr: exit statuses and messages, the register, unregister
// and re-register round trip, concurrent registrations, malformed registries, and creating the
// control through what registration entered.

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "common/Unicode.h"
#include "control/host/Host.h"
#include "control/layer/Layer.h"
#include "control/registry/RegistryFile.h"
#include "control/tests/CBinding.h"
#include "control/tests/TestSupport.h"

namespace numbrel {
namespace {

using testing::RegistrationToolPath;
using testing::RunProgram;

// A registry entry of some other component, which registration must leave alone.
constexpr const char* ForeignRegistry =
    "numbrel-registry 1\n"
    "[class {11111111-2222-3333-4444-555555555555}]\n"
    "file = /opt/other/Other.ocx\n"
    "[progid Other.Thing]\n"
    "class = {11111111-2222-3333-4444-555555555555}\n";

// Points the registry variable at a file in a temporary folder, so that the tool, the runtime's C
// functions and the host library in these tests work on the same private registry. Regsvr runs the
// tool as a separate program that changes the file, LoadRegistry reads back what it entered, and
// CreateAndEvaluate shows whether the entries lead to a working control. Tests about broken
// entries or faulty components write the file themselves or go through UpdateRegistry, because the
// tool would not enter such things.
class ControlRegistrationTest : public ::testing::Test {
 protected:
  // The tool's own path goes in front as the program to run, so callers pass only its arguments.
  // The vector is taken by value, which leaves the caller's list as it was.
  testing::ProgramRun Regsvr(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), RegistrationToolPath());
    return RunProgram(arguments);
  }

  // Uses EXPECT because an ASSERT needs a function that returns void. After a failed load the test
  // therefore goes on with whatever Value holds.
  registry::Registry LoadRegistry() {
    const registry::RegistryLoad load = registry::LoadRegistry(path_);
    EXPECT_EQ(load.Status, NB_S_OK) << load.Error;
    return load.Value;
  }

  // Creates the control by classId and evaluates one line with it.
  host::Outcome CreateAndEvaluate(std::u16string_view classId) {
    host::HostedControl control;
    // A failed creation is handed back without a test failure of its own, since several tests
    // expect one and check its status and message.
    if (host::Outcome created = control.Create(classId); !created) return created;
    host::Variant result;
    host::Outcome called = control.Call(NB_DISPID_GET_EXPRESSION_VALUE, {host::Variant::FromText(u"6*7")}, &result);
    EXPECT_EQ(result.AsText(), u"42");
    return called;
  }

  // The order of these members matters: path_ is built from folder_, and registry_ from path_.
  // Destruction runs the other way, so the environment setting ends before the path and the folder
  // do.
  testing::TempFolder folder_;
  std::string path_ = folder_.File("registry");
  testing::ScopedEnvironment registry_{registry::RegistryVariable, path_.c_str()};
  std::string ocx_ = testing::ControlFilePath();
  // A library that loads, but has no DllUnregisterServer and a DllRegisterServer that fails; the
  // exit status table relies on both.
  std::string fake_ = NUMBREL_FAKE_SERVER_PATH;
};

TEST_F(ControlRegistrationTest, ToolExitStatusTellsWhatHappened) {
  // An existing file that the dynamic loader cannot take, as opposed to the missing one in the
  // table.
  const std::string text = folder_.File("not-a-library");
  testing::WriteFile(text, "plain text\n");
  // Output must match in full, while ErrorStart is only the beginning, because the text after
  // "cannot load" comes with details that the table does not fix.
  struct Case {
    std::vector<std::string> Arguments;
    int ExitCode;
    std::string Output;
    std::string ErrorStart;
  };
  // Exit status 2 stands for wrong usage, 3 for a file that does not load, 4 for a missing entry
  // point and 5 for an entry point that failed. The silent switch drops messages but keeps the
  // status, and switches work with a slash or a hyphen and, for /s, in upper case. The rows share
  // one registry and their order counts: the last one unregisters what the row before already
  // removed, and still succeeds.
  const Case cases[] = {
      {{}, 2, "", "numbrel-regsvr: no FILE given\nUsage: numbrel-regsvr [/u] [/s] FILE\n"},
      {{"/s"}, 2, "", ""},
      {{"a", "b"}, 2, "", "numbrel-regsvr: more than one FILE given\n"},
      {{folder_.File("missing.ocx")}, 3, "", "numbrel-regsvr: cannot load " + folder_.File("missing.ocx") + ": "},
      {{text}, 3, "", "numbrel-regsvr: cannot load " + text + ": "},
      {{"/s", text}, 3, "", ""},
      {{"/u", fake_}, 4, "", "numbrel-regsvr: " + fake_ + " has no entry point DllUnregisterServer\n"},
      {{fake_}, 5, "", "numbrel-regsvr: DllRegisterServer in " + fake_ + " failed: 0x80004005 (unspecified failure)\n"},
      {{"/S", fake_}, 5, "", ""},
      {{ocx_}, 0, "DllRegisterServer in " + ocx_ + " succeeded.\n", ""},
      {{"/u", ocx_}, 0, "DllUnregisterServer in " + ocx_ + " succeeded.\n", ""},
      {{"-s", "-u", ocx_}, 0, "", ""},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(::testing::PrintToString(row.Arguments));
    const testing::ProgramRun run = Regsvr(row.Arguments);
    EXPECT_EQ(run.ExitCode, row.ExitCode);
    EXPECT_EQ(run.Output, row.Output);
    EXPECT_EQ(run.Errors.substr(0, row.ErrorStart.size()), row.ErrorStart);
    // An empty beginning matches whatever was printed, so a row that expects silence needs this
    // separate comparison.
    if (row.ErrorStart.empty()) {
      EXPECT_EQ(run.Errors, "");
    }
  }
}

// Takes the registry from a foreign entry through registering, registering once more,
// unregistering and registering again, with the bytes after the first registration as the measure
// for the later ones.
TEST_F(ControlRegistrationTest, RegisterUnregisterAndRegisterAgainRoundTrip) {
  testing::WriteFile(path_, ForeignRegistry);
  ASSERT_EQ(Regsvr({"/s", ocx_}).ExitCode, 0);
  const std::string registered = testing::ReadFile(path_);
  const registry::Registry entries = LoadRegistry();
  const registry::RegistrySection* cls = entries.Find("class", "{5EA0321E-71B1-4A27-A9B0-F93C417DC806}");
  ASSERT_NE(cls, nullptr);
  // Registration enters the canonical path, with symbolic links resolved, so the expected path is
  // made canonical as well.
  EXPECT_EQ(*cls->Find("file"), std::filesystem::canonical(ocx_).string());
  EXPECT_EQ(*cls->Find("threading"), "Apartment");
  EXPECT_EQ(*cls->Find("misc-status"), "0x00020591");
  EXPECT_EQ(*cls->Find("toolbox-bitmap"), *cls->Find("file") + ",30000");
  EXPECT_EQ(*entries.Find("progid", "Numbrelkit.Numbrel")->Find("class"), "{5EA0321E-71B1-4A27-A9B0-F93C417DC806}");
  const registry::RegistrySection* lib = entries.Find("typelib", "{A9BDAE26-B77F-460F-A0B7-DA946CD8884B} 1.1");
  ASSERT_NE(lib, nullptr);
  EXPECT_EQ(*lib->Find("file"), *cls->Find("file"));
  EXPECT_EQ(*lib->Find("locale"), "1033");
  // The other component's entry has to survive an update that rewrites the shared file.
  EXPECT_NE(entries.Find("progid", "Other.Thing"), nullptr);
  EXPECT_TRUE(CreateAndEvaluate(u"Numbrelkit.Numbrel"));
  // The class identifier is given in lower case although the registry holds it in upper case; the
  // look-up ignores case.
  EXPECT_TRUE(CreateAndEvaluate(u"{5ea0321e-71b1-4a27-a9b0-f93c417dc806}"));

  ASSERT_EQ(Regsvr({"/s", ocx_}).ExitCode, 0);
  // Registering twice replaces the entries in place: no duplicate sections and no change of order,
  // down to the byte.
  EXPECT_EQ(testing::ReadFile(path_), registered);

  ASSERT_EQ(Regsvr({"/u", "/s", ocx_}).ExitCode, 0);
  const registry::Registry left = LoadRegistry();
  // Both sides go through FormatRegistry, so this compares entries and not the layout of the
  // hand-written text, which a rewrite may change.
  EXPECT_EQ(registry::FormatRegistry(left), registry::FormatRegistry(registry::ParseRegistry(ForeignRegistry).Value));
  // The control was created in this process a moment ago, yet creation fails now: it depends on
  // what the file says at the time of the call.
  const host::Outcome gone = CreateAndEvaluate(u"Numbrelkit.Numbrel");
  EXPECT_EQ(gone.Status, NB_E_CLASS_NOT_REGISTERED);
  EXPECT_EQ(gone.Message, "the class \"Numbrelkit.Numbrel\" is not registered in " + path_);

  ASSERT_EQ(Regsvr({"/s", ocx_}).ExitCode, 0);
  EXPECT_EQ(testing::ReadFile(path_), registered);
  EXPECT_TRUE(CreateAndEvaluate(u"numbrelkit.numbrel"));
}

// Registers a copy of the control under a path with blanks, and follows that path through the
// registry file, the host library's look-up and the actual creation.
TEST_F(ControlRegistrationTest, RegistersTheFileFromAFolderWithSpaces) {
  const std::string folder = folder_.File("folder with spaces");
  std::filesystem::create_directory(folder);
  const std::string copy = folder + "/Numbrel.ocx";
  std::filesystem::copy_file(ocx_, copy);
  ASSERT_EQ(Regsvr({"/s", copy}).ExitCode, 0);
  const registry::Registry entries = LoadRegistry();
  EXPECT_EQ(*entries.Find("class", "{5EA0321E-71B1-4A27-A9B0-F93C417DC806}")->Find("file"),
            std::filesystem::canonical(copy).string());
  host::ClassRegistration found;
  ASSERT_TRUE(host::FindClass(u"Numbrelkit.Numbrel", {}, found));
  // The look-up must return the path whole; cutting it at the first blank would leave a file that
  // does not exist.
  EXPECT_EQ(found.File, std::filesystem::canonical(copy).string());
  EXPECT_EQ(found.ThreadingModel, "Apartment");
  EXPECT_TRUE(CreateAndEvaluate(u"Numbrelkit.Numbrel"));
}

TEST_F(ControlRegistrationTest, MalformedRegistryIsRefusedAndKept) {
  const std::string broken = "numbrel-registry 1\n[class {5EA0321E-71B1-4A27-A9B0-F93C417DC806}]\nfile = relative\n";
  testing::WriteFile(path_, broken);
  const testing::ProgramRun run = Regsvr({ocx_});
  // Status 5 and not 3: the control itself loaded, and it was its DllRegisterServer that refused
  // the registry.
  EXPECT_EQ(run.ExitCode, 5);
  EXPECT_EQ(run.Errors, "numbrel-regsvr: DllRegisterServer in " + ocx_ +
                            " failed: 0x80040202 (the class registry file is malformed)\n  " + path_ +
                            ": line 3: malformed value of \"file\"\n");
  // The refused registration leaves the file byte for byte, so whoever repairs it still has the
  // whole content.
  EXPECT_EQ(testing::ReadFile(path_), broken);
  const host::Outcome refused = CreateAndEvaluate(u"Numbrelkit.Numbrel");
  EXPECT_EQ(refused.Status, NB_E_REGISTRY_MALFORMED);
  // Creation reports the same path, line and reason as the tool, only without the tool's wording
  // around it.
  EXPECT_EQ(refused.Message, path_ + ": line 3: malformed value of \"file\"");
}

// Lets eight runs of the tool and one process that adds foreign entries work on the same file at
// once, then checks that no update was lost or entered twice.
TEST_F(ControlRegistrationTest, ConcurrentRegistrationsLeaveAValidRegistry) {
  constexpr int Registrations = 8;
  constexpr int ForeignEntries = 20;
  std::vector<int> tools;
  // StartProgram returns without waiting, so the runs overlap with each other and with the writer
  // below.
  for (int i = 0; i < Registrations; ++i) tools.push_back(testing::StartProgram({RegistrationToolPath(), "/s", ocx_}));
  const pid_t writer = ::fork();
  ASSERT_GE(writer, 0);
  // The child leaves through _exit and so skips the fixture's destructors, which belong to the
  // parent and its temporary folder.
  if (writer == 0) {
    bool ok = true;
    for (int i = 0; i < ForeignEntries; ++i) {
      // The update stands before "&& ok" so that it still runs after an earlier one has failed;
      // the other way round, one failure would skip the rest.
      ok = registry::UpdateRegistry(path_, [i](registry::Registry& entries) {
             entries.Put({"progid", "Other.Thing" + std::to_string(i), {{"class", "{11111111-2222-3333-4444-555555555555}"}}});
           }).Status == NB_S_OK && ok;
    }
    ::_exit(ok ? 0 : 1);
  }
  // The file is read only after the tools and the writer have ended; an earlier look would count
  // entries still on their way.
  for (const int tool : tools) EXPECT_EQ(testing::WaitProgram(tool), 0);
  EXPECT_EQ(testing::WaitProgram(writer), 0);
  const registry::Registry entries = LoadRegistry();
  // Eight registrations leave one class, one progid and one typelib section, and the writer adds
  // 20, which makes 23. A lost update would give fewer, a duplicate more.
  EXPECT_EQ(entries.Sections.size(), static_cast<std::size_t>(3 + ForeignEntries));
  EXPECT_NE(entries.Find("progid", "Numbrelkit.Numbrel"), nullptr);
  EXPECT_TRUE(CreateAndEvaluate(u"Numbrelkit.Numbrel"));
}

TEST_F(ControlRegistrationTest, CreatingNeedsARegisteredLoadableClass) {
  // The first name leads to a class that has no section. The second leads to a class whose section
  // is complete, but whose file does not exist.
  testing::WriteFile(path_,
                     "numbrel-registry 1\n"
                     "[progid Dangling.Name]\n"
                     "class = {11111111-2222-3333-4444-555555555555}\n"
                     "[progid Broken.File]\n"
                     "class = {22222222-2222-3333-4444-555555555555}\n"
                     "[class {22222222-2222-3333-4444-555555555555}]\n"
                     "file = " + folder_.File("missing.ocx") + "\n");
  // The look-up gets as far as the class identifier, so the message names both it and the name
  // that led there.
  const host::Outcome dangling = CreateAndEvaluate(u"Dangling.Name");
  EXPECT_EQ(dangling.Status, NB_E_CLASS_NOT_REGISTERED);
  EXPECT_EQ(dangling.Message, "the class {11111111-2222-3333-4444-555555555555} of \"Dangling.Name\" is not registered in " + path_);
  const host::Outcome broken = CreateAndEvaluate(u"Broken.File");
  EXPECT_EQ(broken.Status, NB_E_MODULE_LOAD);
  // Only the beginning is compared, since the reason after the colon is not this test's concern; a
  // result of 0 from rfind with position 0 means "starts with".
  EXPECT_EQ(broken.Message.rfind("cannot load " + folder_.File("missing.ocx") + ": ", 0), 0u) << broken.Message;
}

// The runtime's C functions for creation: each row names a programmatic identifier, what
// NbClsidFromProgId answers and what NbCreateInstance answers for the class it gave. The host
// library's look-up reads the name by the same rule: the same class, or the same refusal.
TEST_F(ControlRegistrationTest, CFunctionsCreateThroughTheRegistryOrSayWhyNot) {
  ASSERT_EQ(Regsvr({"/s", ocx_}).ExitCode, 0);
  // Builds an update that enters a name and, if a file is given, its class too. An empty file
  // leaves the class section out, which makes the name a dangling one. The strings are captured by
  // value because the returned function outlives the parameters.
  const auto entry = [](std::string progId, std::string clsid, std::string file) {
    return [=](registry::Registry& entries) {
      entries.Put({"progid", progId, {{"class", clsid}}});
      if (!file.empty()) entries.Put({"class", clsid, {{"file", file}}});
    };
  };
  ASSERT_EQ(registry::UpdateRegistry(path_, entry("Dangling.Name", "{11111111-2222-3333-4444-555555555555}", "")).Status, NB_S_OK);
  ASSERT_EQ(registry::UpdateRegistry(path_, entry("Broken.File", "{22222222-2222-3333-4444-555555555555}",
                                                  folder_.File("missing.ocx"))).Status, NB_S_OK);
  // This library does load, but it offers no entry point for class objects, so creation gets one
  // step further than with the missing file.
  ASSERT_EQ(registry::UpdateRegistry(path_, entry("No.Factory", "{33333333-2222-3333-4444-555555555555}",
                                                  std::filesystem::canonical(fake_).string())).Status, NB_S_OK);
  struct Case {
    const char* ProgId;
    NbStatus Found;
    NbStatus Created;
  };
  // Created in the "Unknown.Name" row is just a filler: without a class there is nothing to
  // create, and the loop moves on before reading it.
  const Case cases[] = {
      {"numbrelkit.NUMBREL", NB_S_OK, NB_S_OK},
      {"Unknown.Name", NB_E_CLASS_NOT_REGISTERED, NB_S_OK},
      {"Dangling.Name", NB_S_OK, NB_E_CLASS_NOT_REGISTERED},
      {"Broken.File", NB_S_OK, NB_E_MODULE_LOAD},
      {"No.Factory", NB_S_OK, NB_E_MODULE_ENTRY},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.ProgId);
    NbGuid clsid = NbIidSite;  // a failure leaves it as it was
    ASSERT_EQ(NbClsidFromProgId(row.ProgId, &clsid), row.Found);
    host::ClassRegistration found;
    const host::Outcome located = host::FindClass(FromUtf8(row.ProgId), {}, found);
    if (NB_FAILED(row.Found)) {
      EXPECT_TRUE(layer::SameGuid(clsid, NbIidSite));
      EXPECT_EQ(located.Status, row.Found);
      continue;
    }
    // FindClass goes further than NbClsidFromProgId, as it also needs the class section.
    // "Dangling.Name" therefore succeeds in the C function and fails here, and the message must
    // still name the same class.
    if (located) {
      EXPECT_TRUE(layer::SameGuid(found.Clsid, clsid));
    } else {  // the class it names has no file
      EXPECT_NE(located.Message.find("the class " + layer::GuidText(clsid) + " of"), std::string::npos) << located.Message;
    }
    // Starts non-null, so that a null after a failure shows that NbCreateInstance cleared it.
    void* object = &clsid;
    EXPECT_EQ(NbCreateInstance(&clsid, &NbIidDispatch, &object), row.Created);
    EXPECT_EQ(object == nullptr, NB_FAILED(row.Created));
    if (object == nullptr) continue;
    EXPECT_TRUE(layer::SameGuid(clsid, NbClsidNumbrel));
    auto* dispatch = static_cast<NbDispatch*>(object);
    host::Text result;
    host::Text line;
    EXPECT_EQ(CBindingEvaluate(dispatch, u"6*7", result.Slot(), line.Slot()), NB_S_OK);
    EXPECT_EQ(result.View(), u"42");
    // The reference that NbCreateInstance handed out belongs to the caller and is given back here,
    // after the last use of the object.
    dispatch->Vtbl->Unknown.Release(reinterpret_cast<NbUnknown*>(dispatch));
  }
  // The variable's own address serves as a non-null start value, for the same reason as in the
  // loop.
  void* object = &object;
  // The class is registered and loads; only the interface asked for is one that it does not offer.
  EXPECT_EQ(NbCreateInstance(&NbClsidNumbrel, &NbIidSite, &object), NB_E_NO_INTERFACE);
  EXPECT_EQ(object, nullptr);
  EXPECT_EQ(NbClsidFromProgId(nullptr, nullptr), NB_E_POINTER);
  EXPECT_EQ(NbCreateInstance(&NbClsidNumbrel, &NbIidDispatch, nullptr), NB_E_POINTER);
  // A progid section without its "class" entry makes the file malformed.
  testing::WriteFile(path_, "numbrel-registry 1\n[progid Numbrelkit.Numbrel]\n");
  NbGuid clsid{};
  EXPECT_EQ(NbClsidFromProgId(NB_NUMBREL_PROG_ID, &clsid), NB_E_REGISTRY_MALFORMED);
  // Creation by class identifier needs no name, yet it fails as well: one malformed section makes
  // the whole registry unusable, not just the name concerned.
  EXPECT_EQ(NbCreateInstance(&NbClsidNumbrel, &NbIidDispatch, &object), NB_E_REGISTRY_MALFORMED);
  host::ClassRegistration found;
  EXPECT_EQ(host::FindClass(u"" NB_NUMBREL_PROG_ID, {}, found).Status, NB_E_REGISTRY_MALFORMED);
}

// Every loader of component files, each given a named pipe for the file: the tool with and
// without /u, creation through the C function, the host library's creation and a placed
// control. Each refuses the pipe at once, naming its kind, where the dynamic loader would wait
// for a writer; a new loader belongs in this table.
TEST_F(ControlRegistrationTest, EveryComponentLoaderRefusesANamedPipeAtOnce) {
  const std::string clsid = "{F1F0F1F0-2222-3333-4444-555555555555}";
  const std::string pipeName = folder_.File("pipe.ocx");
  // The entries are written directly because the tool would have to load the pipe in order to
  // register it, which is what the test expects it to refuse.
  ASSERT_EQ(registry::UpdateRegistry(path_, [&](registry::Registry& entries) {
              entries.Put({"progid", "Piped.Control", {{"class", clsid}}});
              entries.Put({"class", clsid, {{"file", pipeName}}});
            }).Status, NB_S_OK);
  const std::string reason = "cannot load " + pipeName + ": not a regular file (a named pipe)";
  // Load runs one loader on the pipe and returns its message, so that loaders with different
  // interfaces fit into one loop.
  struct Loader {
    const char* Name;
    std::function<std::string()> Load;  // what the loader says
  };
  // The first two rows wait for a separate program, while the others load within the test's own
  // process, where waiting on the pipe would hold up the test itself.
  const Loader loaders[] = {
      {"numbrel-regsvr", [&] { return Regsvr({pipeName}).Errors; }},
      {"numbrel-regsvr /u", [&] { return Regsvr({"/u", pipeName}).Errors; }},
      {"NbCreateInstance", [&] {
         NbGuid id{};
         EXPECT_TRUE(layer::ParseGuid(clsid, id));
         void* object = &id;
         const NbStatus status = NbCreateInstance(&id, &NbIidDispatch, &object);
         EXPECT_EQ(object, nullptr);
         // The C function returns a bare status, so its description stands in for a message; that
         // text cannot name the file or its kind.
         return host::DescribeStatus(status);
       }},
      {"host::CreateObject", [&] {
         host::InterfacePtr<NbDispatch> object;
         return host::CreateObject(u"Piped.Control", NbIidDispatch, object).Message;
       }},
      {"HostedControl::Create", [&] {
         host::HostedControl control;
         return control.Create(u"Piped.Control").Message;
       }},
  };
  for (const Loader& loader : loaders) {
    SCOPED_TRACE(loader.Name);
    // Each loader gets a guard of its own, in place before the loader starts, so that one loader's
    // waiting is not counted against the next.
    testing::PipeGuard pipe(pipeName);
    const std::string said = loader.Load();
    EXPECT_FALSE(pipe.Blocked()) << "the loader waited on the pipe";
    // With only a status to go by, this loader is held to the general load failure; the others
    // must give the path and the words "a named pipe".
    if (std::string_view(loader.Name) == "NbCreateInstance") {
      EXPECT_EQ(said, host::DescribeStatus(NB_E_MODULE_LOAD));
    } else {
      EXPECT_NE(said.find(reason), std::string::npos) << said;
    }
  }
}

// A component whose class object, factory or object answers success without storing what it
// was asked for: every creation fails with NB_E_UNEXPECTED and a message that says so, and no
// caller touches the null pointer.
TEST_F(ControlRegistrationTest, ASuccessWithoutItsObjectIsAFailure) {
  const std::string faulty = std::filesystem::canonical(NUMBREL_FAULTY_SERVER_PATH).string();
  // A null CreateSays marks a component whose object is created and which fails only later, when
  // the host asks it for more.
  struct Case {
    const char* Clsid;
    const char* CreateSays;   // the creation's message, when creation itself fails
    const char* PlacingSays;  // what placing the control says
  };
  // One library serves the four classes, and the class identifier selects the step that goes
  // wrong: the first two at DllGetClassObject, the third when the factory makes the instance, the
  // fourth only after its object exists.
  const Case cases[] = {
      {"{FA000001-0000-0000-0000-000000000000}", "DllGetClassObject of", "DllGetClassObject of"},
      {"{FA000002-0000-0000-0000-000000000000}", "DllGetClassObject of", "DllGetClassObject of"},
      {"{FA000003-0000-0000-0000-000000000000}", "creating an instance of", "creating an instance of"},
      {"{FA000004-0000-0000-0000-000000000000}", nullptr, "asking for the control interface"},
  };
  ASSERT_EQ(registry::UpdateRegistry(path_, [&](registry::Registry& entries) {
              // Only class sections are entered, without names, so the creations below use the
              // identifier's text.
              for (const Case& row : cases) entries.Put({"class", row.Clsid, {{"file", faulty}}});
            }).Status, NB_S_OK);
  for (const Case& row : cases) {
    SCOPED_TRACE(row.Clsid);
    const std::u16string classId = FromUtf8(row.Clsid);
    NbGuid id{};
    ASSERT_TRUE(layer::ParseGuid(row.Clsid, id));
    void* object = &id;
    const NbStatus created = NbCreateInstance(&id, &NbIidDispatch, &object);
    host::InterfacePtr<NbDispatch> dispatch;
    // The same class is created a second time through the host library, as the C function can
    // return only a status while this one also explains it.
    const host::Outcome made = host::CreateObject(classId, NbIidDispatch, dispatch);
    if (row.CreateSays != nullptr) {
      EXPECT_EQ(created, NB_E_UNEXPECTED);
      EXPECT_EQ(object, nullptr);
      EXPECT_EQ(made.Status, NB_E_UNEXPECTED);
      EXPECT_EQ(made.Message.rfind(row.CreateSays, 0), 0u) << made.Message;
      EXPECT_NE(made.Message.find("but stored no object"), std::string::npos) << made.Message;
    } else {
      // The object itself was made; its type information is what it fails to store.
      EXPECT_EQ(created, NB_S_OK);
      // An ASSERT, because the lines after it use the object and have no meaning without one.
      ASSERT_TRUE(made) << made.Message;
      host::TypeDescription description;
      const host::Outcome described = host::DescribeDispatch(dispatch.Get(), description);
      EXPECT_EQ(described.Status, NB_E_UNEXPECTED);
      // The message quotes the component's own answer, success, while the outcome carries
      // NB_E_UNEXPECTED; both are needed to see who broke the contract.
      EXPECT_EQ(described.Message, "GetTypeInfo returned 0x00000000 (success) but stored no object");
    }
    host::HostedControl control;
    // Placing asks the object for more interfaces than plain creation does, so it fails for the
    // fourth class too, although CreateObject succeeded.
    const host::Outcome placed = control.Create(classId);
    EXPECT_EQ(placed.Status, NB_E_UNEXPECTED);
    EXPECT_EQ(placed.Message.rfind(row.PlacingSays, 0), 0u) << placed.Message;
    // A failed Create must not leave the control looking usable, even in the fourth row, where an
    // object did exist for a while.
    EXPECT_FALSE(control.IsCreated());
  }
}

}  // namespace
}  // namespace numbrel
