#include "export/ProjectFiles.h"

#include <QStringList>

#include "foundation/Xml.h"

namespace {

// An effects string keeps its own XML document with the angle brackets written out.
const QString kLt = QStringLiteral("&#60;");
const QString kGt = QStringLiteral("&#62;");

// Files are named a few levels down (project, slide, object, effects); a document nested far
// deeper comes from no writer of ours, and a walk into it would spend the stack.
constexpr int kMaxDepth = 64;

void Walk(TElementDocXML* P, const TElementDocXML* G, bool InsideEffects, const TFileReferenceVisitor& Visit,
          int Depth = 0) {
  if (Depth >= kMaxDepth) return;
  for (const auto& child : P->Elements()) {
    TElementDocXML* C = child.get();
    if (IsFileReferenceTag(C->Name(), InsideEffects)) {
      QString text = C->Text();
      Visit(C->Name(), text);
      if (text != C->Text()) C->SetText(text);
    } else if (C->Name() == QLatin1String("Eff") && !C->Text().isEmpty() && G &&
               (P->Name() == QLatin1String("Effs") || P->Name() == QLatin1String("Effects"))) {
      QString inner = C->Text();
      inner.replace(kLt, QStringLiteral("<")).replace(kGt, QStringLiteral(">"));
      TSimploXML doc;
      if (doc.LoadFromString(inner) && doc.Root()) {
        bool changed = false;
        Walk(
            doc.Root(), nullptr, true,
            [&](const QString& tag, QString& text) {
              const QString before = text;
              Visit(tag, text);
              changed = changed || text != before;
            },
            Depth + 1);
        if (changed) {
          QString written = doc.AsString();
          written.replace(QStringLiteral("<"), kLt).replace(QStringLiteral(">"), kGt);
          C->SetText(written);
        }
      }
    }
    Walk(C, P, InsideEffects, Visit, Depth + 1);
  }
}

}  // namespace

bool IsFileReferenceTag(const QString& Name, bool InsideEffects) {
  static const QStringList kTags = {QStringLiteral("FileName"),      QStringLiteral("PictureName"),
                                    QStringLiteral("TextureName"),   QStringLiteral("IconName"),
                                    QStringLiteral("MaskFileName"),  QStringLiteral("ThemeName"),
                                    QStringLiteral("ThemeNameMask"), QStringLiteral("MusicFileName")};
  if (InsideEffects && Name == QLatin1String("F")) return true;
  return kTags.contains(Name);
}

void VisitFileReferences(TElementDocXML* Root, const TFileReferenceVisitor& Visit) {
  if (Root) Walk(Root, nullptr, false, Visit);
}
