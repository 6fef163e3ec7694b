#include "foundation/Xml.h"

#include "platform/core/TextCodec.h"
#include "tests/support/TestEnv.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

namespace {

const QString kDecl = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-16\"?>");

// A compact picture of a tree: name[text]{children}.
QString Dump(const TElementDocXML* e) {
  if (!e) return QStringLiteral("(none)");
  QString s = e->Name() + u'[' + e->Text() + u']';
  if (e->Count()) {
    s += u'{';
    for (int i = 0; i < e->Count(); ++i) {
      if (i) s += u',';
      s += Dump(e->Element(i));
    }
    s += u'}';
  }
  return s;
}

QString Parse(const QString& text) {
  TSimploXML xml;
  EXPECT_TRUE(xml.LoadFromString(text));
  return Dump(xml.Root());
}

QByteArray Utf16LE(const QString& s) { return EncodeUtf16LEWithBom(s).mid(2); }

TEST(XmlTest, NoRootWritesEmptyText) {
  TSimploXML xml;
  EXPECT_EQ(xml.Root(), nullptr);
  EXPECT_EQ(xml.AsString(), QString());
  xml.CreateRoot(QStringLiteral("R"));
  xml.Clear();
  EXPECT_EQ(xml.Root(), nullptr);
  EXPECT_EQ(xml.AsString(), QString());
}

TEST(XmlTest, WritesCompactMarkupTextBeforeChildren) {
  TSimploXML xml;
  TElementDocXML* root = xml.CreateRoot(QStringLiteral("Root"));
  root->SetText(QStringLiteral("top"));
  root->AddElement(QStringLiteral("A"))->SetText(QStringLiteral("x<y>z & \"q\" 'a'\t\r\nend"));
  root->AddElement(QStringLiteral("Empty"));
  TElementDocXML* b = root->AddElement(QStringLiteral("B"));
  b->SetText(QStringLiteral("t"));
  b->AddElement(QStringLiteral("C"))->SetText(QStringLiteral("c"));
  EXPECT_EQ(xml.AsString(), kDecl + QStringLiteral("<Root>top<A>x&lt;y&gt;z & \"q\" 'a'\t\r\nend</A><Empty></Empty>"
                                                   "<B>t<C>c</C></B></Root>"));
  EXPECT_EQ(kDecl.size(), 39);
}

TEST(XmlTest, RoundTripKeepsEveryCharacter) {
  TSimploXML xml;
  TElementDocXML* root = xml.CreateRoot(QStringLiteral("Varnett"));
  root->AddElement(QStringLiteral("Name<1>"))->SetText(QStringLiteral("Привет <b> &amp; &#60;x&#62; \U0001F600 \"'"));
  root->AddElement(QStringLiteral("2Passes"))->SetText(QStringLiteral("-1"));
  TElementDocXML* deep = root->AddElement(QStringLiteral("Deep"));
  deep->AddElement(QStringLiteral("Inner"))->SetText(QStringLiteral("  spaced  "));
  deep->AddElement(QStringLiteral("Empty"));
  const QString text = xml.AsString();

  TSimploXML back;
  ASSERT_TRUE(back.LoadFromString(text));
  EXPECT_EQ(back.AsString(), text);
  EXPECT_EQ(Dump(back.Root()), Dump(xml.Root()));
  EXPECT_EQ(back.Root()->Element(0)->Name(), QStringLiteral("Name<1>"));
  EXPECT_EQ(back.Root()->Element(2)->Element(1)->Count(), 0);
  EXPECT_EQ(back.Root()->Element(2)->Element(1)->Text(), QString());
}

// Only the angle brackets are entities of this dialect.
TEST(XmlTest, EntitiesOfTheDialect) {
  struct Case {
    const char16_t* text;      // the element's text in memory
    const char16_t* written;   // how it stands in the document
    const char16_t* readBack;  // what reading the document gives
  } cases[] = {
      {u"a<b", u"a&lt;b", u"a<b"},
      {u"a>b", u"a&gt;b", u"a>b"},
      {u"&lt;", u"&lt;", u"<"},        // already an entity: written unchanged, read as "<"
      {u"&amp;", u"&amp;", u"&amp;"},  // never decoded
      {u"R&D", u"R&D", u"R&D"},        // bare ampersand
      {u"&#60;Settings&#62;", u"&#60;Settings&#62;", u"&#60;Settings&#62;"},
      {u"&gt&lt;;", u"&gt&lt;;", u"&gt<;"},
  };
  for (const Case& c : cases) {
    TSimploXML xml;
    xml.CreateRoot(QStringLiteral("R"))->SetText(QString::fromUtf16(c.text));
    const QString written = xml.AsString();
    EXPECT_EQ(written, kDecl + QStringLiteral("<R>") + QString::fromUtf16(c.written) + QStringLiteral("</R>"))
        << written.toStdString();
    TSimploXML back;
    ASSERT_TRUE(back.LoadFromString(written));
    EXPECT_EQ(back.Root()->Text(), QString::fromUtf16(c.readBack));
  }
}

TEST(XmlTest, ReadsStoredProjectDialect) {
  const QString doc = QStringLiteral(
      "<?xml version=\"1.0\" encoding=\"UTF-16\"?><Slide><2Passes>-1</2Passes><Name>Tom & Jerry</Name>"
      "<Eff>&#60;?xml version=\"1.0\"?&#62;&#60;Settings&#62;&#60;/Settings&#62;</Eff></Slide>");
  EXPECT_EQ(Parse(doc), QStringLiteral("Slide[]{2Passes[-1],Name[Tom & Jerry],"
                                       "Eff[&#60;?xml version=\"1.0\"?&#62;&#60;Settings&#62;&#60;/Settings&#62;]}"));
}

TEST(XmlTest, TreeBuilderCases) {
  struct Case {
    const char16_t* input;
    const char16_t* tree;
  } cases[] = {
      // Indented input: whitespace-only texts are dropped, other texts keep their whitespace.
      {u"<R>\r\n  <A>  x  </A>\r\n\t<B>\r\n</B>\r\n</R>\r\n", u"R[]{A[  x  ],B[]}"},
      // CDATA joins the surrounding text; "&lt;" inside it is still decoded.
      {u"<R>a<![CDATA[<b> & &lt;]]>c</R>", u"R[a<b> & <c]"},
      {u"<R><![cdata[x]]></R>", u"R[x]"},
      {u"<R>a&l<![CDATA[t;]]>b</R>", u"R[a<b]"},
      // A declaration anywhere is skipped.
      {u"<R><?xml version=\"1.0\"?><A>1</A></R>", u"R[]{A[1]}"},
      // A comment before the root becomes the root.
      {u"<!-- c --><R></R>", u"!-- c --[]{R[]}"},
      // Only the first top-level element is read.
      {u"<A>1</A><B>2</B>", u"A[1]"},
      // The last piece of text between children wins.
      {u"<R>one<A></A>two</R>", u"R[two]{A[]}"},
      // A closing tag that does not match opens a child.
      {u"<A><B></C></B></A>", u"A[]{B[]{/C[]{/B[]{/A[]}}}}"},
      // An empty-element tag opens an element whose name ends with "/".
      {u"<R><E/></R>", u"R[]{E/[]{/R[]}}"},
      // Attributes are not parsed: the whole inside of the tag is the name.
      {u"<R a=\"1\">t</R a=\"1\">", u"R a=\"1\"[t]"},
      // Text after the last tag and an unclosed tag give no token.
      {u"<R>x</R>tail<open", u"R[x]"},
      {u"<R>x<open", u"R[x]"},
      // Text before the root is ignored.
      {u"hello<R>1</R>", u"R[1]"},
      // An unterminated CDATA section does not fail the load.
      {u"<R>a<![CDATA[xyz</R>", u"R[]"},
      // A text beginning "?xml" is dropped like a declaration; elsewhere it is plain text.
      {u"<R><A>?xml here</A><B> ?xml</B></R>", u"R[]{A[],B[ ?xml]}"},
      // A closing tag "/" ends the hidden document element: nothing is read.
      {u"</><R>1</R>", u"(none)"},
      // A closing tag matches the name as the tag reads once cut at ">" and decoded.
      {u"<a&gt;b>x</a&gt;b>", u"a>b[x]"},
      {u"<a&lt;b>x</a<b><c>y</c>", u"a<b[x]"},
      {u"<a&lt;b>x</a&lt;b>", u"a<b[x]"},
      {u"<R&amp;>x</R&amp;>", u"R&amp;[x]"},
      {u"<R&lt;>x</R&lt;>", u"R<[x]"},
      {u"<R>x</R >", u"R[x]{/R []}"},
      {u"<R>x</Rx></R>", u"R[x]{/Rx[]{/R[]}}"},
      {u"<R>x</r>", u"R[x]{/r[]}"},
      {u"<R><A>1</A></R", u"R[]{A[1]}"},
      {u"<R><A>1</A><", u"R[]{A[1]}"},
      {u"<R><A>1</A></", u"R[]{A[1]}"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Parse(QString::fromUtf16(c.input)), QString::fromUtf16(c.tree))
        << QString::fromUtf16(c.input).toStdString();
}

TEST(XmlTest, InputWithoutTagIsEmptyDocumentEmptyInputFails) {
  TSimploXML xml;
  int errors = 0;
  TSimploXML* sender = nullptr;
  xml.OnXMLError = [&](TSimploXML* s) {
    ++errors;
    sender = s;
  };
  xml.CreateRoot(QStringLiteral("Old"));
  EXPECT_TRUE(xml.LoadFromString(QStringLiteral("just text, no tag")));
  EXPECT_EQ(xml.Root(), nullptr);
  EXPECT_EQ(errors, 0);

  xml.CreateRoot(QStringLiteral("Old"));
  EXPECT_FALSE(xml.LoadFromString(QString()));
  EXPECT_EQ(xml.Root(), nullptr);  // cleared
  EXPECT_EQ(errors, 1);
  EXPECT_EQ(sender, &xml);
}

TEST(XmlTest, TokenizerOutput) {
  TTagList tags;
  ASSERT_TRUE(TokenizeXML(u"<?xml version='1.0'?>\r\n<A> x &lt;</A>  <B/>", tags));
  ASSERT_EQ(tags.size(), 4u);
  EXPECT_TRUE(tags[0].IsTag);
  EXPECT_EQ(tags[0].Text, QStringLiteral("A"));
  EXPECT_FALSE(tags[1].IsTag);
  EXPECT_EQ(tags[1].Text, QStringLiteral(" x <"));
  EXPECT_TRUE(tags[2].IsTag);
  EXPECT_EQ(tags[2].Text, QStringLiteral("/A"));
  EXPECT_EQ(tags[3].Text, QStringLiteral("B/"));
  // Declarations are recognised with their letter case only.
  ASSERT_TRUE(TokenizeXML(u"<?XML x?>", tags));
  ASSERT_EQ(tags.size(), 1u);
  EXPECT_EQ(tags[0].Text, QStringLiteral("?XML x?"));
}

// Runs of every length up to a few blocks of the scanner, so that the stop, a blank run and an
// entity land in each position of a block and across blocks.
TEST(XmlTest, TokenizerRunsOfEveryLength) {
  struct TFill {
    char16_t c;
    bool ink;
  };
  // Blanks are every character up to a space; characters with the top bit set are ink.
  const TFill fills[] = {{u' ', false}, {u'\t', false},    {u'\x01', false},
                         {u'x', true},  {u'\u8000', true}, {u'\uFFFF', true}};
  TTagList tags;
  for (int len = 0; len <= 24; ++len) {
    for (const TFill& f : fills) {
      const QString run(len, QChar(f.c));
      ASSERT_TRUE(TokenizeXML(QStringLiteral("<A>") + run + QStringLiteral("<B&lt;>"), tags));
      const bool text = f.ink && len > 0;
      ASSERT_EQ(tags.size(), text ? 3u : 2u) << len << " " << int(f.c);
      EXPECT_EQ(tags[0].Text, QStringLiteral("A"));
      if (text) {
        EXPECT_EQ(tags[1].Text, run);
      }
      EXPECT_EQ(tags.back().Text, QStringLiteral("B<")) << len;
    }
    for (int at = 0; at <= len; ++at) {
      QString run(len, u'y');
      run.insert(at, QStringLiteral("&gt;"));
      ASSERT_TRUE(TokenizeXML(QStringLiteral("<") + run + QStringLiteral(">") + run + QStringLiteral("<Z>"), tags));
      QString want(len, u'y');
      want.insert(at, u'>');
      ASSERT_EQ(tags.size(), 3u) << len << " " << at;
      EXPECT_EQ(tags[0].Text, want);
      EXPECT_EQ(tags[1].Text, want);
      EXPECT_EQ(tags[2].Text, QStringLiteral("Z"));
    }
  }
}

// The tree keeps every character of names and texts of every length, with an entity at every
// place, and closes each element by its name alone.
TEST(XmlTest, TreeNamesAndTextsOfEveryLength) {
  for (int len = 1; len <= 40; ++len) {
    QString run;
    for (int k = 0; k < len; ++k) run += QChar(u'a' + (k * 7 + len) % 26);
    QString other = run;
    other[len - 1] = u'Z';  // differs from run in the last character only
    for (int at = 0; at <= len; ++at) {
      QString encoded = run, decoded = run;
      encoded.insert(at, QStringLiteral("&gt;"));
      decoded.insert(at, u'>');
      const QString doc = QStringLiteral("<R><") + run + u'>' + run + QStringLiteral("</") + run +
                          QStringLiteral("><") + other + u'>' + encoded + QStringLiteral("</") + run +
                          QStringLiteral("></") + other + QStringLiteral("></R>");
      ASSERT_EQ(Parse(doc), QStringLiteral("R[]{") + run + u'[' + run + QStringLiteral("],") + other + u'[' + decoded +
                                QStringLiteral("]{/") + run + QStringLiteral("[]{/") + other +
                                QStringLiteral("[]{/R[]}}}}"))
          << len << " " << at;
    }
  }
}

TEST(XmlTest, ElementsByNameAndDelete) {
  TSimploXML xml;
  TElementDocXML* r = xml.CreateRoot(QStringLiteral("R"));
  r->AddElement(QStringLiteral("Slide"))->SetText(QStringLiteral("1"));
  r->AddElement(QStringLiteral("slide"))->SetText(QStringLiteral("2"));
  r->AddElement(QStringLiteral("Slide"))->SetText(QStringLiteral("3"));
  const TBlockDocXML slides = r->ElementsByName(QStringLiteral("Slide"));
  ASSERT_EQ(slides.size(), 2u);
  EXPECT_EQ(slides[0]->Text(), QStringLiteral("1"));
  EXPECT_EQ(slides[1]->Text(), QStringLiteral("3"));
  EXPECT_EQ(r->ElementsByName(QStringLiteral("slide")).size(), 1u);
  EXPECT_TRUE(r->ElementsByName(QStringLiteral("SLIDE")).empty());

  EXPECT_FALSE(r->Delete(-1));
  EXPECT_FALSE(r->Delete(3));
  EXPECT_EQ(r->Count(), 3);
  EXPECT_EQ(r->Element(3), nullptr);
  EXPECT_TRUE(r->Delete(0));
  ASSERT_EQ(r->Count(), 2);
  EXPECT_EQ(r->Element(0)->Text(), QStringLiteral("2"));
  EXPECT_EQ(r->Element(1)->Text(), QStringLiteral("3"));

  r->SetText(QStringLiteral("keep"));
  r->Clear();
  EXPECT_EQ(r->Count(), 0);
  EXPECT_EQ(r->Name(), QStringLiteral("R"));
  EXPECT_EQ(r->Text(), QStringLiteral("keep"));
}

TEST(XmlTest, SaveAsFileWritesUtf16LEWithBomAndCrLf) {
  TSimploXML xml;
  TElementDocXML* r = xml.CreateRoot(QStringLiteral("R"));
  r->AddElement(QStringLiteral("T"))->SetText(QStringLiteral("a\nb\rc\r\nd"));
  const QString path = testenv::TestDir() + QStringLiteral("/doc.xml");
  ASSERT_TRUE(xml.SaveAsFile(path));
  const QByteArray bytes = testenv::ReadFile(path);
  const QByteArray expected =
      QByteArray("\xFF\xFE", 2) + Utf16LE(kDecl + QStringLiteral("<R><T>a\r\nb\r\nc\r\nd</T></R>\r\n"));
  EXPECT_EQ(bytes, expected);
  EXPECT_EQ(bytes.left(4), QByteArray("\xFF\xFE<\0", 4));
  EXPECT_EQ(bytes.right(4), QByteArray("\r\0\n\0", 4));

  // Reading it back gives the same tree, line breaks as CR LF.
  TSimploXML back;
  ASSERT_TRUE(back.LoadFromFile(path));
  EXPECT_EQ(back.Root()->Element(0)->Text(), QStringLiteral("a\r\nb\r\nc\r\nd"));
}

TEST(XmlTest, SaveAsFileOfEmptyDocumentIsTheMarkAlone) {
  TSimploXML xml;
  const QString path = testenv::TestDir() + QStringLiteral("/empty.xml");
  ASSERT_TRUE(xml.SaveAsFile(path));
  EXPECT_EQ(testenv::ReadFile(path), QByteArray("\xFF\xFE", 2));
  // Which reads back as empty text: a failed load.
  EXPECT_FALSE(xml.LoadFromFile(path));
}

TEST(XmlTest, SaveAsFileFailsForUnwritableFolder) {
  TSimploXML xml;
  xml.CreateRoot(QStringLiteral("R"));
  EXPECT_FALSE(xml.SaveAsFile(testenv::TestDir() + QStringLiteral("/missing/folder/doc.xml")));
  EXPECT_NE(xml.Root(), nullptr);
}

TEST(XmlTest, SaveAsFileKeepsOldFileWhenItCannotReplaceIt) {
  // A target that is a folder cannot be replaced: the call fails and nothing is destroyed.
  const QString path = testenv::TestDir() + QStringLiteral("/target");
  ASSERT_TRUE(QDir().mkpath(path + QStringLiteral("/inside")));
  TSimploXML xml;
  xml.CreateRoot(QStringLiteral("R"));
  EXPECT_FALSE(xml.SaveAsFile(path));
  EXPECT_TRUE(QDir(path + QStringLiteral("/inside")).exists());
}

TEST(XmlTest, LoadFromFileAcceptsEveryByteOrderMark) {
  const QString doc = QStringLiteral("<R><T>Привет</T></R>");
  QByteArray be("\xFE\xFF", 2);
  for (QChar c : doc) {
    be.append(char(c.unicode() >> 8));
    be.append(char(c.unicode() & 0xFF));
  }
  struct Case {
    const char* label;
    QByteArray bytes;
  } cases[] = {
      {"utf16le", EncodeUtf16LEWithBom(doc)},  {"utf16be", be},
      {"utf8bom", EncodeUtf8WithBom(doc)},     {"utf8", doc.toUtf8()},
      {"ansi1251", EncodeCodePage(doc, 1251)},
  };
  for (const Case& c : cases) {
    const QString path = testenv::WriteFile(QString::fromLatin1(c.label) + QStringLiteral(".xml"), c.bytes);
    TSimploXML xml;
    ASSERT_TRUE(xml.LoadFromFile(path)) << c.label;
    ASSERT_NE(xml.Root(), nullptr) << c.label;
    EXPECT_EQ(xml.Root()->Element(0)->Text(), QStringLiteral("Привет")) << c.label;
  }
}

// A UTF-16LE file gives the text the decoder gives: a second mark after the first dropped, an
// odd last byte a replacement character, a lone surrogate kept as it is.
TEST(XmlTest, LoadFromFileUtf16LEAsTheDecoderReadsIt) {
  const auto utf16 = [](const QString& s) {
    QByteArray b;
    for (QChar c : s) b.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
    return b;
  };
  struct Case {
    const char* label;
    QByteArray bytes;
    QString text;
  };
  const QString body = QStringLiteral("<R>a") + QChar(0xD800) + QChar(0xFEFF) + QStringLiteral("b</R>");
  const Case cases[] = {
      {"plain", QByteArray("\xFF\xFE", 2) + utf16(body), QStringLiteral("a") + QChar(0xD800) + QChar(0xFEFF) + "b"},
      {"second-mark", QByteArray("\xFF\xFE\xFF\xFE", 4) + utf16(body),
       QStringLiteral("a") + QChar(0xD800) + QChar(0xFEFF) + "b"},
      {"odd", QByteArray("\xFF\xFE", 2) + utf16(QStringLiteral("<R>x</R>")) + QByteArray("y"), QStringLiteral("x")},
  };
  for (const Case& c : cases) {
    const QString path = testenv::WriteFile(QString::fromLatin1(c.label) + QStringLiteral(".xml"), c.bytes);
    TSimploXML xml;
    ASSERT_TRUE(xml.LoadFromFile(path)) << c.label;
    EXPECT_EQ(xml.Root()->Text(), c.text) << c.label;
    TSimploXML decoded;
    ASSERT_TRUE(decoded.LoadFromString(DecodeText(c.bytes)));
    EXPECT_EQ(xml.AsString(), decoded.AsString()) << c.label;
  }
}

// Freeing a read tree gives back exactly the references its elements held, whether it was
// changed after the read or not: a text kept from it is then its block's only holder.
TEST(XmlTest, FreedTreeLeavesAKeptTextItsOnlyHolder) {
  for (const bool edit : {false, true}) {
    QString kept;
    {
      TSimploXML xml;
      ASSERT_TRUE(xml.LoadFromString(QStringLiteral("<R><a>one</a><b>two</b><c>t<x/>hree</c></R>")));
      kept = xml.Root()->Element(1)->Text();
      if (edit) xml.Root()->Element(0)->SetText(QStringLiteral("changed"));
      EXPECT_FALSE(kept.isDetached());
    }
    EXPECT_TRUE(kept.isDetached()) << edit;
    EXPECT_EQ(kept, QStringLiteral("two"));
  }
}

TEST(XmlTest, LoadFromFileNormalizesLineBreaks) {
  const QString path = testenv::WriteFile(QStringLiteral("lf.xml"), QByteArray("<R><T>a\nb\rc</T>\n</R>"));
  TSimploXML xml;
  ASSERT_TRUE(xml.LoadFromFile(path));
  EXPECT_EQ(xml.Root()->Element(0)->Text(), QStringLiteral("a\r\nb\r\nc"));
}

// A file's line breaks, whatever they are, read as CR LF in every run of a token: texts,
// names, closing tags, both sides of a CDATA section and inside it, next to entities and
// across the scanner's blocks; the same trees from UTF-16 (read where the bytes lie) and
// from UTF-8 (decoded first), and the same as the normalised text read as a string.
TEST(XmlTest, FileLineBreaksReadAsCrLfInEveryRunAndEncoding) {
  struct Case {
    const char16_t* input;
    const char16_t* tree;
  } cases[] = {
      {u"<R><T>a\nb\rc\r\nd</T></R>", u"R[]{T[a\r\nb\r\nc\r\nd]}"},
      {u"<R>x\r</R>", u"R[x\r\n]"},
      {u"<R>\ny</R>", u"R[\r\ny]"},
      {u"<R>\r\r\n\n</R><A>", u"R[]"},
      {u"<R>0123456789\nabcdefgh\rijklmnopq\r\n</R>", u"R[0123456789\r\nabcdefgh\r\nijklmnopq\r\n]"},
      // A name's closing tag with other line breaks still closes it.
      {u"<R><a\nb>x</a\r\nb><c>y</c></R>", u"R[]{a\r\nb[x],c[y]}"},
      {u"<R><a\rb>x</a\nb><c>y</c></R>", u"R[]{a\r\nb[x],c[y]}"},
      {u"<R><a\r\nb>x</a\r\nb></R>", u"R[]{a\r\nb[x]}"},
      {u"<R><a&lt;\nb>x</a&lt;\rb></R>", u"R[]{a<\r\nb[x]}"},
      // CDATA: before it, inside it and after it.
      {u"<R>t\r<![CDATA[\nx\r]]>\ny</R>", u"R[t\r\n\r\nx\r\n\r\ny]"},
      {u"<R>a<![CDATA[b]]>c\nd</R>", u"R[abc\r\nd]"},
      {u"<R>a<![CDATA[b\n]]>cd</R>", u"R[ab\r\ncd]"},
      {u"<R>a&l<![CDATA[t;\r]]>&g\nt;</R>", u"R[a<\r\n&g\r\nt;]"},
      // Entities beside line breaks, and cut by them.
      {u"<R><T>&lt;\n&gt;\r&l\nt;&lt;</T></R>", u"R[]{T[<\r\n>\r\n&l\r\nt;<]}"},
      // Blank texts with lone breaks are dropped; declarations with breaks are skipped.
      {u"<?xml version=\"1.0\"\n?>\n<R>\n<A>1</A>\r</R>\r", u"R[]{A[1]}"},
      // Quotes of either kind protect nothing: a tag ends at its first ">".
      {u"<R><T a='x' b=\"y\">\U0001F600\n\U0001D11E</T a='x' b=\"y\"></R>",
       u"R[]{T a='x' b=\"y\"[\U0001F600\r\n\U0001D11E]}"},
      {u"<R><Q k=\">\">v\n</Q k=\"></R>", u"R[]{Q k=\"[\">v\r\n]}"},
  };
  for (const Case& c : cases) {
    const QString input = QString::fromUtf16(c.input);
    const QString tree = QString::fromUtf16(c.tree);
    const std::string label = input.toStdString();
    EXPECT_EQ(Parse(NormalizeLineBreaks(input)), tree) << label;
    const struct {
      const char* name;
      QByteArray bytes;
    } encodings[] = {
        {"utf16le", EncodeUtf16LEWithBom(input)}, {"utf8", input.toUtf8()}, {"utf8bom", EncodeUtf8WithBom(input)}};
    for (const auto& e : encodings) {
      TSimploXML bytes;
      ASSERT_TRUE(bytes.LoadFromBytes(e.bytes)) << label << " " << e.name;
      EXPECT_EQ(Dump(bytes.Root()), tree) << label << " " << e.name;
      EXPECT_EQ(Parse(DocumentText(e.bytes)), tree) << label << " " << e.name;
      TSimploXML file;
      ASSERT_TRUE(file.LoadFromFile(testenv::WriteFile(QStringLiteral("breaks.xml"), e.bytes))) << label;
      EXPECT_EQ(Dump(file.Root()), tree) << label << " " << e.name;
    }
  }
}

TEST(XmlTest, LoadFromFileFailuresReportThroughOnXMLError) {
  TSimploXML xml;
  int errors = 0;
  xml.OnXMLError = [&](TSimploXML* s) {
    EXPECT_EQ(s, &xml);
    ++errors;
  };
  xml.CreateRoot(QStringLiteral("Old"));
  EXPECT_FALSE(xml.LoadFromFile(testenv::TestDir() + QStringLiteral("/nothing.xml")));
  EXPECT_EQ(xml.Root(), nullptr);
  EXPECT_EQ(errors, 1);

  // An empty file is empty text.
  xml.CreateRoot(QStringLiteral("Old"));
  EXPECT_FALSE(xml.LoadFromFile(testenv::WriteFile(QStringLiteral("empty.xml"), QByteArray())));
  EXPECT_EQ(xml.Root(), nullptr);
  EXPECT_EQ(errors, 2);

  // A folder cannot be read as a file.
  ASSERT_TRUE(QDir().mkpath(testenv::TestDir() + QStringLiteral("/dir.xml")));
  EXPECT_FALSE(xml.LoadFromFile(testenv::TestDir() + QStringLiteral("/dir.xml")));
  EXPECT_EQ(errors, 3);

  // Without a handler a failure is just false.
  TSimploXML quiet;
  EXPECT_FALSE(quiet.LoadFromFile(testenv::TestDir() + QStringLiteral("/nothing.xml")));
}

// Nesting and size come from the file: neither may exhaust the stack or overrun the reader.
TEST(XmlTest, DeepAndLargeDocuments) {
  constexpr int kDepth = 100000;
  QString deep;
  for (int i = 0; i < kDepth; ++i) deep += QStringLiteral("<a>");
  {
    TSimploXML xml;
    ASSERT_TRUE(xml.LoadFromString(deep));
    int depth = 0;
    for (const TElementDocXML* e = xml.Root(); e; e = e->FirstChild()) ++depth;
    EXPECT_EQ(depth, kDepth);
    EXPECT_EQ(xml.AsString().size(), 39 + qsizetype(kDepth) * 7);
  }
  // More tokens than a reader of fixed capacity would hold.
  QString flat = QStringLiteral("<R>");
  constexpr int kChildren = 140000;  // 420,000 tokens
  for (int i = 0; i < kChildren; ++i) flat += QStringLiteral("<b>1</b>");
  flat += QStringLiteral("</R>");
  TSimploXML xml;
  ASSERT_TRUE(xml.LoadFromString(flat));
  ASSERT_EQ(xml.Root()->Count(), kChildren);
  EXPECT_EQ(xml.Root()->Element(kChildren - 1)->Text(), QStringLiteral("1"));
  EXPECT_EQ(xml.AsString(), kDecl + flat);
}

// A document may be replaced by one held in its own element's text (an effects string, say):
// the text must outlive the clearing of the old tree.
TEST(XmlTest, LoadFromOwnElementText) {
  TSimploXML xml;
  TElementDocXML* r = xml.CreateRoot(QStringLiteral("Outer"));
  r->AddElement(QStringLiteral("Inner"))->SetText(QString(QStringLiteral("<Settings><E>%1</E></Settings>")).arg(42));
  ASSERT_TRUE(xml.LoadFromString(xml.Root()->Element(0)->Text()));
  EXPECT_EQ(Dump(xml.Root()), QStringLiteral("Settings[]{E[42]}"));
}

// A read tree freed together with the elements added to it, deleted from it and moved
// around in it afterwards; texts taken from it stay valid after the document is gone.
TEST(XmlTest, ReadTreeMixedWithAddedElementsFreesAndKeepsTexts) {
  QString kept;
  QString changed;
  {
    TSimploXML xml;
    ASSERT_TRUE(xml.LoadFromString(QStringLiteral("<R><a>first</a><b><c>deep</c><d>x</d></b><e>last</e></R>")));
    TElementDocXML* r = xml.Root();
    kept = r->Element(2)->Text();
    changed = r->Element(0)->Text();
    changed.append(QStringLiteral(" changed"));  // a copy of its own, the tree keeps "first"
    TElementDocXML* added = r->Element(1)->AddElement(QStringLiteral("added"));
    added->AddElement(QStringLiteral("under"))->SetText(QStringLiteral("u"));
    r->Element(1)->Element(0)->AddElement(QStringLiteral("n"))->SetText(QStringLiteral("new"));
    ASSERT_TRUE(r->Element(1)->Delete(1));  // d
    ASSERT_TRUE(r->Delete(2));              // e
    r->Element(0)->SetText(QStringLiteral("replaced"));
    EXPECT_EQ(Dump(r), QStringLiteral("R[]{a[replaced],b[]{c[deep]{n[new]},added[]{under[u]}}}"));
    EXPECT_EQ(xml.AsString(), kDecl + QStringLiteral("<R><a>replaced</a><b><c>deep<n>new</n></c><added>"
                                                     "<under>u</under></added></b></R>"));
    r->Element(1)->Clear();
    EXPECT_EQ(Dump(r), QStringLiteral("R[]{a[replaced],b[]}"));
    ASSERT_TRUE(xml.LoadFromString(QStringLiteral("<S><t>again</t></S>")));
    EXPECT_EQ(Dump(xml.Root()), QStringLiteral("S[]{t[again]}"));
    xml.Root()->AddElement(QStringLiteral("more"));
  }
  EXPECT_EQ(kept, QStringLiteral("last"));
  EXPECT_EQ(changed, QStringLiteral("first changed"));
  EXPECT_EQ(kept.utf16()[kept.size()], u'\0');
  kept.append(QStringLiteral("!"));
  EXPECT_EQ(kept, QStringLiteral("last!"));
}

// Names and texts taken from a large read tree (many names, several text blocks, entity texts
// and long ones) keep their characters after the tree is freed, and each can still be changed.
TEST(XmlTest, NamesAndTextsOfAFreedDocumentStayValid) {
  QStringList names, texts;
  {
    QString doc = QStringLiteral("<R>");
    for (int i = 0; i < 3000; ++i) {
      const QString name = QStringLiteral("n%1").arg(i % 300);
      QString text = QStringLiteral("text number %1 &lt;%2&gt;").arg(i).arg(i % 7);
      if (i % 500 == 0) text += QString(9000, QChar(u'a' + i % 26));
      doc += u'<' + name + u'>' + text + QStringLiteral("</") + name + u'>';
    }
    doc += QStringLiteral("</R>");
    TSimploXML xml;
    ASSERT_TRUE(xml.LoadFromString(doc));
    ASSERT_EQ(xml.Root()->Count(), 3000);
    for (int i = 0; i < 3000; i += 7) {
      names << xml.Root()->Element(i)->Name();
      texts << xml.Root()->Element(i)->Text();
    }
  }
  for (int k = 0; k < names.size(); ++k) {
    const int i = k * 7;
    QString text = QStringLiteral("text number %1 <%2>").arg(i).arg(i % 7);
    if (i % 500 == 0) text += QString(9000, QChar(u'a' + i % 26));
    EXPECT_EQ(names[k], QStringLiteral("n%1").arg(i % 300));
    EXPECT_EQ(texts[k], text);
    EXPECT_EQ(texts[k].utf16()[texts[k].size()], u'\0');
  }
  names[0].append(u'!');
  texts[0].append(u'!');
  EXPECT_EQ(names[0], QStringLiteral("n0!"));
  EXPECT_TRUE(texts[0].endsWith(QStringLiteral("a!")));
}

// A document made anew after a read one, and a read one grown by hand, keep working after
// what the reader made for the previous tree has gone.
TEST(XmlTest, DocumentsMadeAndReadByTurns) {
  TSimploXML xml;
  for (int round = 0; round < 3; ++round) {
    ASSERT_TRUE(xml.LoadFromString(QStringLiteral("<R><a>1</a><b><c>2</c></b></R>")));
    TElementDocXML* made = xml.CreateRoot(QStringLiteral("M"));
    for (int i = 0; i < 20; ++i) made->AddElement(QStringLiteral("k%1").arg(i))->SetText(QString::number(i));
    EXPECT_EQ(xml.Root()->Count(), 20);
    EXPECT_EQ(xml.Root()->Element(19)->Text(), QStringLiteral("19"));
    ASSERT_TRUE(xml.LoadFromString(xml.AsString()));
    EXPECT_EQ(xml.Root()->Name(), QStringLiteral("M"));
    for (int i = 0; i < 20; ++i) xml.Root()->Element(i)->AddElement(QStringLiteral("under"));
    xml.Root()->AddElement(QStringLiteral("last"))->AddElement(QStringLiteral("deep"));
    ASSERT_TRUE(xml.Root()->Delete(0));
    EXPECT_EQ(xml.Root()->Count(), 20);
    EXPECT_EQ(Dump(xml.Root()->Element(19)), QStringLiteral("last[]{deep[]}"));
    EXPECT_EQ(Dump(xml.Root()->Element(0)), QStringLiteral("k1[1]{under[]}"));
  }
  xml.Clear();
  EXPECT_EQ(xml.Root(), nullptr);
  xml.CreateRoot(QStringLiteral("Z"))->AddElement(QStringLiteral("y"));
  EXPECT_EQ(xml.AsString(), kDecl + QStringLiteral("<Z><y></y></Z>"));
}

TEST(XmlTest, LoadReplacesPreviousDocument) {
  TSimploXML xml;
  ASSERT_TRUE(xml.LoadFromString(QStringLiteral("<A><x>1</x></A>")));
  ASSERT_TRUE(xml.LoadFromString(QStringLiteral("<B></B>")));
  EXPECT_EQ(Dump(xml.Root()), QStringLiteral("B[]"));
}

}  // namespace

// Each child of the root is handed over at its closing tag, whole and in order, and a false
// answer ends the load there as a cut text would.
TEST(XmlTest, RootChildrenAreHandedOverAsTheyEnd) {
  const QString text =
      "<?xml?><Root><A>1</A><B><C>2</C><D><E>3</E></D></B><A>4</A><F></F></Root><Other><G></G></Other>";
  for (const int stopAfter : {-1, 2}) {
    SCOPED_TRACE(stopAfter);
    TSimploXML doc;
    std::vector<QString> seen;
    doc.OnRootChildEnd = [&](const TElementDocXML& root, const TElementDocXML& child) {
      QString s = root.Name() + ":" + child.Name() + "=" + child.Text();
      for (const auto& c : child.Elements()) s += "/" + c->Name() + QString::number(c->Count());
      seen.push_back(s);
      return int(seen.size()) != stopAfter;
    };
    ASSERT_TRUE(doc.LoadFromString(text));
    const std::vector<QString> all = {"Root:A=1", "Root:B=/C0/D1", "Root:A=4", "Root:F="};
    if (stopAfter < 0) {
      EXPECT_EQ(seen, all);
      EXPECT_TRUE(doc.Complete());
      EXPECT_EQ(doc.Root()->Count(), 4);
    } else {
      EXPECT_EQ(seen, std::vector<QString>(all.begin(), all.begin() + stopAfter));
      EXPECT_FALSE(doc.Complete());
      EXPECT_EQ(doc.Root()->Count(), 2);
    }
  }
}

// The program's own file form is viewed where its bytes lie; any other form is left to the
// decoder.
TEST(XmlTest, DocumentTextViewTakesOnlyMarkedUtf16LE) {
  QByteArray marked("\xFF\xFE", 2);
  for (const char c : QByteArray("<?xml?>\r\n")) marked.append(c).append('\0');
  QStringView view;
  ASSERT_TRUE(DocumentTextView(marked, view));
  EXPECT_EQ(view.toString(), "<?xml?>\r\n");
  for (const QByteArray& other : {QByteArray("<?xml?>"), QByteArray("\xEF\xBB\xBF<?xml?>"),
                                  QByteArray("\xFE\xFF\0<\0?", 6), marked.left(marked.size() - 1)})
    EXPECT_FALSE(DocumentTextView(other, view)) << other.toHex().constData();
}
