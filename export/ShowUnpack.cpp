/*
 * Turns the archive at the end of a stream into files in a folder and redirects the project to
 * them. UnpackShow has to run first: it fills TUnpackedShow, whose Names and Paths run in
 * parallel, one pair for each member written. MapProjectFiles then looks up every file reference
 * of the project in those pairs and saves the project over its unpacked copy.
 */
#include "export/ShowUnpack.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include "export/ProjectFiles.h"
#include "foundation/FileArchive.h"
#include "foundation/Xml.h"

namespace {

// The copies by stored name, exact and ignoring the case of A to Z (the first of a name
// wins): a project may name every one of many thousand members.
class TCopyIndex {
 public:
  // Stops at the shorter list, so a stored index is valid in both.
  explicit TCopyIndex(const TUnpackedShow& Show) : FShow(Show) {
    for (qsizetype i = 0; i < Show.Names.size() && i < Show.Paths.size(); ++i) {
      if (!FExact.contains(Show.Names[i])) FExact.insert(Show.Names[i], i);
      if (!FFolded.contains(FoldAscii(Show.Names[i]))) FFolded.insert(FoldAscii(Show.Names[i]), i);
    }
  }
  QString PathOf(const QString& Name) const {
    // The exact name goes first, so that "a.jpg" and "A.jpg" stored side by side each find their
    // own copy.
    if (const auto i = FExact.constFind(Name); i != FExact.cend()) return FShow.Paths[*i];
    if (const auto i = FFolded.constFind(FoldAscii(Name)); i != FFolded.cend()) return FShow.Paths[*i];
    return {};
  }

 private:
  // Held by reference: the show must outlive the index, and its lists must not change meanwhile.
  const TUnpackedShow& FShow;
  QHash<QString, qsizetype> FExact, FFolded;
};

}  // namespace

// Builds a whole index for one lookup; for many names keep one TCopyIndex, as MapProjectFiles
// does.
QString TUnpackedShow::PathOf(const QString& Name) const { return TCopyIndex(*this).PathOf(Name); }

QString MemberExtractPath(const QString& Name) {
  if (Name.contains(QChar(0))) return {};
  QString name = Name;
  name.replace(QLatin1Char('\\'), QLatin1Char('/'));
  // "C:\Media\a.jpg" is "C:/Media/a.jpg" by now and becomes "C//Media/a.jpg"; the loop drops the
  // empty part, which leaves "C/Media/a.jpg".
  if (name.size() >= 2 && name[1] == QLatin1Char(':') && name[0].isLetter() && name[0].unicode() < 128)
    name = QString(name[0]) + QLatin1Char('/') + name.mid(2);
  QStringList parts;
  for (const QString& part : name.split(QLatin1Char('/'))) {
    // The leading slash of "/home/a.jpg" gives an empty first part; dropping it makes the path
    // relative.
    if (part.isEmpty() || part == QLatin1String(".")) continue;
    // Refused rather than resolved, so "a/../b" fails too, although it would stay inside the
    // folder.
    if (part == QLatin1String("..")) return {};
    parts.append(part);
  }
  return parts.join(QLatin1Char('/'));
}

bool UnpackShow(QIODevice* Stream, const QString& Folder, TUnpackedShow& Show, QString& Error) {
  // Cleared first, so nothing of an earlier show is left after a failure.
  Show = TUnpackedShow{};
  TFileArchive archive;
  if (!Stream || !archive.LoadFromStream(Stream)) {
    Error = QStringLiteral("No show is attached to this program, or it is damaged.");
    return false;
  }
  // Members 1 and 2 are known by position alone; this check is what makes Paths[0] and Paths[1]
  // valid below.
  if (archive.Files().size() < 2) {
    Error = QStringLiteral("The attached show has no project or no slide loader.");
    return false;
  }
  const QString base = QDir(Folder).absolutePath() + QLatin1Char('/');
  // A failure part way leaves the members already written in the folder. Two names that give the
  // same path also fail, at the second one, because of NewOnly.
  for (qsizetype i = 0; i < archive.Files().size(); ++i) {
    const QString& name = archive.Files()[i];
    const QString relative = MemberExtractPath(name);
    if (relative.isEmpty()) {
      Error = QStringLiteral("The attached show names a file outside its folder: ") + name;
      return false;
    }
    const QString target = base + relative;
    QFile out(target);
    // Our own fresh folder: mkpath only makes folders we own, and NewOnly never follows or
    // replaces an entry that is already there.
    if (!QDir().mkpath(QFileInfo(target).absolutePath()) || !out.open(QIODevice::WriteOnly | QIODevice::NewOnly) ||
        !archive.GetMemberToStream(int(i), &out) || !out.flush()) {
      Error = QStringLiteral("Cannot unpack ") + name + QStringLiteral(": ") + out.errorString();
      return false;
    }
    out.close();
    // Both lists grow together, and only after a complete write, so equal indexes belong to the
    // same member.
    Show.Names.append(name);
    Show.Paths.append(target);
  }
  Show.ProjectFile = Show.Paths[0];
  Show.SlideLoader = Show.Paths[1];
  QFile::setPermissions(Show.SlideLoader, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  // Without a language file the third member is a media file, so its folder decides:
  // "/opt/app/Lang/x.ini" gives the folder "opt/app/Lang", whose last part matches.
  if (Show.Names.size() > 2) {
    const QString folder = QFileInfo(MemberExtractPath(Show.Names[2])).path();
    if (QFileInfo(folder).fileName().compare(QLatin1String("Lang"), Qt::CaseInsensitive) == 0)
      Show.LanguageFile = Show.Paths[2];
  }
  return true;
}

bool MapProjectFiles(const TUnpackedShow& Show) {
  TSimploXML doc;
  if (!doc.LoadFromFile(Show.ProjectFile) || !doc.Root()) return false;
  const TCopyIndex copies(Show);
  VisitFileReferences(doc.Root(), [&](const QString&, QString& text) {
    if (text.isEmpty()) return;
    // The text still holds the name from the building machine, which is also the stored member
    // name.
    const QString copy = copies.PathOf(text);
    if (!copy.isEmpty()) text = copy;
  });
  return doc.SaveAsFile(Show.ProjectFile);
}
