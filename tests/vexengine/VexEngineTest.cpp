// The engine's start-up and shut-down.
#include <gtest/gtest.h>

#include "platform/core/AppPaths.h"
#include "tests/vexengine/VexTestClasses.h"
#include "vexengine/VexEngine.h"
#include "vexengine/VexIni.h"
#include "vexengine/VexManagerFolder.h"
#include "vexengine/VexPacked.h"
#include "vexengine/VexView.h"
#include "vexengine/VexXml.h"

using namespace vextest;

namespace {

// Starts the engine, inspects the globals it fills, and shuts it down again. The first test
// follows one whole run: registered classes, language store, clipboard formats, a list loaded from
// XML through the registry, then the cleared globals. The second fixes the exact registration
// order and creates a view by name. Both work on the shared globals and expect exact object
// numbers, so creating another object before those checks would break them.
class VexEngineTest : public VexFixture {};

TEST_F(VexEngineTest, StartupPreparesTheEngineAndShutdownUndoesIt) {
  // A leftover value from earlier use; the number 1 in the language store's name below proves that
  // startup resets the counter.
  vexGlobals().ObjectCounter = 41;
  vex::engineStartup();
  VexEngineGlobals& g = vexGlobals();
  for (const char* name :
       {"TVexPacked",      "TVexPackedBlock", "TVexPackedBlockFile", "TVexGraphic1",    "TVexGraphic2",
        "TVexGraphic3",    "TVexGraphic",     "TVexGraphicList",     "TVexFormat",      "TVexFormatPage",
        "TVexFormatPrint", "TVexObject2",     "TVexObject3",         "TVexObjectList2", "TVexHistoryNote",
        "TVexHistory",     "TVexObject",      "TVexObjectList",      "TVexIniKey",      "TVexIniSection",
        "TVexIni",         "TVexLang"})
    EXPECT_NE(FindEngineClass(name), nullptr) << name;
  EXPECT_EQ(FindEngineClass("TVexObject5"), nullptr);
  // The registry keeps registration order, so its two ends show the first and the last class
  // registered.
  EXPECT_EQ(g.Registry.front(), &TVexPacked::StaticClass());
  EXPECT_EQ(g.Registry.back(), &TVexLang::StaticClass());
  // The language store is the run's first object: the counter stands at 3.
  ASSERT_NE(g.Lang, nullptr);
  EXPECT_EQ(g.Lang->UniqueName(), "TVexLang_1");
  EXPECT_EQ(g.ObjectCounter, 3);
  // No language file has been loaded at this point, so the store exists but has no file name.
  EXPECT_EQ(static_cast<TVexLang*>(g.Lang)->FileName(), "");
  ASSERT_TRUE(g.ManagerFolder);
  EXPECT_EQ(g.ManagerFolder->FolderBase(), QStringList{ProgramFolder() + "Data/"});
  ASSERT_TRUE(g.FailedPictures);
  EXPECT_TRUE(g.FailedPictures->isEmpty());
  // The two formats need different ids, or a reader could not tell a copied page collection from a
  // layer collection.
  EXPECT_NE(g.ClipboardPageCollection, g.ClipboardLayerCollection);
  EXPECT_EQ(vex::ClipboardFormatMime(g.ClipboardPageCollection), "application/x-vexext-page-collection");
  EXPECT_EQ(vex::ClipboardFormatMime(g.ClipboardLayerCollection), "application/x-vexext-layer-collection");
  // Registering a name a second time returns the id it already has, so repeated registration is
  // harmless to ids stored earlier.
  EXPECT_EQ(vex::RegisterClipboardFormat("VexExt - Page Collection"), g.ClipboardPageCollection);

  // A list element holding both format classes loads through the filled registry.
  TVexXml xml;
  // TVexObject5 is not in the registry. Its element is passed over without failing the load, which
  // is why three child elements give a list of two.
  ASSERT_TRUE(
      xml.LoadFromBytes("<TVexObjectList2><TVexFormatPage Format=\"A5\"/><TVexFormatPrint Dpi=\"600\"/>"
                        "<TVexObject5/></TVexObjectList2>"));
  TVexObjectList2* list = static_cast<TVexObjectList2*>(FindEngineClass("TVexObjectList2")->Create(nullptr));
  // The counter holds the last number handed out: it stood at 3, so this list gets 4.
  EXPECT_EQ(list->UniqueName(), "TVexObjectList2_4");
  ASSERT_TRUE(list->Load(&xml, nullptr));
  ASSERT_EQ(list->Count(), 2);
  // The casts rely on the list keeping the order of the elements in the XML, page format first and
  // print format second.
  EXPECT_EQ(static_cast<TVexFormatPage*>(list->Item(0))->FormatName(), "A5");
  EXPECT_EQ(static_cast<TVexFormatPrint*>(list->Item(1))->Dpi(), 600);
  vexFree(list);

  // The id is copied before the shutdown so that the lookup afterwards does not depend on the
  // globals.
  const int page = g.ClipboardPageCollection;
  vex::engineShutdown();
  EXPECT_EQ(g.Lang, nullptr);
  // The class pointers are dropped as well, so classes can be looked up by name only between
  // startup and shutdown.
  EXPECT_TRUE(g.Registry.empty());
  EXPECT_FALSE(g.FailedPictures);
  EXPECT_FALSE(g.ManagerFolder);
  EXPECT_EQ(vex::ClipboardFormatMime(page), "application/x-vexext-page-collection");  // not undone
}

TEST_F(VexEngineTest, StartupRegistersTheFiftyNineClassesInTheOrderOfItsSteps) {
  vex::engineStartup();
  // Order matters here as much as content: a class added to startup has to be entered at the place
  // where its step registers it, and the count below changes with it.
  const QStringList expected = {"TVexPacked",
                                "TVexPackedBlock",
                                "TVexPackedBlockFile",
                                "TVexGraphic1",
                                "TVexGraphic2",
                                "TVexGraphic3",
                                "TVexGraphic",
                                "TVexGraphicList",
                                "TVexImageParam",
                                "TVexImage",
                                "TVexTexture",
                                "TVexPicture",
                                "TVexEffect",
                                "TVexEffectConture",
                                "TVexEffectFrame",
                                "TVexEffectShadow",
                                "TVexEffectGlow",
                                "TVexEffectReflect",
                                "TVexEffectBleed",
                                "TVexFilter",
                                "TVexFilterMask",
                                "TVexPageCollection",
                                "TVexLayerCollection",
                                "TVexEffectCollection",
                                "TVexFilterCollection",
                                "TVexGradientData",
                                "TVexGradient",
                                "TVexFill",
                                "TVexFillPolygon",
                                "TVexFormat",
                                "TVexFormatPage",
                                "TVexFormatPrint",
                                "TVexStrokePolygon",
                                "TVexText",
                                "TVexGridRect",
                                "TVexGridAngle",
                                "TVexLayer",
                                "TVexLayerBitmap",
                                "TVexLayerImage",
                                "TVexLayerLogo",
                                "TVexLayerPicture",
                                "TVexLayerClipart",
                                "TVexLayerPolygon",
                                "TVexLayerText",
                                "TVexLayerCurve",
                                "TVexView",
                                "TVexViewCorner",
                                "TVexPage",
                                "TVexObject2",
                                "TVexObject3",
                                "TVexObjectList2",
                                "TVexHistoryNote",
                                "TVexHistory",
                                "TVexObject",
                                "TVexObjectList",
                                "TVexIniKey",
                                "TVexIniSection",
                                "TVexIni",
                                "TVexLang"};
  // Guards the list itself, so an entry lost while editing it is reported as a wrong count before
  // the names are compared.
  ASSERT_EQ(expected.size(), 59);
  QStringList names;
  for (const TVexClass* cls : vexGlobals().Registry) names << cls->Name;
  // Comparing the joined names checks content, order and number at once, and a failure prints both
  // sequences in full.
  EXPECT_EQ(names.join(' ').toStdString(), expected.join(' ').toStdString());
  // The order is checked above; this checks that a lookup by each name leads to the class of that
  // name and not to a neighbour or a base class.
  for (const QString& name : expected) EXPECT_EQ(FindEngineClass(name)->Name, name);
  for (const char* absent : {"TVexObject4", "TVexObject5", "TVexObject6"}) EXPECT_EQ(FindEngineClass(absent), nullptr);
  // A document view is made by name, as a reader makes it; it is the first object after the
  // language store and its mirror.
  EXPECT_EQ(vexGlobals().ObjectCounter, 3);
  EXPECT_TRUE(vexGlobals().Lang->UniqueName().endsWith("_1"));
  TVexObject* view = FindEngineClass("TVexView")->Create(nullptr);
  // As gives null when the object is not of the asked type, so this proves that the registry entry
  // creates a real view and not just some object.
  ASSERT_NE(vex::As<TVexView>(view), nullptr);
  EXPECT_EQ(view->UniqueName(), "TVexView_4");
  // The view was created without an owner, so the test frees it, and does so while the engine is
  // still running.
  vexFree(view);
  vex::engineShutdown();
}

}  // namespace
