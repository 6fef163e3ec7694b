// The update check's reply: the bytes the site sends (UTF-16LE lines: the newest version, its
// date, up to five news lines), cut at the size the check reads, decoded and judged against our
// own version as the window does.
#include "app/UpdateForm.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzsupport::Init();
  // The check stops reading one byte past its bound and fails; what it decodes is at most that.
  if (size > size_t(kMaxUpdateReply)) return 0;
  const QString text = DecodeUtf16Bytes(fuzzsupport::Bytes(data, size));
  if (text.size() > kMaxUpdateReply / 2) fuzzsupport::Broken("the decoded reply outgrew its bytes");
  for (const QString& own : {QStringLiteral("1.0"), QStringLiteral("4,25")}) {
    const TUpdateOutcome o = EvaluateUpdateText(text, QString(), own);
    if (o.Tag != utFailed && o.Tag != utLatest && o.Tag != utNewer) fuzzsupport::Broken("no outcome");
    if (o.Tag != utNewer && (!o.Version.isEmpty() || !o.News.isEmpty()))
      fuzzsupport::Broken("news without a newer version");
    if (o.News.size() > 5) fuzzsupport::Broken("more than five news lines");
    if (o.Version.size() > kMaxUpdateLine) fuzzsupport::Broken("a version line past its bound");
    for (const QString& line : o.News)
      if (line.size() > kMaxUpdateLine) fuzzsupport::Broken("a news line past its bound");
  }
  if (EvaluateUpdateText(text, QStringLiteral("timeout"), QStringLiteral("1.0")).Tag != utFailed)
    fuzzsupport::Broken("an error that did not fail");
  return 0;
}
