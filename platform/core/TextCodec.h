#pragma once
// Reading text files written on any machine: a byte-order mark decides (UTF-8, UTF-16LE,
// UTF-16BE); without one, valid UTF-8 is read as UTF-8 and anything else in the ANSI code
// page, a process-wide setting whose default is Windows-1251.

#include <QByteArray>
#include <QString>

enum class TTextEncoding { Utf8Bom, Utf16LE, Utf16BE, Utf8, Ansi };

// Which rule DecodeText applies to these bytes, and how many leading bytes are the mark.
TTextEncoding DetectTextEncoding(const QByteArray& bytes, int* bomLength = nullptr);

// The whole text, the byte-order mark removed.
QString DecodeText(const QByteArray& bytes);

// Bytes of an 8-bit code page to text; code pages the machine cannot convert read as Latin-1.
QString DecodeCodePage(const QByteArray& bytes, int codePage);
QByteArray EncodeCodePage(const QString& text, int codePage);

int AnsiCodePage();  // 1251 unless set
void SetAnsiCodePage(int codePage);

// Text written the way the program writes its files.
QByteArray EncodeUtf16LEWithBom(const QString& text);
QByteArray EncodeUtf8WithBom(const QString& text);
