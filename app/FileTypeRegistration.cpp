/*
 * Builds the desktop entry, the MIME package and the icon in memory, compares each with the file
 * on disk and writes those that differ. The database updaters are started only when at least one
 * file differed, so a repeated registration with the same program path costs three reads. The
 * three files find each other through kProjectMimeType: the entry and the package both name the
 * type, and the icon's name is derived from it, so they have to change together.
 */
#include "app/FileTypeRegistration.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPainterPath>

#include "foundation/FileUtils.h"

namespace {
// The characters the Desktop Entry rules reserve inside an Exec argument.
bool IsReserved(QChar C) {
  // '%' is not in this set: it does not call for quotes, and DesktopExecArgument doubles it in a
  // separate step.
  static const QString kReserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
  return kReserved.contains(C);
}

QByteArray PngBytes(const QImage& Image) {
  QByteArray Bytes;
  QBuffer B(&Bytes);
  B.open(QIODevice::WriteOnly);
  Image.save(&B, "PNG");
  return Bytes;
}

// True when the file already holds exactly Bytes.
bool SameContents(const QString& Path, const QByteArray& Bytes) {
  // A missing or unreadable file fails to open and counts as different, so it gets written. The
  // size is compared first, which spares reading a file of another length.
  QFile F(Path);
  return F.open(QIODevice::ReadOnly) && F.size() == Bytes.size() && F.readAll() == Bytes;
}

// The data folders may not exist yet for a new user. mkpath also succeeds when the folder is
// already there, and when it fails no write is tried.
bool WriteWhole(const QString& Path, const QByteArray& Bytes) {
  return QDir().mkpath(QFileInfo(Path).path()) && WriteFileAtomically(Path, Bytes);
}
}  // namespace

QString DesktopExecArgument(const QString& Argument) {
  QString Quoted;
  // An empty argument holds no reserved character but still needs quotes, or it would vanish from
  // the command line.
  bool NeedsQuotes = Argument.isEmpty();
  for (QChar C : Argument) NeedsQuotes = NeedsQuotes || IsReserved(C);
  if (NeedsQuotes) {
    Quoted = QStringLiteral("\"");
    for (QChar C : Argument) {
      if (C == QLatin1Char('"') || C == QLatin1Char('`') || C == QLatin1Char('$') || C == QLatin1Char('\\'))
        Quoted += QLatin1Char('\\');
      Quoted += C;
    }
    Quoted += QLatin1Char('"');
  } else {
    Quoted = Argument;
  }
  // Field codes start with '%'; the key's value then has the general string escapes.
  Quoted.replace(QLatin1Char('%'), QStringLiteral("%%"));
  // The escapes of this pass come on top of those from quoting, so the order matters. For /opt/my
  // $app the quoting gives "/opt/my \$app" and this pass gives "/opt/my \\$app"; a single
  // backslash in the argument ends up as four.
  QString Value;
  for (QChar C : Quoted) {
    if (C == QLatin1Char('\\'))
      Value += QStringLiteral("\\\\");
    else if (C == QLatin1Char('\n'))
      Value += QStringLiteral("\\n");
    else if (C == QLatin1Char('\t'))
      Value += QStringLiteral("\\t");
    else if (C == QLatin1Char('\r'))
      Value += QStringLiteral("\\r");
    else
      Value += C;
  }
  return Value;
}

QByteArray ProjectDesktopEntry(const QString& ProgramPath) {
  // An icon name cannot hold a slash, so the type becomes application-x-varnett-project.
  // ProjectMimePackage and FileTypeFilesIn make the same replacement, and the names must stay
  // equal for the icon to be found.
  const QString Icon = QString::fromLatin1(kProjectMimeType).replace(QLatin1Char('/'), QLatin1Char('-'));
  QString Text;
  Text += QStringLiteral("[Desktop Entry]\n");
  Text += QStringLiteral("Type=Application\n");
  Text += QStringLiteral("Name=Varnett\n");
  // The field code %f is added after the quoting; passed through DesktopExecArgument it would
  // become a literal "%%f".
  Text += QStringLiteral("Exec=") + DesktopExecArgument(ProgramPath) + QStringLiteral(" %f\n");
  Text += QStringLiteral("Icon=") + Icon + QLatin1Char('\n');
  Text += QStringLiteral("MimeType=") + QLatin1String(kProjectMimeType) + QStringLiteral(";\n");
  Text += QStringLiteral("Terminal=false\n");
  // Keeps the entry out of the application menus while it can still open files of the type.
  Text += QStringLiteral("NoDisplay=true\n");
  return Text.toUtf8();
}

QByteArray ProjectMimePackage() {
  const QString Icon = QString::fromLatin1(kProjectMimeType).replace(QLatin1Char('/'), QLatin1Char('-'));
  QString Text;
  Text += QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
  Text += QStringLiteral("<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n");
  Text += QStringLiteral("  <mime-type type=\"") + QLatin1String(kProjectMimeType) + QStringLiteral("\">\n");
  Text += QStringLiteral("    <comment>Varnett Project</comment>\n");
  Text += QStringLiteral("    <icon name=\"") + Icon + QStringLiteral("\"/>\n");
  Text += QStringLiteral("    <glob pattern=\"*.vnp\"/>\n");
  Text += QStringLiteral("  </mime-type>\n");
  Text += QStringLiteral("</mime-info>\n");
  return Text.toUtf8();
}

QImage ProjectFileIcon(int Size) {
  QImage I(Size, Size, QImage::Format_ARGB32);
  I.fill(Qt::transparent);
  QPainter P(&I);
  P.setRenderHint(QPainter::Antialiasing);
  // The coordinates below are laid out on a 48-unit grid. Size 96 gives S = 2, so the page's left
  // edge at 8 falls on pixel 16.
  const qreal S = Size / 48.0;
  // A page with a folded corner.
  QPainterPath Page;
  Page.moveTo(8 * S, 3 * S);
  Page.lineTo(31 * S, 3 * S);
  Page.lineTo(41 * S, 13 * S);
  Page.lineTo(41 * S, 45 * S);
  Page.lineTo(8 * S, 45 * S);
  Page.closeSubpath();
  P.setPen(QPen(QColor(0x50, 0x50, 0x50), 1.5 * S));
  P.setBrush(QColor(0xf4, 0xf4, 0xf4));
  P.drawPath(Page);
  P.setBrush(QColor(0xc8, 0xc8, 0xc8));
  P.drawPolygon(QPolygonF({QPointF(31 * S, 3 * S), QPointF(31 * S, 13 * S), QPointF(41 * S, 13 * S)}));
  // A strip of three frames with sprocket holes.
  const QRectF Strip(11 * S, 19 * S, 27 * S, 18 * S);
  P.setPen(Qt::NoPen);
  P.setBrush(QColor(0x30, 0x30, 0x30));
  P.drawRoundedRect(Strip, 2 * S, 2 * S);
  const QColor Frames[] = {QColor(0xf2, 0x9d, 0x48), QColor(0x3d, 0x6f, 0xb8), QColor(0x5c, 0xb8, 0x5c)};
  // The frames start 1.5, 10 and 18.5 units into the strip and are 7.5 wide, so the last ends at
  // 26 of the strip's 27 units.
  for (int f = 0; f < 3; ++f)
    P.fillRect(QRectF(Strip.left() + (1.5 + f * 8.5) * S, Strip.top() + 4 * S, 7.5 * S, 10 * S), Frames[f]);
  P.setBrush(QColor(0xf4, 0xf4, 0xf4));
  // Six holes at a step of 4.4 run from 2 to 24 units, and the last also ends at 26, in line with
  // the frames.
  for (int h = 0; h < 6; ++h) {
    P.drawRect(QRectF(Strip.left() + (2 + h * 4.4) * S, Strip.top() + 1 * S, 2 * S, 2 * S));
    P.drawRect(QRectF(Strip.left() + (2 + h * 4.4) * S, Strip.bottom() - 3 * S, 2 * S, 2 * S));
  }
  return I;
}

TFileTypeFiles FileTypeFilesIn(const QString& DataHome) {
  const QString Icon = QString::fromLatin1(kProjectMimeType).replace(QLatin1Char('/'), QLatin1Char('-'));
  return {DataHome + QStringLiteral("applications/varnett.desktop"),
          DataHome + QStringLiteral("mime/packages/varnett-project.xml"),
          DataHome + QStringLiteral("icons/hicolor/48x48/mimetypes/") + Icon + QStringLiteral(".png")};
}

bool RegisterProjectFileTypeIn(const QString& DataHome, const QString& ProgramPath, const TToolRunner& Run,
                               const TToolFinder& Find) {
  const TFileTypeFiles Files = FileTypeFilesIn(DataHome);
  const std::pair<QString, QByteArray> Wanted[] = {{Files.DesktopEntry, ProjectDesktopEntry(ProgramPath)},
                                                   {Files.MimePackage, ProjectMimePackage()},
                                                   {Files.Icon, PngBytes(ProjectFileIcon(48))}};
  bool Ok = true;
  bool Changed = false;
  for (const auto& [Path, Bytes] : Wanted) {
    if (SameContents(Path, Bytes)) continue;
    // Set before the write, so the updaters run even when one of the files could not be written.
    Changed = true;
    // WriteWhole stands on the left of && so that an earlier failure does not skip the remaining
    // files.
    Ok = WriteWhole(Path, Bytes) && Ok;
  }
  // Without a runner or a finder the files are still in place, and the result still tells whether
  // they were written.
  if (!Changed || !Run || !Find) return Ok;
  const std::pair<QString, QString> Tools[] = {
      {QStringLiteral("update-mime-database"), DataHome + QStringLiteral("mime")},
      {QStringLiteral("update-desktop-database"), DataHome + QStringLiteral("applications")}};
  for (const auto& [Name, Folder] : Tools) {
    const QString Program = Find(Name);
    // An absent tool is passed over and the runner's answer is not used: the result speaks of the
    // files alone.
    if (!Program.isEmpty()) Run(Program, {Folder});
  }
  return Ok;
}
