#pragma once
// One box around every face of a picture, widened by a margin, and the small file and text
// helpers that go with it. Detection runs on the bitmap in memory: no picture is written to
// disk, so two detections may run at once and no other user can swap the file.

#include <QByteArray>
#include <QString>

#include <cstdint>

#include "editors/faces/FaceDetector.h"
#include "platform/core/Types.h"
#include "platform/gfx/Bitmap32.h"

// The union of Faces (smallest x and y, largest x + width and y + height), all 0 for none.
TFloatRect UnionFaceBox(const std::vector<TFaceRect>& Faces);

// A real box ((Left or Right not 0) and Left != Right, (Top or Bottom not 0) and Top !=
// Bottom) widened by Round(W * Margin / 100) and Round(H * Margin / 100) on each side, held
// inside 0 .. W and 0 .. H. Any other box comes back all 0.
TFloatRect WidenFaceBox(const TFloatRect& Box, int W, int H, int Margin);

// The faces Detector finds in Bitmap as one widened box; all 0 without a face, without a
// detector or when detection fails.
TFloatRect DetectFaceRect(IFaceDetector* Detector, const TBitmap32& Bitmap, int Margin);

// Text in an 8-bit code page; characters it lacks become its default character ("?").
QByteArray WideToAnsiCodePage(const QString& Text, int CodePage);

// True when a file of that name can be created; it is closed and removed at once. A file that
// already exists is never touched (false).
bool IsFileWritable(const QString& FileName);

// The file's size in bytes, -1 when there is no such file.
int64_t FileSize64(const QString& FileName);
