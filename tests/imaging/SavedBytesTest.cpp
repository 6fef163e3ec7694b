// The exact saved text of the overlay layers and of a full effects string, every value away
// from its default, so a change in how the fields are declared cannot change a stored byte.
#include <gtest/gtest.h>

#include "foundation/ProjectFile.h"
#include "imaging/Effects.h"
#include "imaging/ImageLayer.h"
#include "imaging/TextLayer.h"

namespace {

// An image layer with no picture file (nothing is loaded or repainted) and every saved value set.
void FillImageLayer(TImageLayer& l) {
  l.SetFileName(QStringLiteral("/pics/a b.jpg"));
  // Flags are saved as -1 for true and 0 for false, so this one appears as -1 and AutoCrop below
  // as 0.
  l.SetMaskEnabled(true);
  l.SetShadowEnabled(true);
  l.SetBorderEnabled(true);
  l.SetBorderSize(7);
  l.SetContureEnabled(true);
  // Colours are saved as unsigned decimals: 0x80102030 becomes 2148540464. The set top bit would
  // turn the number negative if it were written as a signed 32-bit value.
  l.SetContureColor(TColor32(0x80102030));
  l.SetContureSize(3);
  l.SetAutoCrop(false);
  l.SetAngle(-45);
  l.Sx = 0.3125;
  // A third has no exact binary or decimal form, so it pins the number of digits written: fifteen,
  // 0.333333333333333. Sx = 0.3125 is exact and shows that no trailing zeros are added.
  l.Sy = 1.0 / 3;
  l.OldW = 123;
  l.OldH = 45;
  l.OldOriginalW = 640;
  l.OldOriginalH = 480;
  // The saved W and H come from this size divided by the canvas, 321/800 = 0.40125 and 123/600 =
  // 0.205. The location set below is 322.5 wide, so taking the width from there would change the
  // text.
  l.Bitmap().SetSize(321, 123);
  l.Bitmap().MasterAlpha = 77;
  l.SetBrightness(-12);
  l.SetContrast(34);
  l.SetSaturation(-56);
  // These are single-precision values written with double digits: 0.2f appears as
  // 0.200000002980232, while 0.125 and 0.75 are exact and stay short. Computing them in double
  // would change the stored text.
  l.SetCropLocation(FloatRect(0.125f, 0.2f, 0.75f, 0.9f));
  l.SetIsClipart(true);
  // The edges are saved as fractions of the canvas in single precision: 10.5/800 is written as
  // 0.0131249995902181, not 0.013125. The negative top shows that a layer reaching beyond the
  // canvas is stored without clamping.
  l.SetLocation(FloatRect(10.5f, -20, 333, 444.25f));
}

void FillTextLayer(TTextLayer& l) {
  // Covers the characters that matter in the stored text: Cyrillic letters, a line break kept as
  // CR LF, an ampersand that stays as it is, and angle brackets that become &lt; and &gt;.
  l.OriginalText = QStringLiteral("Две\r\nстроки & <знаки>");
  l.Text.SetFontName(QStringLiteral("DejaVu Serif"));
  // Font height is saved relative to the canvas height: 41/600 = 0.0683333333333333.
  l.Text.SetFontHeight(41);
  // The style set is saved as a bit sum; these two together give 9.
  l.Text.SetFontStyle(TFontStyles{TFontStyle::fsBold, TFontStyle::fsStrikeOut});
  l.Text.SetCoreHAlign(tahRight);
  l.Text.SetCoreVAlign(tavBottom);
  l.Text.SetShadowEnable(true);
  l.Text.SetFillMode(tfmGradient);
  // The solid colour is saved although the fill mode is gradient, so both kinds of fill appear in
  // the text whichever is active.
  l.Text.SetFillSolid(TColor32(0xFF010203));
  l.Text.FillGradient().SetColor1(TColor32(0x7FAA0000));
  l.Text.FillGradient().SetColor2(TColor32(0xFF0000AA));
  l.Text.SetContureEnable(true);
  l.Text.SetContureLength(2.75f);
  l.Text.SetContureColor(TColor32(0x01FFFF00));
  l.Text.SetCoreAngle(-30);
  l.Bitmap().SetSize(250, 75);
  // The text layer saves this under Alpha, as its last element, while the image layer uses
  // MasterAlpha.
  l.Bitmap().MasterAlpha = 199;
  l.SetLocation(FloatRect(100, 50, 350, 125));
}

// Saves both layers under one root for an 800 x 600 canvas. The elements appear in the order of
// the calls, so moving a call changes the text. Both layers get the same canvas, but only the
// image layer writes it out, as OldCanvasX and OldCanvasY.
QString LayersText() {
  TProjectFile pf;
  TElementDocXML* root = pf.AddElementXML(QStringLiteral("Layers"), nullptr);
  TImageLayer image;
  FillImageLayer(image);
  image.SaveToFile(pf, root, QStringLiteral("Layer0"), TPoint{800, 600});
  TTextLayer text;
  FillTextLayer(text);
  text.SaveToFile(pf, root, QStringLiteral("Layer1"), TPoint{800, 600});
  // Written after the layers, so Count is the last child of the root.
  pf.WriteInteger(root, QStringLiteral("Count"), 2);
  return pf.SimploXML().AsString();
}

// Adjacent literals are joined without anything between them, so the breaks inside tags add no
// characters. The only line break in the text is the one in the caption. Layer0 is the image
// layer, type 3, and Layer1 the text layer, type 2.
const char* const kLayersText =
    "<?xml version=\"1.0\" encoding=\"UTF-16\"?><Layers><Layer0><Type>3</Type><OldCanvasX>800</OldCanvasX>"
    "<OldCanvasY>600</OldCanvasY><W>0.40125</W><H>0.205</H><L>0.0131249995902181</L><T>-0.0333333350718021</T>"
    "<R>0.416249990463257</R><B>0.740416646003723</B><FileName>/pics/a b.jpg</FileName><MaskFileName></MaskFileName>"
    "<BorderFileName></BorderFileName><MaskEnabled>-1</MaskEnabled><ShadowEnabled>-1</ShadowEnabled><BorderEnabled>"
    "-1</BorderEnabled><BorderSize>7</BorderSize><ContureEnabled>-1</ContureEnabled><ContureColor>2148540464</"
    "ContureColor>"
    "<ContureSize>3</ContureSize><AutoCrop>0</AutoCrop><Angle>-45</Angle><Sx>0.3125</Sx><Sy>0.333333333333333</Sy>"
    "<OldW>123</OldW><OldH>45</OldH><OldOriginalW>640</OldOriginalW><OldOriginalH>480</OldOriginalH><MasterAlpha>"
    "77</MasterAlpha><Brightness>-12</Brightness><Contrast>34</Contrast><Saturation>-56</Saturation><CropL>"
    "0.125</CropL><CropT>0.200000002980232</CropT><CropR>0.75</CropR><CropB>0.899999976158142</CropB><IsClipart>"
    "-1</IsClipart></Layer0><Layer1><Type>2</Type><W>0.3125</W><H>0.125</H><L>0.125</L><T>0.0833333358168602</T>"
    "<R>0.4375</R><B>0.20833332836628</B><Text>Две\r\nстроки & &lt;знаки&gt;</Text><FontName>DejaVu Serif</FontName>"
    "<FontH>0.0683333333333333</FontH><FontStyle>9</FontStyle><CoreHAlign>2</CoreHAlign><CoreVAlign>2</CoreVAlign>"
    "<ShadowEnable>-1</ShadowEnable><FillMode>1</FillMode><FillSolid>4278256131</FillSolid><FillGradientCount>"
    "2</FillGradientCount><FillGradientColor1>2141847552</FillGradientColor1><FillGradientColor2>4278190250</"
    "FillGradientColor2>"
    "<ContureEnable>-1</ContureEnable><ContureLength>2.75</ContureLength><ContureColor>33554176</ContureColor>"
    "<CoreAngle>-30</CoreAngle><Alpha>199</Alpha></Layer1><Count>2</Count></Layers>";

// The same layer data inside the effects text, where the tag brackets are written as &#60; and
// &#62;. Ampersands stay bare, and the &lt; and &gt; of the caption are not escaped a second time.
// The layers sit directly in TVideoWaterMarksAndTexts, without their own XML header or Layers
// root, so a change to a layer field has to be made in both constants.
const char* const kEffectsString =
    "&#60;?xml version=\"1.0\" encoding=\"UTF-16\"?&#62;&#60;Settings&#62;&#60;Effects&#62;&#60;TAutoLevelsEffect&#62;"
    "&#60;E&#62;-1&#60;/E&#62;&#60;D&#62;1&#60;/D&#62;&#60;/TAutoLevelsEffect&#62;&#60;TBCSEffect&#62;&#60;E&#62;"
    "-1&#60;/E&#62;&#60;D&#62;2&#60;/D&#62;&#60;B&#62;-20&#60;/B&#62;&#60;C&#62;40&#60;/C&#62;&#60;S&#62;"
    "75&#60;/S&#62;&#60;A&#62;-1&#60;/A&#62;&#60;/TBCSEffect&#62;&#60;THSLEffect&#62;&#60;E&#62;-1&#60;/E&#62;"
    "&#60;D&#62;0&#60;/D&#62;&#60;H&#62;-90&#60;/H&#62;&#60;S&#62;12&#60;/S&#62;&#60;L&#62;-200&#60;/L&#62;"
    "&#60;/THSLEffect&#62;&#60;TMosaicEffect&#62;&#60;E&#62;-1&#60;/E&#62;&#60;D&#62;0&#60;/D&#62;&#60;C&#62;"
    "250&#60;/C&#62;&#60;L&#62;30&#60;/L&#62;&#60;T&#62;1&#60;/T&#62;&#60;/TMosaicEffect&#62;&#60;TVignetteEffect&#62;"
    "&#60;E&#62;-1&#60;/E&#62;&#60;D&#62;0&#60;/D&#62;&#60;Op&#62;90&#60;/Op&#62;&#60;Sc&#62;115&#60;/Sc&#62;"
    "&#60;F&#62;/some/where/v & w.jpg&#60;/F&#62;&#60;/TVignetteEffect&#62;&#60;TOldPhotoEffect&#62;&#60;E&#62;"
    "-1&#60;/E&#62;&#60;D&#62;0&#60;/D&#62;&#60;F&#62;/m/old.jpg&#60;/F&#62;&#60;/"
    "TOldPhotoEffect&#62;&#60;TGrayScaleEffect&#62;"
    "&#60;E&#62;-1&#60;/E&#62;&#60;D&#62;0&#60;/D&#62;&#60;/TGrayScaleEffect&#62;&#60;TNegativeEffect&#62;"
    "&#60;E&#62;-1&#60;/E&#62;&#60;D&#62;0&#60;/D&#62;&#60;/TNegativeEffect&#62;&#60;TVideoWaterMarksAndTexts&#62;"
    "&#60;Layer0&#62;&#60;Type&#62;3&#60;/Type&#62;&#60;OldCanvasX&#62;800&#60;/OldCanvasX&#62;&#60;OldCanvasY&#62;"
    "600&#60;/OldCanvasY&#62;&#60;W&#62;0.40125&#60;/W&#62;&#60;H&#62;0.205&#60;/"
    "H&#62;&#60;L&#62;0.0131249995902181&#60;/L&#62;"
    "&#60;T&#62;-0.0333333350718021&#60;/T&#62;&#60;R&#62;0.416249990463257&#60;/"
    "R&#62;&#60;B&#62;0.740416646003723&#60;/B&#62;"
    "&#60;FileName&#62;/pics/a "
    "b.jpg&#60;/FileName&#62;&#60;MaskFileName&#62;&#60;/MaskFileName&#62;&#60;BorderFileName&#62;"
    "&#60;/BorderFileName&#62;&#60;MaskEnabled&#62;-1&#60;/MaskEnabled&#62;&#60;ShadowEnabled&#62;-1&#60;/"
    "ShadowEnabled&#62;"
    "&#60;BorderEnabled&#62;-1&#60;/BorderEnabled&#62;&#60;BorderSize&#62;7&#60;/"
    "BorderSize&#62;&#60;ContureEnabled&#62;"
    "-1&#60;/ContureEnabled&#62;&#60;ContureColor&#62;2148540464&#60;/ContureColor&#62;&#60;ContureSize&#62;"
    "3&#60;/ContureSize&#62;&#60;AutoCrop&#62;0&#60;/AutoCrop&#62;&#60;Angle&#62;-45&#60;/Angle&#62;&#60;Sx&#62;"
    "0.3125&#60;/Sx&#62;&#60;Sy&#62;0.333333333333333&#60;/Sy&#62;&#60;OldW&#62;123&#60;/OldW&#62;&#60;OldH&#62;"
    "45&#60;/OldH&#62;&#60;OldOriginalW&#62;640&#60;/OldOriginalW&#62;&#60;OldOriginalH&#62;480&#60;/OldOriginalH&#62;"
    "&#60;MasterAlpha&#62;77&#60;/MasterAlpha&#62;&#60;Brightness&#62;-12&#60;/Brightness&#62;&#60;Contrast&#62;"
    "34&#60;/Contrast&#62;&#60;Saturation&#62;-56&#60;/Saturation&#62;&#60;CropL&#62;0.125&#60;/CropL&#62;"
    "&#60;CropT&#62;0.200000002980232&#60;/CropT&#62;&#60;CropR&#62;0.75&#60;/"
    "CropR&#62;&#60;CropB&#62;0.899999976158142&#60;/CropB&#62;"
    "&#60;IsClipart&#62;-1&#60;/IsClipart&#62;&#60;/Layer0&#62;&#60;Layer1&#62;&#60;Type&#62;2&#60;/Type&#62;"
    "&#60;W&#62;0.3125&#60;/W&#62;&#60;H&#62;0.125&#60;/H&#62;&#60;L&#62;0.125&#60;/"
    "L&#62;&#60;T&#62;0.0833333358168602&#60;/T&#62;"
    "&#60;R&#62;0.4375&#60;/R&#62;&#60;B&#62;0.20833332836628&#60;/B&#62;&#60;Text&#62;Две\r\nстроки & "
    "&lt;знаки&gt;&#60;/Text&#62;"
    "&#60;FontName&#62;DejaVu "
    "Serif&#60;/FontName&#62;&#60;FontH&#62;0.0683333333333333&#60;/FontH&#62;&#60;FontStyle&#62;"
    "9&#60;/FontStyle&#62;&#60;CoreHAlign&#62;2&#60;/CoreHAlign&#62;&#60;CoreVAlign&#62;2&#60;/CoreVAlign&#62;"
    "&#60;ShadowEnable&#62;-1&#60;/ShadowEnable&#62;&#60;FillMode&#62;1&#60;/FillMode&#62;&#60;FillSolid&#62;"
    "4278256131&#60;/FillSolid&#62;&#60;FillGradientCount&#62;2&#60;/FillGradientCount&#62;&#60;FillGradientColor1&#62;"
    "2141847552&#60;/FillGradientColor1&#62;&#60;FillGradientColor2&#62;4278190250&#60;/FillGradientColor2&#62;"
    "&#60;ContureEnable&#62;-1&#60;/ContureEnable&#62;&#60;ContureLength&#62;2.75&#60;/ContureLength&#62;"
    "&#60;ContureColor&#62;33554176&#60;/ContureColor&#62;&#60;CoreAngle&#62;-30&#60;/CoreAngle&#62;&#60;Alpha&#62;"
    "199&#60;/Alpha&#62;&#60;/Layer1&#62;&#60;Count&#62;2&#60;/Count&#62;&#60;/TVideoWaterMarksAndTexts&#62;"
    "&#60;/Effects&#62;&#60;/Settings&#62;";

}  // namespace

// toStdString gives UTF-8, so the comparison also covers the bytes of the Cyrillic caption.
TEST(SavedBytes, OverlayLayersTextIsExact) { EXPECT_EQ(LayersText().toStdString(), kLayersText); }

TEST(SavedBytes, EffectsStringWithEveryValueIsExact) {
  TEffectsManager m;
  // Switches on the whole list, including the grey scale and negative effects, which get no other
  // setting here.
  for (int i = 0; i < m.EffectsCount(); ++i) m.GetEffect(i)->Enabled = true;
  // The first effect is TAutoLevelsEffect. esPreDynamic is saved as 1 and esPostDynamic as 2; the
  // effects left alone save 0.
  m.GetEffect(0)->Data = esPreDynamic;
  // The cast gives null both for an unknown name and for an effect of another type, so the
  // assertion has to come before the first use.
  auto* bcs = dynamic_cast<TBCSEffect*>(m.FindEffectByName(QStringLiteral("TBCSEffect")));
  ASSERT_NE(bcs, nullptr);
  bcs->Data = esPostDynamic;
  bcs->SetAutoValues(true);
  bcs->SetValues({-20, 40, 75});
  auto* hsl = dynamic_cast<THSLEffect*>(m.FindEffectByName(QStringLiteral("THSLEffect")));
  ASSERT_NE(hsl, nullptr);
  hsl->Hue = -90;
  hsl->Saturation = 12;
  hsl->Lightness = -200;
  auto* mosaic = dynamic_cast<TMosaicEffect*>(m.FindEffectByName(QStringLiteral("TMosaicEffect")));
  ASSERT_NE(mosaic, nullptr);
  // Saved in another order than set here: the count 250, then the width 30, then the type 1.
  mosaic->TypeCell = 1;
  mosaic->LineWidth = 30;
  mosaic->CountElements = 250;
  auto* vig = dynamic_cast<TVignetteEffect*>(m.FindEffectByName(QStringLiteral("TVignetteEffect")));
  ASSERT_NE(vig, nullptr);
  vig->Opacity = 90;
  vig->Scale = 115;
  vig->MaskFile = QStringLiteral("/some/where/v & w.jpg");
  auto* old = dynamic_cast<TOldPhotoEffect*>(m.FindEffectByName(QStringLiteral("TOldPhotoEffect")));
  ASSERT_NE(old, nullptr);
  old->MaskFile = QStringLiteral("/m/old.jpg");
  // Hands over the complete document from LayersText, header and root included; saving keeps only
  // what is inside the root.
  m.Layers().XMLData = LayersText();
  const QString s = m.SaveToString();
  EXPECT_EQ(s.toStdString(), kEffectsString);
  // Read back and written again, the string is the same.
  TEffectsManager n;
  // Loading into a fresh manager shows up a value that is written but not read back, since it
  // would be missing from the second string or have its default there.
  n.LoadFromString(s);
  EXPECT_EQ(n.SaveToString().toStdString(), kEffectsString);
}

// The field table that drives Equal does not include the location: the layers compare equal
// although they lie in different places.
TEST(SavedBytes, CopiedLayersCompareEqualButKeepTheirPlace) {
  TImageLayer image, imageCopy;
  FillImageLayer(image);
  // Checked before copying, because an Equal that ignored the fields would pass the later check as
  // well.
  EXPECT_FALSE(TImageLayer::Fields().Equal(image, imageCopy));
  // Gives the copy a place of its own, different from both the default and the source, so that it
  // can be seen to survive CopyFrom.
  imageCopy.SetLocation(FloatRect(1, 2, 3, 4));
  imageCopy.CopyFrom(&image, true);
  EXPECT_TRUE(TImageLayer::Fields().Equal(image, imageCopy));
  EXPECT_EQ(imageCopy.Location(), FloatRect(1, 2, 3, 4));
  EXPECT_TRUE(imageCopy.ChangeCrop);  // a new file is cut again
  EXPECT_FALSE(imageCopy.ChangeFileName);

  TTextLayer text, textCopy;
  FillTextLayer(text);
  EXPECT_FALSE(TTextLayer::Fields().Equal(text, textCopy));
  textCopy.CopyFrom(&text, true);
  EXPECT_TRUE(TTextLayer::Fields().Equal(text, textCopy));
  // One changed value inside Text is enough to end the equality, so the comparison reaches the
  // nested text settings.
  textCopy.Text.SetCoreAngle(10);
  EXPECT_FALSE(TTextLayer::Fields().Equal(text, textCopy));
}
