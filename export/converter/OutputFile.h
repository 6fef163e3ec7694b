#pragma once
// The file being written: made exclusively in the target's folder and renamed over the target
// only when complete. Where the file system allows, it has no name at all until then (an
// unnamed O_TMPFILE), so not even a crash leaves a partial file behind; elsewhere it is a new
// hidden file beside the target, removed on every way out but a crash.

#include <QString>

class TOutputFile {
 public:
  TOutputFile() = default;
  ~TOutputFile();
  TOutputFile(const TOutputFile&) = delete;
  TOutputFile& operator=(const TOutputFile&) = delete;

  // False with a message when the target's folder is missing or cannot be written.
  bool Create(const QString& Target, QString& Error);
  // The name the encoder writes to (and reads back from).
  QString Url() const { return FUrl; }
  // Puts the complete file in the target's place in one step; false leaves the target alone.
  bool Commit(QString& Error);
  // Drops the file; the target is untouched.
  void Discard();

 private:
  QString FTarget;
  QString FUrl;
  QString FNamed;  // the hidden file's name when there is one
  int FFd = -1;
};
