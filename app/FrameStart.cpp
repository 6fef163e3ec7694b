/*
 * Builds the start page in code and turns its buttons, links and checkbox into commands of the
 * main window. The buttons trigger the window's menu actions, found by object name, while a recent
 * project link opens its file through the window. ShowFrame and HideFrame swap the page with the
 * workspace panels, then have the window work out its command states again. The start-up option
 * lives in three places: the checkbox drives the menu entry, and the destructor writes the menu
 * entry to the registry. The window's actions must therefore exist before the page is made, and
 * the option is stored only while its entry can still be found.
 */
#include "app/FrameStart.h"

#include <QAction>
#include <QBoxLayout>
#include <QCheckBox>
#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QStatusBar>
#include <QStyle>

#include "app/MainForm.h"
#include "app/RecentProjects.h"
#include "foundation/Helpers.h"
#include "foundation/Localization.h"
#include "foundation/RegistrySettings.h"
#include "foundation/Texts.h"
#include "platform/core/AppPaths.h"
#include "platform/registry/Registry.h"
#include "show/SlideShow.h"

namespace {
// The children are placed by absolute positions that assume this size. The link column, for
// example, ends at 336 + 280 = 616, which leaves the same 24 pixels at the right as the buttons
// have at the left.
constexpr int kPanelWidth = 640;
constexpr int kPanelHeight = 420;
constexpr int kImageStartMargin = 16;

// Top is the one coordinate that varies. The tops used below, 32, 100 and 168, are 68 apart, so
// buttons 52 high have gaps of 16 between them.
QPushButton* StartButton(QWidget* Parent, const char* Name, const QString& Caption, const QString& Hint, int Top) {
  auto* B = new QPushButton(Caption, Parent);
  B->setObjectName(QString::fromLatin1(Name));
  B->setToolTip(Hint);
  B->setCursor(Qt::PointingHandCursor);
  B->setGeometry(24, Top, 280, 52);
  return B;
}
}  // namespace

TFrameStart::TFrameStart(TMainForm& Owner, QWidget* Parent) : QWidget(Parent), FOwner(Owner) {
  setObjectName(QStringLiteral("FrameStart"));
  setAutoFillBackground(true);
  PanelClient = new QWidget(this);
  PanelClient->setObjectName(QStringLiteral("PanelClient"));
  PanelClient->setFixedSize(kPanelWidth, kPanelHeight);
  PanelClient->setAutoFillBackground(true);
  {
    // The copied palette changes just the background role, so the panel stands out slightly from
    // the page while its texts keep the inherited colours.
    QPalette P = PanelClient->palette();
    P.setColor(QPalette::Window, P.color(QPalette::Window).lighter(115));
    PanelClient->setPalette(P);
  }
  ButtonNewProject = StartButton(PanelClient, "ButtonNewProject", QStringLiteral("Новый проект"),
                                 QStringLiteral("Создание нового слайд-шоу"), 32);
  ButtonWizard = StartButton(PanelClient, "ButtonWizard", QStringLiteral("Мастер создания слайд-шоу"),
                             QStringLiteral("Создание тематических слайд-шоу на основе готовых шаблонов"), 100);
  ButtonOpenProject = StartButton(PanelClient, "ButtonOpenProject", QStringLiteral("Открыть проект"),
                                  QStringLiteral("Открытие ранее созданного проекта"), 168);
  LabelProjects = new QLabel(QStringLiteral("Недавние проекты:"), PanelClient);
  LabelProjects->setObjectName(QStringLiteral("LabelProjects"));
  {
    QFont F = LabelProjects->font();
    F.setBold(true);
    LabelProjects->setFont(F);
  }
  LabelProjects->setGeometry(336, 32, 280, 24);
  const QPixmap Icon = style()->standardIcon(QStyle::SP_FileIcon).pixmap(16, 16);
  // Rows are 32 apart. The icon is 16 high and starts 4 below its 24-high label, so both share a
  // centre line: in the first row 68 + 8 = 64 + 12 = 76.
  for (int k = 0; k < 4; ++k) {
    ImageProject[k] = new QLabel(PanelClient);
    ImageProject[k]->setObjectName(QStringLiteral("ImageProject%1").arg(k + 1));
    ImageProject[k]->setPixmap(Icon);
    ImageProject[k]->setGeometry(336, 68 + k * 32, 16, 16);
    LabelProject[k] = new QLabel(CAPTION_EMPTY, PanelClient);
    LabelProject[k]->setObjectName(QStringLiteral("LabelProject%1").arg(k + 1));
    // The Tag counts from 0 while the object names count from 1; LabelProject1Click uses the Tag
    // as the link number.
    LabelProject[k]->setProperty("Tag", k);
    LabelProject[k]->setCursor(Qt::PointingHandCursor);
    LabelProject[k]->setGeometry(360, 64 + k * 32, 256, 24);
    // QLabel has no click signal, so eventFilter turns its mouse events into hover and click
    // handling.
    LabelProject[k]->installEventFilter(this);
  }
  ImageStart = new QLabel(PanelClient);
  ImageStart->setObjectName(QStringLiteral("ImageStart"));
  ImageStart->setCursor(Qt::PointingHandCursor);
  // The picture is borrowed from the window's hidden logo label and shrunk or grown to fit 240 by
  // 120. Without that label the page simply has no picture.
  if (auto* Logo = Owner.findChild<QLabel*>(QStringLiteral("ImageLogoEn")))
    ImageStart->setPixmap(Logo->pixmap().scaled(240, 120, Qt::KeepAspectRatio, Qt::SmoothTransformation));
  ImageStart->adjustSize();
  ImageStart->installEventFilter(this);
  CheckBoxStart = new QCheckBox(QStringLiteral("Показывать этот диалог при запуске программы"), PanelClient);
  CheckBoxStart->setObjectName(QStringLiteral("CheckBoxStart"));
  CheckBoxStart->setChecked(true);
  CheckBoxStart->adjustSize();
  // Placed from the bottom edge, so adjustSize has to come first to give the box its real height.
  CheckBoxStart->move(24, kPanelHeight - 16 - CheckBoxStart->height());

  connect(ButtonNewProject, &QPushButton::clicked, this, [this] { ButtonNewClick(); });
  connect(ButtonWizard, &QPushButton::clicked, this, [this] { ButtonTemplateClick(); });
  connect(ButtonOpenProject, &QPushButton::clicked, this, [this] { ButtonOpenClick(); });
  // The clicked signal comes from the user alone. The setChecked calls in this constructor do not
  // raise it, which is why the menu entry is set separately below.
  connect(CheckBoxStart, &QCheckBox::clicked, this, [this] { CheckBoxStartClick(); });

  LocalizeForm(this, QStringLiteral("TFrameStart"));
  // The corner position depends on the label's size, so it is measured again after localization
  // and then placed 16 pixels from the right and bottom edges.
  ImageStart->adjustSize();
  ImageStart->move(kPanelWidth - kImageStartMargin - ImageStart->width(),
                   kPanelHeight - kImageStartMargin - ImageStart->height());

  TRegistry Reg;
  if (OpenProductKey(Reg, RegistryProductName, MakerName)) {
    try {
      // A missing value leaves the box checked, so the page shows on a first run.
      if (Reg.ValueExists(QStringLiteral("FormStart")))
        CheckBoxStart->setChecked(Reg.ReadBool(QStringLiteral("FormStart")));
    } catch (const ERegistryException&) {
      // A value of another type leaves the page's own setting.
    }
  }
  // The destructor saves the state of this menu entry, so it has to agree with the box from the
  // beginning.
  if (QAction* A = Action("ItemShowStartForm")) A->setChecked(CheckBoxStart->isChecked());
  UpdateRecentFiles();
  // The page goes first in the parent's box layout with stretch 1, taking the room the hidden
  // workspace gives up. Without a parent or a box layout it is not placed.
  if (auto* Layout = Parent ? qobject_cast<QBoxLayout*>(Parent->layout()) : nullptr) Layout->insertWidget(0, this, 1);
  hide();
}

// Saves the menu entry's state, not the checkbox's, so a change made from the menu is kept too. If
// the entry or the registry key is not available, the stored value stays as it was.
TFrameStart::~TFrameStart() {
  if (SettingsCleared) return;
  QAction* A = Action("ItemShowStartForm");
  if (!A) return;
  TRegistry Reg;
  if (!OpenProductKey(Reg, RegistryProductName, MakerName)) return;
  try {
    Reg.WriteBool(QStringLiteral("FormStart"), A->isChecked());
  } catch (const ERegistryException&) {
    // Writing the option fails silently: the next start shows the page by its old setting.
  }
}

// Searches the window's whole object tree and gives null for an unknown name, so callers test the
// result before using it.
QAction* TFrameStart::Action(const char* Name) const { return FOwner.findChild<QAction*>(QString::fromLatin1(Name)); }

// Centres the panel, but keeps its top-left corner visible on a small page: at a width of 600,
// (600 - 640) / 2 = -20 becomes 0.
void TFrameStart::PlacePanel() {
  PanelClient->move(std::max(0, (width() - PanelClient->width()) / 2),
                    std::max(0, (height() - PanelClient->height()) / 2));
}

void TFrameStart::resizeEvent(QResizeEvent* Event) {
  QWidget::resizeEvent(Event);
  PlacePanel();
}

// Returns false throughout, so the labels still handle their own events. The picture reacts to the
// release of whichever mouse button, a project link just to the left one and while it is enabled.
bool TFrameStart::eventFilter(QObject* Watched, QEvent* Event) {
  auto* L = qobject_cast<QLabel*>(Watched);
  if (!L) return false;
  if (L == ImageStart) {
    if (Event->type() == QEvent::MouseButtonRelease) ImageStartClick();
    return false;
  }
  switch (Event->type()) {
    case QEvent::Enter:
      LabelProject1MouseEnter(L);
      break;
    case QEvent::Leave:
      LabelProject1MouseLeave(L);
      break;
    case QEvent::MouseButtonRelease:
      if (static_cast<QMouseEvent*>(Event)->button() == Qt::LeftButton && L->isEnabled()) LabelProject1Click(L);
      break;
    default:
      break;
  }
  return false;
}

// With the option off the page stays hidden and a new project is started instead, so the caller
// need not test the option.
void TFrameStart::ShowFrame() {
  if (!CheckBoxStart->isChecked()) {
    hide();
    if (QAction* A = Action("ItemNewProject")) A->trigger();
    return;
  }
  // Painting is suspended while the panels are swapped, so the half-changed window is not drawn.
  FOwner.setUpdatesEnabled(false);
  lower();
  show();
  for (const char* Name : {"SplitterLeft", "MainPanel", "PanelRight", "TimeLine"})
    if (auto* W = FOwner.findChild<QWidget*>(QString::fromLatin1(Name))) W->hide();
  if (auto* S = FOwner.findChild<QStatusBar*>(QStringLiteral("StatusBar"))) S->hide();
  FOwner.setUpdatesEnabled(true);
  PlacePanel();
  // The project commands follow whether the workspace shows; a command left enabled here would
  // change a project the user cannot see.
  FOwner.UpdateNavigationButtons();
}

// The reverse of ShowFrame. The panels must be shown before UpdateNavigationButtons runs, because
// it takes a hidden MainPanel to mean that no workspace is available.
void TFrameStart::HideFrame() {
  FOwner.setUpdatesEnabled(false);
  lower();
  hide();
  for (const char* Name : {"MainPanel", "SplitterLeft", "PanelRight", "TimeLine"})
    if (auto* W = FOwner.findChild<QWidget*>(QString::fromLatin1(Name))) W->show();
  if (auto* S = FOwner.findChild<QStatusBar*>(QStringLiteral("StatusBar"))) S->show();
  FOwner.setUpdatesEnabled(true);
  FOwner.UpdateNavigationButtons();
}

// Link 0 belongs to OldProjectItem1. A missing or hidden menu entry gives -1, which callers treat
// as an empty link.
int TFrameStart::RecentIndexOfLink(int K) const {
  const QAction* Item = Action(QStringLiteral("OldProjectItem%1").arg(K + 1).toLatin1().constData());
  if (!Item || !Item->isVisible()) return -1;
  return Item->property("Tag").toInt();
}

// The index from the menu is checked against the current list, so a stale entry yields a disabled
// link with the empty caption and not a read past the end.
void TFrameStart::UpdateRecentFiles() {
  ButtonWizard->setEnabled(true);
  const QStringList& List = RecentProjects();
  for (int k = 0; k < 4; ++k) {
    const int Index = RecentIndexOfLink(k);
    const bool Shown = Index >= 0 && Index < List.size();
    LabelProject[k]->setEnabled(Shown);
    LabelProject[k]->setText(Shown ? List[Index].mid(LastPathSeparator(List[Index]) + 1) : CAPTION_EMPTY);
    // Removes a hover underline left from when the link still named a project.
    if (!Shown) LabelProject1MouseLeave(LabelProject[k]);
  }
}

void TFrameStart::ButtonNewClick() {
  if (QAction* A = Action("ItemNewProject")) A->trigger();
}

void TFrameStart::ButtonTemplateClick() {
  if (QAction* A = Action("ItemMasterSlideShowNull")) A->trigger();
}

void TFrameStart::ButtonOpenClick() {
  if (QAction* A = Action("ItemOpenProject")) A->trigger();
}

// The list position is looked up again at the click. The path is copied because opening a project
// may change the list that List refers to. The project already open is not loaded again.
void TFrameStart::LabelProject1Click(QLabel* Sender) {
  const int K = Sender->property("Tag").toInt();
  if (K < 0 || K > 3) return;
  const int Index = RecentIndexOfLink(K);
  const QStringList& List = RecentProjects();
  if (Index < 0 || Index >= List.size()) return;
  const QString Path = List[Index];
  if (Path != FOwner.CurrentProjectFile()) FOwner.OpenProject(Path);
}

void TFrameStart::LabelProject1MouseEnter(QLabel* Sender) {
  if (!Sender->isEnabled()) return;
  QFont F = Sender->font();
  F.setUnderline(true);
  Sender->setFont(F);
}

void TFrameStart::LabelProject1MouseLeave(QLabel* Sender) {
  QFont F = Sender->font();
  F.setUnderline(false);
  F.setBold(false);
  F.setItalic(false);
  Sender->setFont(F);
}

void TFrameStart::ImageStartClick() { ShellOpen(HomePageAddress); }

// Setting the entry's check does not trigger its command; the registry is written later, by the
// destructor.
void TFrameStart::CheckBoxStartClick() {
  if (QAction* A = Action("ItemShowStartForm")) A->setChecked(CheckBoxStart->isChecked());
}
