/*
 * Lets the user build and reorder a show's music: the widget holds the track records, the list box
 * draws one row per record through a delegate, and presses and keys in the list end up in the
 * widget's button handlers. Row i of the list stands for Tracks[i], so a handler changes the
 * vector and the rows together, sets FChanged and finishes with CalcTotalDuration, which refreshes
 * labels and buttons and calls OnChange. Playback and the measuring of added files go through one
 * shared player. The trimming window is handed the address of a record in Tracks, so it has to be
 * hidden before records move or disappear.
 */
#include "editors/MusicListWidget.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QVBoxLayout>

#include "audio/BassPlayer.h"
#include "foundation/FileUtils.h"
#include "foundation/Helpers.h"
#include "foundation/Texts.h"
#include "platform/core/AppPaths.h"
#include "platform/ui/UiService.h"
#include "show/SlideShow.h"

namespace {
constexpr int kIH = TMusicListBox::kItemHeight;

QString Hms(int64_t Ms) { return FormatDurationMs(Ms, false, true, true); }

// The list's pictures: a green play triangle, a red stop square and scissors.
QPixmap Picture(int Kind) {
  QPixmap pm(16, 16);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  // Kind 0 is the triangle, 1 the square, and any other value the scissors: two rings with two
  // crossing blades.
  if (Kind == 0) {
    QPainterPath tri;
    tri.moveTo(4, 2);
    tri.lineTo(14, 8);
    tri.lineTo(4, 14);
    tri.closeSubpath();
    p.setBrush(QColor(40, 150, 40));
    p.drawPath(tri);
  } else if (Kind == 1) {
    p.setBrush(QColor(200, 40, 40));
    p.drawRect(QRectF(3, 3, 10, 10));
  } else {
    p.setPen(QPen(QColor(40, 40, 40), 1.5));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(1.5, 9.5, 5, 5));
    p.drawEllipse(QRectF(9.5, 9.5, 5, 5));
    p.drawLine(QPointF(5.5, 10), QPointF(12, 1.5));
    p.drawLine(QPointF(10.5, 10), QPointF(4, 1.5));
  }
  return pm;
}

void DrawText(QPainter& p, const QRect& r, const QString& s, Qt::Alignment a) {
  // The width is clamped at 0 because a narrow list can make the name column's rectangle negative.
  p.drawText(r, int(a | Qt::AlignVCenter | Qt::TextSingleLine),
             p.fontMetrics().elidedText(s, Qt::ElideRight, std::max(0, r.width())));
}

void DrawCentred(QPainter& p, const QRect& r, const QPixmap& pm) {
  p.drawPixmap(r.left() + (r.width() - pm.width()) / 2, r.top() + (r.height() - pm.height()) / 2, pm);
}

// The column header band in Band (one item height high).
void DrawHeader(QPainter& p, const QRect& Band) {
  QLinearGradient g(Band.topLeft(), Band.bottomLeft());
  g.setColorAt(0, QColor(132, 132, 132));
  g.setColorAt(1, MusicHeaderDarkGrey());
  p.fillRect(Band, g);
  // QRect::right() is the last pixel inside the band, so one is added to get the outer edge. With
  // a band from 0 to an edge of 400, the dividers stand at 24 and 300, the name runs from 32 to
  // 299 and the duration starts at 308. The delegate uses the same offsets for its rows, so change
  // both together.
  const int R = Band.right() + 1;
  p.setPen(QColor(68, 68, 68));
  p.drawLine(Band.left(), Band.bottom(), R, Band.bottom());
  p.drawLine(Band.left() + 24, Band.top() + 4, Band.left() + 24, Band.bottom() - 4);
  p.drawLine(R - 100, Band.top() + 4, R - 100, Band.bottom() - 4);
  p.setPen(Qt::white);
  DrawText(p, QRect(QPoint(Band.left() + 32, Band.top()), QPoint(R - 101, Band.bottom())), CAPTION_MUSIC_FILE,
           Qt::AlignLeft);
  DrawText(p, QRect(QPoint(R - 92, Band.top()), QPoint(R - 1, Band.bottom())), CAPTION_DURATION, Qt::AlignLeft);
}

// Draws a row from the owner's record at the same index; of the list item itself only the
// position, state and rectangle are used. The delegate is a child of the owner, because a view
// does not take ownership of its delegate.
class TMusicDelegate : public QStyledItemDelegate {
 public:
  explicit TMusicDelegate(MusicListWidget& Owner) : QStyledItemDelegate(&Owner), FOwner(Owner) {}

  QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex& Index) const override {
    // Row 0 is 48 pixels high, 24 for the header and 24 for the track; the other rows are 24. The
    // width of 0 leaves the row to fill the view.
    return QSize(0, Index.row() == 0 ? 2 * kIH : kIH);
  }

  void paint(QPainter* p, const QStyleOptionViewItem& Option, const QModelIndex& Index) const override {
    p->save();
    QFont f = Option.font;
    f.setPointSize(8);
    p->setFont(f);
    QRect r = Option.rect;
    if (Index.row() == 0) {
      DrawHeader(*p, QRect(r.left(), r.top(), r.width(), kIH));
      // From here r is only the track part of row 0, so the selection colour and the centred
      // pictures stay below the header.
      r.setTop(r.top() + kIH);
    }
    const bool Selected = Option.state & QStyle::State_Selected;
    if (Selected) {
      QLinearGradient g(r.topLeft(), r.bottomLeft());
      g.setColorAt(0, QColor(253, 233, 154));
      g.setColorAt(1, QColor(242, 157, 72));
      p->fillRect(r, g);
    } else {
      p->fillRect(r, Option.palette.base());
    }
    p->setPen(Qt::black);
    const int i = Index.row();
    const int R = r.right() + 1;
    // Rows and records are changed one after the other, so a repaint in between may meet a row
    // that has no record yet; it then gets its background only.
    if (i >= 0 && i < FOwner.Count()) {
      const TSoundParams& t = FOwner.Tracks[size_t(i)];
      TBassPlayer& pl = FOwner.Player();
      // The playing row is recognised by file name, so two rows holding the same file both show
      // the stop square.
      const bool Playing = t.FileName == pl.FileName() && pl.Mode() == bsmPlay;
      DrawCentred(*p, QRect(r.left(), r.top(), 24, r.height()), Playing ? FOwner.ImageStop : FOwner.ImagePlay);
      DrawText(*p, QRect(QPoint(r.left() + 32, r.top()), QPoint(R - 101, r.bottom())), t.FileName, Qt::AlignLeft);
      p->drawText(QRect(R - 100, r.top(), 100, r.height()), Qt::AlignCenter | Qt::TextSingleLine,
                  Hms(t.CutEnd - t.CutBegin));
      // The scissors appear on the selected row only, 26 pixels from the right edge and thus
      // inside the 100-pixel length column, where a press opens the trimming window.
      if (Selected) p->drawPixmap(R - 28 + 2, r.top() + (r.height() - FOwner.ImageCut.height()) / 2, FOwner.ImageCut);
    }
    p->restore();
  }

 private:
  MusicListWidget& FOwner;
};

QToolButton* SpeedButton(QWidget* Parent, const char* Name, const QString& Hint, QStyle::StandardPixmap Icon) {
  auto* b = new QToolButton(Parent);
  b->setObjectName(QString::fromLatin1(Name));
  b->setToolTip(Hint);
  b->setIcon(Parent->style()->standardIcon(Icon));
  b->setAutoRaise(true);
  return b;
}

// Typed characters the fade edits accept.
class TFaderKeyFilter : public QObject {
 public:
  using QObject::QObject;
  // Returning true swallows the key before the edit sees it. Keys without a single printable
  // character, such as arrows or backspace, are passed on, while a printable one has to be a
  // digit, a comma or a point; a space or a letter is dropped.
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() != QEvent::KeyPress) return QObject::eventFilter(o, e);
    auto* k = static_cast<QKeyEvent*>(e);
    const QString t = k->text();
    if (t.size() != 1 || !t[0].isPrint()) return false;  // navigation and backspace pass
    const QChar c = t[0];
    return !((c >= u'0' && c <= u'9') || c == u',' || c == u'.');
  }
};
}  // namespace

QColor MusicHeaderDarkGrey() {
  QColor c(132, 132, 132);
  int h, s, l;
  c.getHsl(&h, &s, &l);
  // A grey has no hue and getHsl reports it as -1, which is replaced by 0; with a saturation of 0
  // the hue has no effect. Lightness 132 less 34 gives 98, so the colour is the grey (98, 98, 98).
  return QColor::fromHsl(h < 0 ? 0 : h, s, std::max(0, l - 34)).toRgb();
}

TMusicListPolicy TMusicListPolicy::Settings(const TFileDialogSpec& MainOpenMusicDialog) {
  // The other fields keep the struct's defaults. ShowDuration and SlideCount stay empty until the
  // owner fills them in; until then the show counts as 0 long and synchronising is not offered.
  TMusicListPolicy p;
  p.OpenDialog = MainOpenMusicDialog;
  return p;
}

TMusicListPolicy TMusicListPolicy::Wizard() {
  TMusicListPolicy p;
  p.OpenDialog.Name = QStringLiteral("OpenMusicDialog");
  p.OpenDialog.Filter = CAPTION_MUS_FILTER + QStringLiteral("|*.mp3;*.wma;*.wav;*.wave");
  p.OpenDialog.DefaultExt = QStringLiteral("mp3");
  p.OpenDialog.MultiSelect = true;
  p.ErrorCodesInFailures = false;
  p.CheckFileExists = false;
  p.DoubleClickTopOffset = 8;
  return p;
}

// ---- the list

TMusicListBox::TMusicListBox(MusicListWidget& Owner) : QListWidget(&Owner), FOwner(Owner) {
  setObjectName(QStringLiteral("ListBoxMusic"));
  // Row 0 is higher than the rest, so the view must ask for each row's size instead of reusing the
  // first one.
  setUniformItemSizes(false);
  // Without tracking, moves would arrive only while a button is held, and the hand cursor could
  // not follow a plain hover.
  setMouseTracking(true);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setItemDelegate(new TMusicDelegate(Owner));
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

QRect TMusicListBox::ItemRect(int Index) const {
  if (Index < 0 || Index >= count()) return {};
  return visualItemRect(item(Index));
}

int TMusicListBox::ItemAt(QPoint P) const {
  const QModelIndex i = indexAt(P);
  return i.isValid() ? i.row() : -1;
}

void TMusicListBox::paintEvent(QPaintEvent* e) {
  QListWidget::paintEvent(e);
  // The header is normally drawn by the delegate as part of row 0 and scrolls with it. With no
  // rows the delegate never runs, so the header is painted here.
  if (count() != 0) return;
  QPainter p(viewport());
  QFont f = font();
  f.setPointSize(8);
  p.setFont(f);
  DrawHeader(p, QRect(0, 0, viewport()->width(), kIH));
}

void TMusicListBox::mousePressEvent(QMouseEvent* e) {
  // The base class goes first because it selects the pressed row, and ButtonCutMusicClick works on
  // the selection, not on the mouse position. With a viewport 400 wide, x below 24 plays or stops
  // and x from 300 on opens trimming.
  QListWidget::mousePressEvent(e);
  const QPoint P = e->position().toPoint();
  const int R = viewport()->width();
  if (P.x() < kPlayColumn) {
    FOwner.PlayPauseMusic(ItemAt(P));
    // Starting one track can stop another, so the pictures of the other rows need repainting too.
    viewport()->update();
  } else if (P.x() >= R - kLengthColumn && ItemAt(P) >= 0) {
    FOwner.ButtonCutMusicClick();
  }
  FOwner.CalcTotalDuration();
}

void TMusicListBox::mouseMoveEvent(QMouseEvent* e) {
  QListWidget::mouseMoveEvent(e);
  const QPoint P = e->position().toPoint();
  const int R = viewport()->width();
  const bool Hand = ItemAt(P) >= 0 && (P.x() <= kPlayColumn || P.x() >= R - kLengthColumn);
  viewport()->setCursor(Hand ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void TMusicListBox::mouseDoubleClickEvent(QMouseEvent* e) {
  QListWidget::mouseDoubleClickEvent(e);
  FOwner.ButtonCutMusicClick(FOwner.Policy().DoubleClickTopOffset);
}

void TMusicListBox::keyPressEvent(QKeyEvent* e) {
  // Only Shift, Ctrl and Alt are looked at, so the keypad flag does not keep the keypad's Delete
  // from matching. Plain Delete removes the selected track, Ctrl+Delete clears the list, and other
  // combinations with Delete go to the base class.
  const auto Mods = e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
  if (e->key() == Qt::Key_Delete && Mods == Qt::NoModifier)
    FOwner.ButtonDeleteMusicClick();
  else if (e->key() == Qt::Key_Delete && Mods == Qt::ControlModifier)
    FOwner.ButtonClearMusicClick();
  else if (e->key() == Qt::Key_Insert)
    FOwner.ButtonAddMusicClick();
  else
    QListWidget::keyPressEvent(e);
}

// ---- the widget

MusicListWidget::MusicListWidget(TBassPlayer& Player, TMusicListPolicy Policy, QWidget* Parent)
    : QWidget(Parent), FPlayer(Player), FPolicy(std::move(Policy)) {
  setObjectName(QStringLiteral("MusicListWidget"));
  ImagePlay = Picture(0);
  ImageStop = Picture(1);
  ImageCut = Picture(2);

  ListBoxMusic = new TMusicListBox(*this);
  SpeedButton4 = SpeedButton(this, "SpeedButton4", QStringLiteral("Добавить музыку"), QStyle::SP_FileDialogNewFolder);
  ButtonDeleteMusic =
      SpeedButton(this, "ButtonDeleteMusic", QStringLiteral("Удалить музыку"), QStyle::SP_DialogDiscardButton);
  ButtonClearMusic = SpeedButton(this, "ButtonClearMusic", QStringLiteral("Очистить музыку"), QStyle::SP_TrashIcon);
  GoTopButton = SpeedButton(this, "GoTopButton", QStringLiteral("Переместить вверх"), QStyle::SP_ArrowUp);
  GoBottomButton = SpeedButton(this, "GoBottomButton", QStringLiteral("Переместить вниз"), QStyle::SP_ArrowDown);
  // The button is a child of the list and belongs to no layout: it floats over the empty list, and
  // PlaceAddButton has to position it.
  ButtonAddMusic = new QPushButton(QStringLiteral("Добавить музыкальный файл..."), ListBoxMusic);
  ButtonAddMusic->setObjectName(QStringLiteral("ButtonAddMusic"));
  MusicSyncButton = new QPushButton(QStringLiteral("Синхронизировать"), this);
  MusicSyncButton->setObjectName(QStringLiteral("MusicSyncButton"));
  MusicSyncButton->setEnabled(false);
  TotalDurationLabel = new QLabel(this);
  TotalDurationLabel->setObjectName(QStringLiteral("TotalDurationLabel"));
  ShowDurationLabel = new QLabel(this);
  ShowDurationLabel->setObjectName(QStringLiteral("ShowDurationLabel"));

  auto* Bar = new QHBoxLayout;
  for (QToolButton* b : {SpeedButton4, ButtonDeleteMusic, ButtonClearMusic, GoTopButton, GoBottomButton})
    Bar->addWidget(b);
  Bar->addStretch(1);
  auto* Labels = new QHBoxLayout;
  auto* LabelColumn = new QVBoxLayout;
  LabelColumn->addWidget(TotalDurationLabel);
  LabelColumn->addWidget(ShowDurationLabel);
  Labels->addLayout(LabelColumn, 1);
  Labels->addWidget(MusicSyncButton);
  auto* Main = new QVBoxLayout(this);
  Main->setContentsMargins(0, 0, 0, 0);
  Main->addLayout(Bar);
  Main->addWidget(ListBoxMusic, 1);
  Main->addLayout(Labels);

  connect(SpeedButton4, &QToolButton::clicked, this, [this] { ButtonAddMusicClick(); });
  connect(ButtonAddMusic, &QPushButton::clicked, this, [this] { ButtonAddMusicClick(); });
  connect(ButtonDeleteMusic, &QToolButton::clicked, this, [this] { ButtonDeleteMusicClick(); });
  connect(ButtonClearMusic, &QToolButton::clicked, this, [this] { ButtonClearMusicClick(); });
  connect(GoTopButton, &QToolButton::clicked, this, [this] { GoTopButtonClick(); });
  connect(GoBottomButton, &QToolButton::clicked, this, [this] { GoBottomButtonClick(); });
  connect(MusicSyncButton, &QPushButton::clicked, this, [this] { MusicSyncButtonClick(); });
  // Moving the selection changes which buttons are allowed, so it triggers the recount as well.
  // The connection is made after the labels and buttons exist, because the recount touches them.
  connect(ListBoxMusic, &QListWidget::currentRowChanged, this, [this] { CalcTotalDuration(); });
  CalcTotalDuration();
}

void MusicListWidget::SetTracks(std::vector<TSoundParams> Value) {
  // The window may still refer to a record of the vector that is about to be replaced.
  HideCutForm();
  Tracks = std::move(Value);
  ListBoxMusic->clear();
  for (const TSoundParams& t : Tracks) ListBoxMusic->addItem(t.FileName);
  // The new contents are the state that TracksChanged compares with. No row is selected
  // afterwards; an owner that wants one calls SetItemIndex.
  FChanged = false;
  CalcTotalDuration();
}

int64_t MusicListWidget::TotalDuration() const {
  int64_t Total = 0;
  // Only the part between the cuts counts: a track cut from 5000 to 65000 ms adds 60000.
  for (const TSoundParams& t : Tracks) Total += t.CutEnd - t.CutBegin;
  return Total;
}

int MusicListWidget::ItemIndex() const {
  // The selection is read rather than the current row, since a list can have a current row with
  // nothing selected; the answer is then -1.
  const auto Sel = ListBoxMusic->selectedItems();
  return Sel.isEmpty() ? -1 : ListBoxMusic->row(Sel.front());
}

void MusicListWidget::SetItemIndex(int Index) {
  // An index outside the rows, such as -1, means no selection, and the current row is dropped with
  // it.
  if (Index < 0 || Index >= ListBoxMusic->count()) {
    ListBoxMusic->clearSelection();
    ListBoxMusic->setCurrentRow(-1);
  } else {
    ListBoxMusic->setCurrentRow(Index, QItemSelectionModel::ClearAndSelect);
  }
}

bool MusicListWidget::FileUsable(const QString& File) const {
  return !FPolicy.CheckFileExists || QFileInfo::exists(File);
}

// Brings labels and buttons into line with Tracks and the selection. It is called after edits,
// trims, selection changes and mouse presses, so OnChange also fires when no track has changed. An
// OnChange handler that moves the selection comes back in here through currentRowChanged.
void MusicListWidget::CalcTotalDuration() {
  const int64_t Total = TotalDuration();
  const int64_t Show = FPolicy.ShowDuration ? FPolicy.ShowDuration() : 0;
  TotalDurationLabel->setText(CAPTION_DURATION_MUSIC + QLatin1Char(' ') + Hms(Total));
  // Once synchronising is confirmed, the show's length is displayed as the music's length, which
  // the slide times are to be fitted to.
  ShowDurationLabel->setText(CAPTION_DURATION_SHOW + QLatin1Char(' ') + Hms(SyncMusic ? Total : Show));
  const int n = Count(), i = ItemIndex();
  MusicSyncButton->setEnabled(Total > 0 && Show > 0);
  ButtonAddMusic->setVisible(n == 0);
  ButtonDeleteMusic->setEnabled(i >= 0);
  GoTopButton->setEnabled(i > 0);
  GoBottomButton->setEnabled(i >= 0 && i < n - 1);
  ButtonClearMusic->setEnabled(n > 0);
  PlaceAddButton();
  if (OnChange) OnChange();
}

void MusicListWidget::PlaceAddButton() {
  const QSize s = ButtonAddMusic->sizeHint().expandedTo(QSize(220, 32));
  // The viewport's geometry is in the coordinates of the list, which is the button's parent, so
  // the result can be used without mapping.
  const QRect v = ListBoxMusic->viewport()->geometry();
  ButtonAddMusic->setGeometry(v.left() + (v.width() - s.width()) / 2, v.top() + (v.height() - s.height()) / 2,
                              s.width(), s.height());
}

void MusicListWidget::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  PlaceAddButton();
}

// Acts as a toggle. A file other than the player's is loaded and played, the same file is stopped
// if it is playing, and otherwise it is closed, reopened and played. Index may be -1, as after a
// press below the last row; then only the volume is set.
void MusicListWidget::PlayPauseMusic(int Index) {
  if (Index >= 0 && Index < Count() && FileUsable(Tracks[size_t(Index)].FileName)) {
    const QString& File = Tracks[size_t(Index)].FileName;
    if (File != FPlayer.FileName()) {
      FPlayer.Close();
      FPlayer.SetFileName(File);
      FPlayer.Open();
      FPlayer.Play();
    } else if (FPlayer.Mode() == bsmPlay) {
      FPlayer.Stop();
    } else {
      FPlayer.Close();
      FPlayer.Open();
      FPlayer.Play();
    }
  }
  FPlayer.SetVolume(100);
}

void MusicListWidget::ButtonAddMusicClick() {
  const QStringList Files =
      UiService().OpenFiles(FPolicy.OpenDialog, DialogStartFolder(SlideShow().FileProject, CSIDL_MYMUSIC));
  // A cancelled dialog gives an empty list and leaves both the tracks and the playback alone.
  if (Files.isEmpty()) return;
  HideCutForm();
  // If all files fail and the list stays empty, the closing CalcTotalDuration shows the button
  // again.
  ButtonAddMusic->hide();
  QStringList Failures;
  for (const QString& File : Files) {
    FPlayer.Close();
    FPlayer.SetFileName(File);
    // Opening a file in the shared player tests whether it can be used and also gives its length,
    // so adding ends whatever was playing. A file that fails is noted and the loop goes on with
    // the next.
    if (FPlayer.Open() == 0) {
      Failures << (FPolicy.ErrorCodesInFailures ? File + QStringLiteral(" (%1)").arg(FPlayer.ErrorCode()) : File);
      continue;
    }
    const int64_t Length = FPlayer.Length();
    FPlayer.Close();
    // The record goes in before its row, because SetItemIndex sets off a recount that relies on
    // Count() covering the new row.
    Tracks.push_back({File, Length, 0, Length});
    ListBoxMusic->addItem(File);
    SetItemIndex(Count() - 1);
    FChanged = true;
  }
  if (!Failures.isEmpty())
    ShowMessageBox(MSG_NOT_ADD_FILES + QStringLiteral("\n\n") + Failures.join(QLatin1Char('\n')),
                   MB_OK | MB_ICONINFORMATION);
  CalcTotalDuration();
}

void MusicListWidget::ButtonDeleteMusicClick() {
  // Playback ends before the selection is checked, so it stops even when there is nothing to
  // delete.
  FPlayer.Close();
  const int i = ItemIndex();
  if (i < 0) return;
  HideCutForm();
  Tracks.erase(Tracks.begin() + i);
  // takeItem hands the item over to the caller, hence the delete. With four rows, deleting row 1
  // selects the new row 1, and deleting row 3 selects min(3, 2), which is row 2.
  delete ListBoxMusic->takeItem(i);
  FChanged = true;
  // The row now at i, or the last one past the end; none after the first one went.
  SetItemIndex(i == 0 ? -1 : std::min(i, Count() - 1));
  CalcTotalDuration();
}

void MusicListWidget::ButtonClearMusicClick() {
  // Playback stops before the question is asked and stays stopped if the answer is no.
  FPlayer.Close();
  if (Count() == 0) return;
  if (ShowMessageBox(MSG_CLEAR_MUSIC, MB_YESNO | MB_ICONQUESTION) != IDYES) return;
  HideCutForm();
  Tracks.clear();
  ListBoxMusic->clear();
  FChanged = true;
  CalcTotalDuration();
}

void MusicListWidget::SwapTracks(int A, int B) {
  // A and B must be neighbours, as both callers ensure. The records are swapped but the row is
  // taken out and put back at B, and the two agree only one step apart: moving row 2 of a, b, c up
  // gives a, c, b in both.
  if (A < 0 || B < 0 || A >= Count() || B >= Count() || A == B) return;
  HideCutForm();
  QWidget* Frozen = window();
  // Updates of the whole window are held back so that the state with one row missing is not
  // painted. No path may return before they are enabled again.
  Frozen->setUpdatesEnabled(false);
  std::swap(Tracks[size_t(A)], Tracks[size_t(B)]);
  QListWidgetItem* Item = ListBoxMusic->takeItem(A);
  ListBoxMusic->insertItem(B, Item);
  // Taking the row out moved the selection elsewhere; this puts it back on the moved track, so
  // repeated clicks carry the same track further.
  SetItemIndex(B);
  FChanged = true;
  Frozen->setUpdatesEnabled(true);
  ListBoxMusic->viewport()->update();
  CalcTotalDuration();
}

void MusicListWidget::GoTopButtonClick() {
  const int i = ItemIndex();
  if (i > 0) SwapTracks(i, i - 1);
}

void MusicListWidget::GoBottomButtonClick() {
  const int i = ItemIndex();
  if (Count() >= 2 && i >= 0 && i < Count() - 1) SwapTracks(i, i + 1);
}

void MusicListWidget::ButtonCutMusicClick(int TopOffset) {
  const int i = ItemIndex();
  if (!FCutMusic || i < 0 || i >= Count() || !FileUsable(Tracks[size_t(i)].FileName)) return;
  // A trim may change the record: saving must rebuild the show's music.
  FChanged = true;
  FCutMusic->LoadParams(&Tracks[size_t(i)]);
  const QRect r = ListBoxMusic->ItemRect(i);
  // The added ones turn the inclusive right and bottom into the outer corner. The window's right
  // edge is aligned to it and its top lies TopOffset above: for a corner at (900, 500), a width of
  // 300 and an offset of 12 it goes to (600, 488).
  const QPoint BottomRight = ListBoxMusic->viewport()->mapToGlobal(QPoint(r.right() + 1, r.bottom() + 1));
  FCutMusic->move(BottomRight.x() - FCutMusic->width(), BottomRight.y() - TopOffset);
  FCutMusic->show();
}

void MusicListWidget::MusicSyncButtonClick() {
  // Needs at least one track and a show with slides; an owner that gave no SlideCount gets no
  // question.
  if (Count() == 0 || !FPolicy.SlideCount || FPolicy.SlideCount() <= 0) return;
  if (ShowMessageBox(MSG_MUSIC_SYNC_TEXT_1 + QStringLiteral("\n\n") + MSG_MUSIC_SYNC_TEXT_2,
                     MB_YESNO | MB_ICONQUESTION) != IDYES)
    return;
  // Only the wish is recorded here; no slide time is changed in this class.
  SyncMusic = true;
  CalcTotalDuration();
}

void MusicListWidget::FormActivate() {
  if (OpenCutOnActivate == 1 && ItemIndex() >= 0) ButtonCutMusicClick();
  // The request is used up by the first activation, even when no row was selected and nothing
  // opened.
  OpenCutOnActivate = 0;
}

// Trimming may have moved the cuts of a record, which changes the total.
void MusicListWidget::CutMusicClosed() { CalcTotalDuration(); }

void MusicListWidget::RepaintMusicList() { ListBoxMusic->viewport()->update(); }

void MusicListWidget::HideCutForm() {
  if (FCutMusic && FCutMusic->isVisible()) FCutMusic->hide();
}

void InstallFaderFilter(QLineEdit* Edit, QCheckBox* Box) {
  // The filter is a child of the edit and is destroyed with it.
  Edit->installEventFilter(new TFaderKeyFilter(Edit));
  // textChanged also fires when code sets a different text, so an owner that loads stored values
  // must set the box after the texts, or it ends up checked.
  QObject::connect(Edit, &QLineEdit::textChanged, Box, [Box] { Box->setChecked(true); });
}
