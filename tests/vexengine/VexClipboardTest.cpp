// The clipboard blocks of the document view: what is read from any sender (size limit,
// trailing NULs) and the system clipboard's adapter under the engine's MIME types.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include "tests/vexengine/FakeVexClipboard.h"
#include "vexengine/VexEngine.h"
#include "vexengine/widgets/VexQtClipboard.h"

using vextest::TFakeVexClipboard;

namespace {

// Exercises clipboard reading at two levels. The first test posts blocks on the in-memory board
// and reads them back through ReadClipboardBlock into one reused buffer, so a refused read can be
// seen to leave the buffer untouched. The second drives the adapter against Qt's application
// clipboard in both directions: what the adapter sets is looked up in the raw MIME data, and raw
// MIME data is read through the adapter. It needs a running QGuiApplication and overwrites
// whatever that clipboard held.
TEST(VexClipboardTest, ABlockAboveTheLimitIsRefusedAndTrailingNulsAreDropped) {
  TFakeVexClipboard board;
  QByteArray data("kept");
  EXPECT_FALSE(vex::ReadClipboardBlock(&board, vex::kPageCollectionFormat, data));
  EXPECT_FALSE(vex::ReadClipboardBlock(nullptr, vex::kPageCollectionFormat, data));
  EXPECT_EQ(data, "kept");

  // The explicit length 7 keeps the three NULs after the four characters; built from the literal
  // alone, the array would end at the first NUL.
  board.Post(vex::kPageCollectionFormat, QByteArray("<a/>\0\0\0", 7));
  EXPECT_FALSE(vex::ReadClipboardBlock(&board, vex::kLayerCollectionFormat, data));
  ASSERT_TRUE(vex::ReadClipboardBlock(&board, vex::kPageCollectionFormat, data));
  EXPECT_EQ(data, "<a/>");
  // A block of nothing but NULs is a successful read with an empty result, not a failure.
  board.Post(vex::kPageCollectionFormat, QByteArray(5, '\0'));
  ASSERT_TRUE(vex::ReadClipboardBlock(&board, vex::kPageCollectionFormat, data));
  EXPECT_TRUE(data.isEmpty());

  // The limit is inclusive: exactly kMaxClipboardBlock bytes pass and one more is refused. Spaces
  // are used because trailing NULs would be trimmed from the result and spoil the size check.
  QByteArray big(vex::kMaxClipboardBlock, ' ');
  board.Post(vex::kPageCollectionFormat, big);
  ASSERT_TRUE(vex::ReadClipboardBlock(&board, vex::kPageCollectionFormat, data));
  EXPECT_EQ(data.size(), vex::kMaxClipboardBlock);
  big.append(' ');
  board.Post(vex::kPageCollectionFormat, big);
  // The last successful read left the large block here, so the marker is put back before the
  // refusal is tested.
  data = "kept";
  EXPECT_FALSE(vex::ReadClipboardBlock(&board, vex::kPageCollectionFormat, data));
  EXPECT_EQ(data, "kept");
}

TEST(VexClipboardTest, TheSystemClipboardCarriesEachFormatUnderItsMimeType) {
  TVexQtClipboard* board = vex::widgets::SystemClipboard();
  EXPECT_EQ(TVexQtClipboard::MimeOf(vex::kPageCollectionFormat), "application/x-vexext-page-collection");
  EXPECT_EQ(TVexQtClipboard::MimeOf(vex::kLayerCollectionFormat), "application/x-vexext-layer-collection");

  QGuiApplication::clipboard()->setText(QStringLiteral("plain"));
  EXPECT_FALSE(board->HasFormat(vex::kLayerCollectionFormat));
  ASSERT_TRUE(board->SetData(vex::kLayerCollectionFormat, QByteArray("<x/>")));
  EXPECT_TRUE(board->HasFormat(vex::kLayerCollectionFormat));
  EXPECT_FALSE(board->HasFormat(vex::kPageCollectionFormat));
  // The set emptied the clipboard first.
  EXPECT_TRUE(QGuiApplication::clipboard()->text().isEmpty());
  const QMimeData* seen = QGuiApplication::clipboard()->mimeData();
  ASSERT_TRUE(seen);
  EXPECT_EQ(seen->data(QStringLiteral("application/x-vexext-layer-collection")), "<x/>");

  // What another program posts under the MIME type is ours to read.
  auto* posted = new QMimeData;
  posted->setData(QStringLiteral("application/x-vexext-page-collection"), QByteArray("<p/>"));
  // The clipboard takes ownership of the posted object, so the test must not delete it.
  QGuiApplication::clipboard()->setMimeData(posted);
  QByteArray data;
  EXPECT_FALSE(board->GetData(vex::kLayerCollectionFormat, data));
  ASSERT_TRUE(board->GetData(vex::kPageCollectionFormat, data));
  EXPECT_EQ(data, "<p/>");
  QGuiApplication::clipboard()->clear();
  EXPECT_FALSE(board->HasFormat(vex::kPageCollectionFormat));
}

}  // namespace
