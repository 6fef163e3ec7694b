#pragma once
// What the slide-editor tests share: generated photos, and a fixture base with the program
// folder, the scripted UI service, the fake main window and the process-wide show.

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QString>

#include "foundation/PictureLoader.h"
#include "foundation/Xml.h"
#include "show/SlideShow.h"
#include "tests/support/FakeMainForm.h"
#include "tests/support/ScriptedUiService.h"
#include "tests/support/TestEnv.h"

namespace edtest {

// A picture of W x H in one colour with its top-left pixel marked red, saved as PNG (Name is
// taken in the test's folder unless it is a full path).
inline QString Photo(const QString& Name, int W, int H, TColor32 C = clGray32) {
  TBitmap32 B(W, H);
  B.Clear(C);
  B.SetPixel(0, 0, clRed32);
  const QString File = Name.startsWith('/') ? Name : testenv::TestDir() + "/" + Name;
  QDir().mkpath(QFileInfo(File).absolutePath());
  EXPECT_TRUE(SaveBitmap32ToFile(B, File));
  return File;
}

// A template file of Slide with its canvas height in Folder.
inline void WriteTemplate(const QString& Folder, const TSlide& Slide, int CanvasH) {
  QDir().mkpath(Folder);
  TSimploXML Doc;
  TElementDocXML* Body = Doc.CreateRoot(QStringLiteral("VarnettTemplate"))->AddElement(QStringLiteral("Body"));
  Slide.SaveToXML(Body, Folder, smxTemplate);
  Body->AddElement(QStringLiteral("CanvasH"))->SetText(QString::number(CanvasH));
  ASSERT_TRUE(Doc.SaveAsFile(Folder + "/Template.vntf"));
}

class TEditorTest : public ::testing::Test {
 protected:
  explicit TEditorTest(const QString& ProgramFolder) : Program(ProgramFolder) {}

  testenv::ProgramFolderAt Program;
  TScriptedUiService Ui;
  TUiServiceScope Scope{&Ui};
  TFakeMainForm Main;
  TSlideShow& Show = SlideShow();
};

}  // namespace edtest
