/*
 * Leads the user through three pages held in a stack: template, photos, music. Next and Back
 * change the current page, then UpdatePage derives the header and button states from it and
 * ClosePlayer ends a music preview. Next on the music page finishes through FinishShow.
 */
#include "editors/FormWizard.h"

#include <QFileInfo>

#include "foundation/Localization.h"
#include "foundation/Texts.h"
#include "platform/ui/UiService.h"
#include "show/SlideShow.h"

namespace {
// The values are stack indexes: the constructor must add the pages in this order, and kHeaders in
// UpdatePage follows it too.
enum TWizardPage { pgTemplates = 0, pgImages = 1, pgMusic = 2 };
}

TFormWizard::TFormWizard(IMainForm& MainForm, TSlideShow& Show, QWidget* Parent)
    : TWizardPages(MainForm, Show, Parent) {
  setObjectName(QStringLiteral("FormWizard"));
  setWindowTitle(UiProductName());
  FPages->addWidget(MakeTemplatesPage());
  FPages->addWidget(MakeImagesPage());
  FPages->addWidget(MakeMusicPage());
  AddBottomButtons();
  FPageWithoutTemplates = pgImages;
  FPages->setCurrentIndex(pgTemplates);
  UpdatePage();
  LocalizeForm(this, QStringLiteral("TFormWizard"));
}

void TFormWizard::ButtonNextClick() {
  ButtonNext->setEnabled(false);
  // The destructor runs after the switch, so UpdatePage sees the page finally reached and sets the
  // Next button again, whether or not the step moved on.
  struct TAfter {
    TFormWizard& W;
    ~TAfter() {
      W.UpdatePage();
      W.ClosePlayer();  // a page change stops a music preview, as in the other wizard
    }
  } After{*this};
  switch (FPages->currentIndex()) {
    case pgTemplates:
      FPages->setCurrentIndex(pgImages);
      break;
    case pgImages:
      LeavePhotoPage(pgMusic);
      break;
    case pgMusic:
      CreateSlideShow();
      break;
    default:
      break;
  }
}

void TFormWizard::ButtonBackClick() {
  const int Page = FPages->currentIndex();
  // Without templates the photo page is the first one, so Back stays there.
  if (Page == pgImages && FUsingTemplates) FPages->setCurrentIndex(pgTemplates);
  if (Page == pgMusic) FPages->setCurrentIndex(pgImages);
  UpdatePage();
  ClosePlayer();
}

void TFormWizard::UpdatePage() {
  const TUpdating Updating(UpdatingComponents);
  const int Page = FPages->currentIndex();
  // Pointers rather than copies: the static array is built once, but each call reads the current
  // text of the strings.
  static const QString* const kHeaders[] = {&CAPTION_WIZ_PAGE_1, &CAPTION_WIZ_PAGE_2, &CAPTION_WIZ_PAGE_3};
  SetHeader(*kHeaders[Page]);
  if (!ButtonNext) return;
  switch (Page) {
    case pgTemplates:
      ButtonBack->setEnabled(false);
      SetNextButton(false, !FActiveTemplate.isEmpty() && QFileInfo::exists(FActiveTemplate));
      PanelInfo1->setVisible(FTemplates.isEmpty());
      break;
    case pgImages:
      ButtonBack->setEnabled(FUsingTemplates);
      SetNextButton(false, PhotoCount() > 0);
      UpdatePhotoButtons();
      break;
    default:
      ButtonBack->setEnabled(true);
      SetNextButton(true, true);
      break;
  }
}

bool TFormWizard::BuildTemporaryShow() {
  return BuildFromPhotos(false, [this](const QStringList& Files) {
    for (const QString& File : Files) FTemplateShow->AddSlideImage(File);
  });
}

void TFormWizard::CreateSlideShow() { FinishShow(); }
