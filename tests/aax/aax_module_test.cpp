// The AAX module as an AAX host meets it: loaded, registered, its instances
// created and destroyed through the procedures it described.
#include "host/hosting/aax_headless_host.h"
#include "host/hosting/aax_module.h"

#include <gtest/gtest.h>

#include <set>

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace ostrilon {
namespace {

// The four characters are packed with the first in the highest byte, and the type is unsigned to
// match the casts in the property loop below.
constexpr uint32_t kNone = 0x6E6F6E65; // 'none'

// A failed load is reported with EXPECT because the ASSERT macros need a function returning void.
// The test therefore goes on with a null pointer, and each caller asserts the result before using
// it.
std::unique_ptr<AaxRegisteredPlugin> LoadPlugin()
{
  std::string error;
  std::unique_ptr<AaxRegisteredPlugin> plugin = AaxRegisteredPlugin::Load(OSTRILON_AAX_MODULE_PATH, &error);
  EXPECT_TRUE(plugin) << error;
  return plugin;
}

TEST(AaxModule, TheRecordedDescriptionHoldsOneEffectWithOneComponentFieldByField)
{
  std::unique_ptr<AaxRegisteredPlugin> plugin = LoadPlugin();
  ASSERT_TRUE(plugin);
  // This is a reference to what the plugin returns, so keep the plugin alive for as long as the
  // collection is read.
  const AaxRecordingCollection& collection = plugin->Collection();
  EXPECT_TRUE(plugin->Module().HostServices().Failures().empty());

  // The collection: one effect, its package name, maker and version.
  ASSERT_EQ(collection.Effects().size(), 1u);
  EXPECT_EQ(collection.DescriptorsMade(), 1);
  EXPECT_EQ(collection.Effects()[0].mId, "com.vaskor.aax.VaskorOstrilon");
  EXPECT_EQ(collection.PackageNames(), std::vector<std::string>{"VaskorOstrilon"});
  EXPECT_EQ(collection.ManufacturerName(), "Vaskor");
  EXPECT_EQ(collection.PackageVersion(), 0x20000u);

  // The effect: its name, category 0, one component and the two procedures.
  const AaxRecordingEffect& effect = plugin->Effect();
  EXPECT_EQ(effect.Names(), std::vector<std::string>{"VaskorOstrilon"});
  EXPECT_EQ(effect.Categories(), std::vector<uint32_t>{0});
  ASSERT_EQ(effect.Components().size(), 1u);
  // The count and the two lookups work together: both procedures must be present, and a third
  // would break the count.
  EXPECT_EQ(effect.ProcPtrs().size(), 2u);
  EXPECT_NE(effect.ProcPtr(kAAX_ProcPtrID_Create_EffectParameters), nullptr);
  EXPECT_NE(effect.ProcPtr(kAAX_ProcPtrID_Create_EffectGUI), nullptr);

  // The component's nodes and ports.
  const AaxRecordingComponent& component = plugin->Component();
  // A multiset ignores the order in which fields were described but keeps duplicates. A plain set
  // would fold the three MIDI nodes into one and miss a lost or extra node.
  std::multiset<int> kinds;
  for (const AaxRecordedField& field : component.Fields())
    kinds.insert(field.mKind);
  // The extra parentheses are needed because the preprocessor would otherwise split the braced
  // list at its commas into separate macro arguments.
  EXPECT_EQ(kinds, (std::multiset<int>{AaxRecordedField::kAudioIn, AaxRecordedField::kAudioOut,
                                       AaxRecordedField::kAudioBufferLength, AaxRecordedField::kMIDINode,
                                       AaxRecordedField::kMIDINode, AaxRecordedField::kMIDINode,
                                       AaxRecordedField::kDataInPort}));
  const auto inputs = component.MidiNodes(AAX_eMIDINodeType_LocalInput);
  ASSERT_EQ(inputs.size(), 1u);
  EXPECT_EQ(inputs[0].mName, "VaskorOstrilon Midi");
  EXPECT_EQ(inputs[0].mChannelMask, 0x0001u);
  const auto outputs = component.MidiNodes(AAX_eMIDINodeType_LocalOutput);
  ASSERT_EQ(outputs.size(), 1u);
  EXPECT_EQ(outputs[0].mName, "VaskorOstrilon Midi");
  EXPECT_EQ(outputs[0].mChannelMask, 0xffffu);
  const auto transport = component.MidiNodes(AAX_eMIDINodeType_Transport);
  ASSERT_EQ(transport.size(), 1u);
  EXPECT_EQ(transport[0].mName, "Transport");
  // One local input, one local output and one transport node account for the three MIDI fields
  // counted above, which leaves none for a global node.
  EXPECT_TRUE(component.MidiNodes(AAX_eMIDINodeType_Global).empty());
  EXPECT_NE(component.ProcessProc(), nullptr);

  // The component's properties, every one of them.
  ASSERT_NE(component.ProcessProperties(), nullptr);
  using Property = std::pair<AAX_EProperty, int32_t>;
  // The vectors are compared element by element, so order counts as well as content. A property
  // that is added, dropped or moved in the description needs the same change here.
  const std::vector<Property> expected = {
    {AAX_eProperty_ManufacturerID, 0x56734B72},        // 'VsKr'
    {AAX_eProperty_ProductID, 0x56734F6E},             // the unique ID 'VsOn'
    {AAX_eProperty_PlugInID_Native, 0x45464E31},       // 'EFN1'
    {AAX_eProperty_InputStemFormat, 1},                // mono
    {AAX_eProperty_OutputStemFormat, 1},               // mono
    {AAX_eProperty_CanBypass, 1},
    {AAX_eProperty_LatencyContribution, 0},
    {AAX_eProperty_UsesClientGUI, 0},
    {AAX_eProperty_SupportsSideChainInput, 0},
    {AAX_eProperty_Constraint_MultiMonoSupport, 1},
  };
  EXPECT_EQ(component.ProcessProperties()->Properties(), expected);
  // 'none' and the hybrid formats' "none" are not declared at all.
  for (const Property& property : component.ProcessProperties()->Properties())
  {
    // Values are stored signed, so they are cast before comparing: 0xff9c0000 held in an int32_t
    // reads as -6553600. Printing the property's key tells which entry failed.
    EXPECT_NE(static_cast<uint32_t>(property.second), kNone) << property.first;
    EXPECT_NE(static_cast<uint32_t>(property.second), 0xff9c0000u) << property.first;
  }
}

TEST(AaxModule, EveryCreateCallMakesOneInstanceThatTheHostOwns)
{
  std::unique_ptr<AaxRegisteredPlugin> plugin = LoadPlugin();
  ASSERT_TRUE(plugin);
  AaxModule& module = plugin->Module();
  // Unloading is checked before, during and after the instances' lives. The inner block exists so
  // that both hosts are destroyed before the last check.
  EXPECT_EQ(module.CanUnloadNow(), ACF_OK);
  {
    auto first = AaxHeadlessHost::Create(*plugin, {});
    auto second = AaxHeadlessHost::Create(*plugin, {});
    ASSERT_TRUE(first && second);
    EXPECT_NE(&first->Parameters(), &second->Parameters());
    EXPECT_EQ(module.CanUnloadNow(), ACF_FALSE);

    int32_t count = 0;
    ASSERT_EQ(first->Parameters().GetNumberOfParameters(&count), AAX_SUCCESS);
    // Indices start at 0, so 354 parameters end at 353: the two global settings take the last two
    // places and the first lane's steps the first.
    EXPECT_EQ(count, 354);
    EXPECT_EQ(first->FindParameter("Link group"), 352);
    EXPECT_EQ(first->FindParameter("Output lane"), 353);
    EXPECT_EQ(first->FindParameter("Steps 0"), 0);

    // An edit on one instance stays there.
    first->SetParameterPlain(first->FindParameter("Rate 0"), 5);
    first->ProcessBlock(16);
    // The second instance gets a block of the same length, so the edit is the one difference
    // between the two. The check also relies on 5 not being the default rate.
    second->ProcessBlock(16);
    const int rate = first->FindParameter("Rate 0");
    EXPECT_NE(first->ParameterNormalized(rate), second->ParameterNormalized(rate));

    // The GUI arrives as a raw pointer that the test gives back itself. Its size is refused until
    // Initialize has handed it a controller.
    AAX_IEffectGUI* gui = plugin->CreateEffectGUI();
    ASSERT_NE(gui, nullptr);
    AAX_Point size;
    EXPECT_EQ(gui->GetViewSize(&size), AAX_ERROR_NOT_INITIALIZED);
    ASSERT_EQ(gui->Initialize(&first->ControllerReference()), AAX_SUCCESS);
    ASSERT_EQ(gui->GetViewSize(&size), AAX_SUCCESS);
    EXPECT_EQ(size.horz, 800.0f);
    EXPECT_EQ(size.vert, 656.0f);
    // Released while the first host still exists, since the GUI was initialized with that host's
    // controller, and before the module is asked again whether it can unload.
    gui->Release();
  }
  EXPECT_EQ(module.CanUnloadNow(), ACF_OK);
}

// The instance's wake-up comes on a thread of the host's own, not the UI
// thread: it runs none of the plug-in's UI work, so the link-group pass that
// keeps a group's members in step waits for the UI thread's timer.
TEST(AaxModule, TheInstancesOwnWakeUpsRunNoUiWork)
{
  std::unique_ptr<AaxRegisteredPlugin> plugin = LoadPlugin();
  ASSERT_TRUE(plugin);
  auto first = AaxHeadlessHost::Create(*plugin, {});
  auto second = AaxHeadlessHost::Create(*plugin, {});
  ASSERT_TRUE(first && second);
  const int rate = first->FindParameter("Rate 3");
  // Both instances join group 4 with different rates, 48 and 2, so a link pass that ran would show
  // as the two values coming together.
  for (AaxHeadlessHost* host : {first.get(), second.get()})
  {
    host->SetParameterPlain(host->FindParameter("Link group"), 4);
    host->SetParameterPlain(rate, host == first.get() ? 48 : 2);
    host->ProcessBlock(16);
  }
  // These counts keep the last check from passing for the wrong reason: the rates would also
  // differ if no wake-up had happened at all.
  EXPECT_GT(first->AdvanceUiTime(500), 10);
  EXPECT_GT(second->AdvanceUiTime(500), 10);
  EXPECT_NE(second->ParameterNormalized(rate), first->ParameterNormalized(rate));
}

TEST(AaxModule, TheStateIsTheOneChunkUnderTheUniqueId)
{
  std::unique_ptr<AaxRegisteredPlugin> plugin = LoadPlugin();
  ASSERT_TRUE(plugin);
  auto saved = AaxHeadlessHost::Create(*plugin, {});
  auto restored = AaxHeadlessHost::Create(*plugin, {});
  ASSERT_TRUE(saved && restored);

  AAX_IEffectParameters& parameters = saved->Parameters();
  int32_t chunks = 0;
  ASSERT_EQ(parameters.GetNumberOfChunks(&chunks), AAX_SUCCESS);
  EXPECT_EQ(chunks, 1);
  AAX_CTypeID id = 0;
  ASSERT_EQ(parameters.GetChunkIDFromIndex(0, &id), AAX_SUCCESS);
  // The same number as the product ID property expected in the description test, so the two have
  // to change together.
  EXPECT_EQ(id, 0x56734F6Eu);
  EXPECT_EQ(parameters.GetChunkIDFromIndex(1, &id), AAX_ERROR_INVALID_CHUNK_ID);

  // Both hosts run the same plug-in, so indices looked up on one are used on the other as well.
  const int steps = saved->FindParameter("Steps 3");
  const int mode = saved->FindParameter("Mode 7");
  saved->SetParameterPlain(steps, 11);
  saved->SetParameterPlain(mode, 3);
  saved->ProcessBlock(1);
  const std::vector<uint8_t> chunk = saved->SaveChunk();
  // Guards the four prefix bytes read next.
  ASSERT_GT(chunk.size(), 4u);
  // The state document preceded by its 32-bit length, nothing after it.
  const uint32_t length = chunk[0] | chunk[1] << 8 | chunk[2] << 16 | static_cast<uint32_t>(chunk[3]) << 24;
  // The prefix is little-endian and does not count itself: a document of 300 bytes starts with
  // 0x2C, 0x01, 0, 0 and makes a chunk of 304.
  EXPECT_EQ(length + 4, chunk.size());

  ASSERT_TRUE(restored->RestoreChunk(chunk));
  EXPECT_EQ(restored->ParameterNormalized(steps), saved->ParameterNormalized(steps));
  EXPECT_EQ(restored->ParameterNormalized(mode), saved->ParameterNormalized(mode));

  // A chunk the plug-in cannot use changes nothing.
  const double before = restored->ParameterNormalized(steps);
  // Three bytes are too few even for the length prefix.
  EXPECT_FALSE(restored->RestoreChunk({1, 2, 3}));
  std::vector<uint8_t> garbled = chunk;
  // Byte 10 lies behind the prefix, at offset 6 of the document. The length still matches, so the
  // refusal has to come from the content.
  garbled[10] = '{';
  EXPECT_FALSE(restored->RestoreChunk(garbled));
  EXPECT_EQ(restored->ParameterNormalized(steps), before);
}

TEST(AaxModule, OnlyTheAcfEntryPointsAreExportedAndTheyAnswerAsTheModuleIs)
{
  std::string error;
  std::unique_ptr<AaxModule> module = AaxModule::Open(OSTRILON_AAX_MODULE_PATH, &error);
  ASSERT_TRUE(module) << error;
  uint64_t version = 0;
  EXPECT_EQ(module->GetSdkVersion(&version), ACF_OK);
  EXPECT_EQ(version, kAaxSdkVersion);
  EXPECT_EQ(module->GetSdkVersion(nullptr), ACF_E_POINTER);
  // A non-null start value shows that the call itself clears the pointer. It is set again before
  // the next call for the same reason.
  void* object = reinterpret_cast<void*>(1);
  EXPECT_EQ(module->RegisterComponent(0, &object), ACF_E_NOTIMPL);
  EXPECT_EQ(object, nullptr);
  object = reinterpret_cast<void*>(1);
  EXPECT_EQ(module->GetClassFactory(&object), ACF_E_CLASSNOTREG);
  EXPECT_EQ(object, nullptr);


  // The AAX deliverable has no VST 3 factory, and nothing of the plug-in is visible.
#if defined(_WIN32)
  HMODULE library = LoadLibraryA(OSTRILON_AAX_MODULE_PATH);
  ASSERT_NE(library, nullptr);
  // Both platforms' lookups return a plain void pointer, so the checks below are shared.
  const auto find = [library](const char* name) { return reinterpret_cast<void*>(GetProcAddress(library, name)); };
#else
  void* library = dlopen(OSTRILON_AAX_MODULE_PATH, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(library, nullptr);
  // On a library handle dlsym also searches the libraries it depends on, so a null result covers
  // those too.
  const auto find = [library](const char* name) { return dlsym(library, name); };
#endif
  EXPECT_EQ(find("GetPluginFactory"), nullptr);
  EXPECT_EQ(find("_ZN7ostrilon14VaskorOstrilonD0Ev"), nullptr);
  // This lookup must succeed, which shows that the nulls around it mean absent names and not a
  // lookup that always fails.
  EXPECT_NE(find("ACFRegisterPlugin"), nullptr);
  // Not even the standard library's template code the module instantiates.
  EXPECT_EQ(find("_ZTSSt19_Sp_make_shared_tag"), nullptr);
#if defined(_WIN32)
  FreeLibrary(library);
#else
  dlclose(library);
#endif

  // The suffix is joined to the path as adjacent string literals, so the macro has to expand to a
  // literal. Failure is a null result with a message in the error string.
  EXPECT_FALSE(AaxModule::Open(OSTRILON_AAX_MODULE_PATH "-missing", &error));
  EXPECT_FALSE(error.empty());
}

} // namespace
} // namespace ostrilon
