// The project text: the slide's and the show's saved fields, writing and reading the text,
// stream and file, and copying slides through their XML.
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <span>
#include <system_error>
#include <thread>

#include "controls/core/IProgress.h"
#include "controls/core/IStoryboard.h"
#include "foundation/CaptionMacros.h"
#include "foundation/FileUtils.h"
#include "foundation/Helpers.h"
#include "foundation/Texts.h"
#include "foundation/Xml.h"
#include "platform/core/AppPaths.h"
#include "platform/core/Math.h"
#include "platform/core/TextCodec.h"
#include "platform/ui/UiService.h"
#include "show/ShowRandom.h"
#include "show/SlideShow.h"
#include "show/ThemeCatalogue.h"

using namespace showxml;

namespace {

const QString kRootName = QStringLiteral("VarnettProject");

// A computed field written from Get and never read.
template <class T, class G>
TShowFieldTable<T>& WriteOnly(TShowFieldTable<T>& Table, const QString& Tag, G Get) {
  return Table.Computed(
      Tag,
      [Get](const T& o, TProjectFile&, TElementDocXML* e, const QString& tag, const TXmlContext&) {
        WriteElement(e, tag, Get(o));
      },
      nullptr);
}

std::unique_ptr<TSlideObject> NewObjectOfType(int Type) {
  switch (Type) {
    case otBackground:
      return std::make_unique<TBackgroundObject>();
    case otImage:
      return std::make_unique<TImageObject>();
    case otText:
      return std::make_unique<TTextObject>();
    case otTheme:
      return std::make_unique<TThemeObject>();
    case otDVDMenu:
      return std::make_unique<TDVDMenuObject>();
    default:
      return nullptr;
  }
}

// i for a name that is "Object" and QString::number(i), else -1.
int64_t ObjectIndexOfName(QStringView Name) {
  static constexpr QStringView kPrefix = u"Object";
  if (Name.size() <= kPrefix.size() || Name.size() > kPrefix.size() + 9 || !Name.startsWith(kPrefix)) return -1;
  const QStringView digits = Name.sliced(kPrefix.size());
  if (digits.size() > 1 && digits[0] == u'0') return -1;
  int64_t i = 0;
  for (const QChar c : digits) {
    if (c < u'0' || c > u'9') return -1;
    i = i * 10 + (c.unicode() - u'0');
  }
  return i;
}

// Shows the dialog for a load and hides it again whatever happens.
class TProgressScope {
 public:
  explicit TProgressScope(IProgress* Progress) : FProgress(Progress) {
    if (FProgress == nullptr) return;
    FProgress->SetSettingsDlg(nullptr, true);
    FProgress->SetPosition(0);
    FProgress->Show();
    QCoreApplication::processEvents();
  }
  ~TProgressScope() {
    if (FProgress != nullptr) FProgress->Hide();
  }
  TProgressScope(const TProgressScope&) = delete;
  TProgressScope& operator=(const TProgressScope&) = delete;

 private:
  IProgress* FProgress;
};

// Reads slides on helper threads while the calling thread goes on parsing. Each slide is made,
// with its random draws, on the calling thread in document order, so the draws come as one
// thread reading them all would make them; the helpers only fill the slides in.
class TSlideReaders {
 public:
  // Made on the reading thread, within its stored-path scope, whose folder readings it shares.
  TSlideReaders(const QString& Folder, TShowModeXML Mode)
      : FFolder(Folder), FMode(Mode), FPaths(TStoredPathScope::Share()) {}
  ~TSlideReaders() { Abandon(); }
  TSlideReaders(const TSlideReaders&) = delete;
  TSlideReaders& operator=(const TSlideReaders&) = delete;

  // Element stays whole and Slide alive until Finish or the end of this object.
  void Add(const TElementDocXML* Element, TSlide* Slide, int DrawnTransition) {
    // Handed over a batch at a time: a lock, and a wake-up, per slide cost the parse more than
    // the helpers saved it.
    FGathered[FGatheredCount++] = {Element, Slide, DrawnTransition};
    if (FGatheredCount == kBatch) HandOver();
  }

  // Reads what no helper took, waits for the helpers, and passes on a failure of theirs.
  void Finish() {
    {
      std::lock_guard lock(FMutex);
      PostGathered();
      FClosed = true;
    }
    FWake.notify_all();
    while (RunBatch()) {}
    Join();
    if (FError) std::rethrow_exception(FError);
  }

 private:
  static constexpr size_t kStartAt = 32;
  static constexpr size_t kBatch = 16;
  static constexpr int kHelpers = 2;
  struct TJob {
    const TElementDocXML* Element;
    TSlide* Slide;
    int DrawnTransition;
  };

  void HandOver() {
    bool wake = false;
    {
      std::lock_guard lock(FMutex);
      PostGathered();
      // A few slides are read faster here than threads are started.
      if (!FStarted && FJobs.size() >= kStartAt) Start();
      // One wake-up for each waiting helper that a whole batch awaits, not one per hand-over
      // while it is still waking.
      if (FWaiting > FWoken && FJobs.size() - FNext >= kBatch * size_t(FWoken + 1)) {
        ++FWoken;
        wake = true;
      }
    }
    if (wake) FWake.notify_one();
  }
  // The slides gathered since the last hand-over join the jobs (lock held).
  void PostGathered() {
    FJobs.insert(FJobs.end(), FGathered, FGathered + FGatheredCount);
    FGatheredCount = 0;
  }
  // The first helper starts the others, so the parse does not wait for them; Join takes the
  // first before the rest, by when every slot is filled.
  void Start() {
    FStarted = true;
    FThreads.resize(kHelpers);
    try {
      FThreads[0] = std::thread([this] {
        for (size_t i = 1; i < FThreads.size(); ++i) {
          try {
            FThreads[i] = std::thread([this] { Work(); });
          } catch (const std::system_error&) {
            break;
          }
        }
        Work();
      });
    } catch (const std::system_error&) {
      // Fewer helpers, or none: the calling thread reads the rest in Finish.
    }
  }
  // Takes up to kBatch jobs (lock held); false when none is left.
  size_t Take(TJob* Batch) {
    const size_t k = std::min(kBatch, FJobs.size() - FNext);
    std::copy_n(FJobs.begin() + std::ptrdiff_t(FNext), k, Batch);
    FNext += k;
    return k;
  }
  void Run(const TJob* Batch, size_t Count) {
    try {
      for (size_t i = 0; i < Count; ++i)
        Batch[i].Slide->LoadFromXML(Batch[i].Element, FFolder, FMode, Batch[i].DrawnTransition);
    } catch (...) {
      std::lock_guard lock(FMutex);
      if (!FError) FError = std::current_exception();
    }
  }
  bool RunBatch() {
    TJob batch[kBatch];
    size_t k = 0;
    {
      std::lock_guard lock(FMutex);
      k = Take(batch);
    }
    if (k == 0) return false;
    Run(batch, k);
    return true;
  }
  void Work() {
    // Paths are checked against the reading thread's listing of the folder, not a listing of
    // this thread's own: that would read the folder again, and ask name by name meanwhile.
    const TStoredPathScope paths(FPaths);
    TJob batch[kBatch];
    for (;;) {
      size_t k = 0;
      {
        std::unique_lock lock(FMutex);
        ++FWaiting;
        FWake.wait(lock, [this] { return FClosed || FJobs.size() - FNext >= kBatch; });
        --FWaiting;
        if (FWoken > 0) --FWoken;
        k = Take(batch);
        if (k == 0) return;  // closed, nothing left
      }
      Run(batch, k);
    }
  }
  void Join() {
    for (std::thread& t : FThreads)
      if (t.joinable()) t.join();
    FThreads.clear();
  }
  // Nothing more is read: jobs not yet taken are dropped, the helpers end their batch.
  void Abandon() noexcept {
    {
      std::lock_guard lock(FMutex);
      FClosed = true;
      FNext = FJobs.size();
    }
    FWake.notify_all();
    Join();
  }

  const QString FFolder;
  const TShowModeXML FMode;
  const TStoredPathScope::TShared FPaths;
  std::mutex FMutex;
  std::condition_variable FWake;
  std::vector<TJob> FJobs;
  size_t FNext = 0;  // the first job not yet taken
  int FWaiting = 0;
  int FWoken = 0;  // wake-ups sent that no helper has answered yet
  TJob FGathered[kBatch];
  size_t FGatheredCount = 0;
  bool FClosed = false;
  bool FStarted = false;
  std::exception_ptr FError;
  std::vector<std::thread> FThreads;
};

}  // namespace

EProjectFormatError::EProjectFormatError() : std::runtime_error(MSG_BAD_PROJECT_FORMAT.toStdString()) {}
EProjectDamagedError::EProjectDamagedError() : std::runtime_error(MSG_PROJECT_DAMAGED.toStdString()) {}

// Slide -------------------------------------------------------------------------------------

const TShowFieldTable<TSlide>& TSlide::Fields() {
  using T = TSlide;
  static const TShowFieldTable<T> table = [] {
    TShowFieldTable<T> t;
    t.Field("Name", &T::Name, QString(), Str()).Field("Enabled", &T::ThemeEnabled, true, Bool());
    t.ComputedChild(
        "MaskFileName",
        [](const T& o, TProjectFile&, TElementDocXML* e, const QString& tag, const TXmlContext&) {
          WriteElement(e, tag,
                       o.EffectMask != -1 ? ProgramFolder() + QStringLiteral("Resources/Masks/") +
                                                QString::number(o.EffectMask) + QStringLiteral(".jpg")
                                          : QString());
        },
        [](T& o, const TElementDocXML* child, TXmlContext&) { o.MaskFileName = StringOfChild(child, QString()); });
    t.ComputedChild(
        "TimeInterval",
        [](const T& o, TProjectFile&, TElementDocXML* e, const QString& tag, const TXmlContext&) {
          WriteElement(e, tag, QString::number(o.TimeDelay));
        },
        [](T& o, const TElementDocXML* child, TXmlContext& ctx) {
          o.TimeDelay = int32_t(IntOfChild(child, ctx.Mode == smxTemplate ? 5000 : -1));
        });
    t.Field("EffectInterval", &T::EffectDelay, -1, Int());
    // The transition is not part of a slide template: a template slide keeps its own draw.
    t.ComputedChild(
        "EffectMask",
        [](const T& o, TProjectFile&, TElementDocXML* e, const QString& tag, const TXmlContext& ctx) {
          if (ctx.Mode == smxFileProject) WriteElement(e, tag, QString::number(o.EffectMask));
        },
        [](T& o, const TElementDocXML* child, TXmlContext& ctx) {
          if (ctx.Mode == smxFileProject) o.EffectMask = IntInOfChild(child, -1, kMaskCount - 1, -1);
        });
    t.ComputedChild(
        "2Passes",
        [](const T& o, TProjectFile&, TElementDocXML* e, const QString& tag, const TXmlContext& ctx) {
          if (ctx.Mode == smxFileProject) WriteElement(e, tag, BoolText(o.Effect2Passes));
        },
        [](T& o, const TElementDocXML* child, TXmlContext& ctx) {
          if (ctx.Mode == smxFileProject) o.Effect2Passes = BoolOfChild(child, false);
        });
    t.ComputedChild(
        "Effect",
        [](const T& o, TProjectFile&, TElementDocXML* e, const QString& tag, const TXmlContext& ctx) {
          if (ctx.Mode == smxFileProject) WriteElement(e, tag, QString::number(o.EffectIndex()));
        },
        // The random draw is the default, and stands for a number outside the transitions too.
        [](T& o, const TElementDocXML* child, TXmlContext& ctx) {
          if (ctx.Mode != smxFileProject) return;
          const int drawn = ctx.DrawnTransition >= 0 ? ctx.DrawnTransition : Random(kNoTransition);
          o.SetEffectIndex(IntInOfChild(child, 0, kTransitionCount - 1, drawn));
        });
    t.Computed(
        "CountObjects",
        [](const T& o, TProjectFile&, TElementDocXML* e, const QString& tag, const TXmlContext& ctx) {
          WriteElement(e, tag, QString::number(o.GetCountObjects()));
          for (int i = 0; i < o.GetCountObjects(); ++i)
            o.Objects[size_t(i)]->SaveToXML(e->AddElement(QStringLiteral("Object") + QString::number(i)), ctx.Folder,
                                            ctx.Mode);
        },
        [](T& o, TProjectFile&, const TElementDocXML* e, const QString& tag, TXmlContext& ctx) {
          // Never more objects than the element has children: a stored count cannot make us
          // search millions of names.
          const int64_t n = std::min<int64_t>(ReadIntElement(e, tag, 0), e != nullptr ? e->Count() : 0);
          // The first child named "Object" and the decimal form of each index, found in one pass:
          // looking each object up among all the children would be quadratic in a slide's
          // children.
          constexpr int64_t kOnStack = 16;
          const TElementDocXML* onStack[kOnStack] = {};
          std::vector<const TElementDocXML*> onHeap(size_t(n > kOnStack ? n : 0), nullptr);
          const std::span<const TElementDocXML*> byIndex(n > kOnStack ? onHeap.data() : onStack,
                                                         size_t(std::max<int64_t>(n, 0)));
          if (n > 0)
            for (const auto& c : e->Elements()) {
              const int64_t i = ObjectIndexOfName(c->Name());
              if (i >= 0 && i < n && byIndex[size_t(i)] == nullptr) byIndex[size_t(i)] = c.get();
            }
          for (const TElementDocXML* child : byIndex) {
            if (child == nullptr) continue;
            if (auto object = NewObjectOfType(int(ReadIntElement(child, QStringLiteral("Type"), 0)))) {
              object->LoadFromXML(child, ctx.Folder, ctx.Mode);
              o.AddObject(std::move(object));
            }
          }
          if (o.FindObject(otImage) < 0) o.AddObject(std::make_unique<TImageObject>());
        });
    t.Field("Index", &T::IndexSlide, 0, Int());
    return t;
  }();
  return table;
}

bool TSlide::LoadFromXML(const TElementDocXML* XML, const QString& Folder, TShowModeXML Mode) {
  LoadFields(Fields(), *this, XML, Folder, Mode);
  return true;
}

bool TSlide::LoadFromXML(const TElementDocXML* XML, const QString& Folder, TShowModeXML Mode, int DrawnTransition) {
  TXmlContext context{Folder, Mode, DrawnTransition};
  Fields().Load(*this, UnusedProjectFile(), XML, context);
  return true;
}

bool TSlide::SaveToXML(TElementDocXML* XML, const QString& Folder, TShowModeXML Mode) const {
  SaveFields(Fields(), *this, XML, Folder, Mode);
  return true;
}

namespace {

std::unique_ptr<TSlide> CopyThroughXml(const TSlide& Source, TSlide* Into) {
  TSimploXML doc;
  TElementDocXML* root = doc.CreateRoot(QStringLiteral("DublicateSlide"));
  Source.SaveToXML(root->AddElement(QStringLiteral("Slide")), QString(), smxFileProject);
  std::unique_ptr<TSlide> made;
  TSlide* target = Into;
  if (target == nullptr) {
    made = std::make_unique<TSlide>();
    target = made.get();
  }
  target->LoadFromXML(root->FirstChild(), QString(), smxFileProject);
  target->Parent = Source.Parent;
  return made;
}

}  // namespace

std::unique_ptr<TSlide> DuplicateSlide(const TSlide* Slide) {
  return Slide != nullptr ? CopyThroughXml(*Slide, nullptr) : nullptr;
}

void CopySlide(const TSlide* Source, TSlide* Dest) {
  if (Source != nullptr && Dest != nullptr) CopyThroughXml(*Source, Dest);
}

// Show settings ---------------------------------------------------------------------------

const TShowFieldTable<TSlideShow>& TSlideShow::SettingsFields() {
  using T = TSlideShow;
  const auto word = [](const char* tag, uint16_t T::*member, int32_t def, TShowFieldTable<T>& t) {
    t.Property(
        tag, [member](const T& o) { return int32_t(o.*member); },
        [member](T& o, int32_t v) { o.*member = uint16_t(v); }, def, Int());
  };
  static const TShowFieldTable<T> table = [&] {
    TShowFieldTable<T> t;
    t.Field("RandomSlides", &T::RandomSlides, false, Bool())
        .Field("StretchMode", &T::StretchMode, false, Bool())
        .Field("AutoMode", &T::AutoMode, true, Bool())
        .Field("ShowPlayer", &T::ShowPlayer, false, Bool())
        .Field("CursorMode", &T::CursorMode, 3000, Int())
        .Field("EventEndShow", &T::EventEndShow, eesExit, Enum<TEventEndShow>(3))
        .Field("DefaultInterval", &T::DefaultInterval, 4000, Int())
        .Field("DefaultEffectInterval", &T::DefaultEffectInterval, 1000, Int())
        .Field("FullScreen", &T::FullScreen, true, Bool());
    word("WindowWidth", &T::WindowWidth, 800, t);
    word("WindowHeight", &T::WindowHeight, 600, t);
    t.Field("ScreenProportion", &T::ScreenProportion, sp4_3, Enum<TScreenProportion>(kScreenProportionCount));
    word("BorderWidth", &T::BorderWidth, 0, t);
    word("BorderHeight", &T::BorderHeight, 0, t);
    t.Field("WindowTitle", &T::WindowTitle, QString(), Str()).Field("IconName", &T::IconName, QString(), Path());
    // Written for other readers; after a load the image border is always off.
    WriteOnly(t, "ImageBorder", [](const T& o) { return BoolText(o.ImageBorder); });
    WriteOnly(t, "ImageBorderColor", [](const T& o) { return QString::number(int32_t(o.ImageBorderColor.Value)); });
    WriteOnly(t, "ImageBorderWidth", [](const T& o) { return QString::number(o.ImageBorderWidth); });
    t.Field("FillStyle", &T::FillStyle, fsOneColor, Enum<TFillStyle>(3))
        .Field("FillColor1", &T::FillColor1, TColor(0), Color())
        .Field("FillColor2", &T::FillColor2, TColor(0x808080), Color())
        .Field("GradientStyle", &T::GradientStyle, TGradientStyle::gsCustom, Enum<TGradientStyle>(kGradientStyleValues))
        .Field("PictureName", &T::PictureName, QString(), Path())
        .Field("PictureStyle", &T::PictureStyle, psStretch, Enum<TPictureStyle>(2))
        .Field("RandomMusic", &T::RandomMusic, false, Bool())
        .Field("RepeatMusic", &T::RepeatMusic, false, Bool())
        .Field("BeginPlayMusic", &T::BeginPlayMusic, false, Bool())
        .Field("FaderEnabled", &T::FaderEnabled, false, Bool())
        .Field("FaderIn", &T::FaderIn, 3000, Int())
        .Field("FaderOut", &T::FaderOut, 3000, Int())
        .Field("OpenGLResampler", &T::OpenGLResampler, TResamplerType::rtDraft, Enum<TResamplerType>(4));
    t.Computed(
        "Effects",
        [](const T& o, TProjectFile&, TElementDocXML* e, const QString& tag, const TXmlContext& ctx) {
          o.EffectsObject.SaveToXML(e->AddElement(tag), ctx.Folder, ctx.Mode);
        },
        [](T& o, TProjectFile&, const TElementDocXML* e, const QString& tag, TXmlContext& ctx) {
          o.EffectsObject.LoadFromXML(FindChildElement(e, tag), ctx.Folder, smxFileProject);
        });
    t.Field("Password", &T::Password, QString(), Str());
    // The frame file is found and loaded by ReadSettings, after the window is read.
    WriteOnly(t, "ThemeName", [](const T& o) { return o.Theme.FileName; });
    WriteOnly(t, "ThemeNameMask",
              [](const T& o) { return o.Theme.FileName.isEmpty() ? QString() : ThemeMaskFileName(o.Theme.FileName); });
    const auto edge = [&t](const char* tag, float TFloatRect::*side) {
      t.Property(
          tag, [side](const T& o) { return Round(o.Theme.FrameLocation.*side); },
          [side](T& o, int32_t v) { o.Theme.FrameLocation.*side = float(v); }, 0, Int());
    };
    edge("ThemeRectL", &TFloatRect::Left);
    edge("ThemeRectT", &TFloatRect::Top);
    edge("ThemeRectR", &TFloatRect::Right);
    edge("ThemeRectB", &TFloatRect::Bottom);
    t.Property(
        "ThemeAll", [](const T& o) { return o.Theme.AllEffectsUsed; }, [](T& o, bool v) { o.Theme.AllEffectsUsed = v; },
        true, Bool());
    t.Field("AutoText", &T::AutoTextEnabled, false, Bool()).Field("AutoTextPos", &T::AutoTextPosition, 0, IntIn(0, 8));
    t.Computed(
        "AutoTextObject",
        [](const T& o, TProjectFile&, TElementDocXML* e, const QString& tag, const TXmlContext& ctx) {
          o.AutoText.SaveToXML(e->AddElement(tag), ctx.Folder, ctx.Mode);
        },
        [](T& o, TProjectFile&, const TElementDocXML* e, const QString& tag, TXmlContext& ctx) {
          if (const TElementDocXML* child = FindChildElement(e, tag))
            o.AutoText.LoadFromXML(child, ctx.Folder, smxFileProject);
        });
    return t;
  }();
  return table;
}

void TSlideShow::ReadSettings(const TElementDocXML* Element, const QString& Folder) {
  LoadFields(SettingsFields(), *this, Element, Folder, smxFileProject);
  ImageBorder = false;
  ImageBorderColor = TColor(0xFFFFFF);
  ImageBorderWidth = 0;
  // A frame named by another machine is looked for under this program's Themes folder: first
  // as stored, then as its category folder and file name.
  const QString stored = ReadStringElement(Element, QStringLiteral("ThemeName"), QString());
  QString path = ResolveStoredPath(stored, Folder);
  if (!path.isEmpty() && !QFileInfo(ToInternalSeparators(path)).isFile()) {
    path = ThemesFolder() + ToInternalSeparators(stored);
    if (!QFileInfo(path).isFile()) {
      const QString internal = ToInternalSeparators(stored);
      const QString folder = internal.left(std::max(0, LastPathSeparator(internal)));
      path = ThemesFolder() + folder.mid(LastPathSeparator(folder) + 1) + "/" +
             internal.mid(LastPathSeparator(internal) + 1);
    }
  }
  SetThemeName(path);
}

void TSlideShow::ReadSlide(const TElementDocXML* Element, const QString& Folder, TShowModeXML Mode) {
  auto slide = std::make_unique<TSlide>();
  // The slide joins its show once read: while it reads it is in no list and has no frame, so
  // its setters have nothing to tell the show, and asking the show for its place on every
  // slide made reading a project quadratic in its slides.
  slide->LoadFromXML(Element, Folder, Mode);
  AddSlide(std::move(slide), false);
}

void TSlideShow::ReadMusicTrack(const TElementDocXML* Element, const QString& Folder, TShowModeXML Mode) {
  auto sound = std::make_unique<TSoundObject>();
  sound->LoadFromXML(Element, Folder, Mode);
  if (sound->ObjectType() != otSound) return;
  Tracks.push_back(std::move(sound));
}

// Writing ------------------------------------------------------------------------------------

void TSlideShow::SaveToText(QString& Text, const QString& Folder, TShowModeXML Mode) const {
  TSimploXML doc;
  TElementDocXML* root = doc.CreateRoot(kRootName);
  SaveFields(SettingsFields(), *this, root->AddElement(QStringLiteral("Settings")), Folder, Mode);
  for (const auto& track : Tracks) track->SaveToXML(root->AddElement(QStringLiteral("MusicTrack")), Folder, Mode);
  for (const auto& slide : Slides) slide->SaveToXML(root->AddElement(QStringLiteral("Slide")), Folder, Mode);
  Text = doc.AsString();
}

void TSlideShow::SaveToStream(QIODevice& Stream, const QString& Folder, TShowModeXML Mode) const {
  QString text;
  SaveToText(text, Folder, Mode);
  Stream.write(EncodeUtf16LEWithBom(NormalizeLineBreaks(text)));
}

bool TSlideShow::SaveToFile(const QString& FileName) {
  QSaveFile file(FileName);
  // The system's reason of the step that failed: Qt's own text for a full disk is often
  // "Unknown error".
  errno = 0;
  if (file.open(QIODevice::WriteOnly)) {
    const QString folder = ExtractParentPath(ToInternalSeparators(FileName));
    QString text;
    SaveToText(text, folder, smxFileProject);
    const QByteArray bytes = EncodeUtf16LEWithBom(NormalizeLineBreaks(text));
    errno = 0;
    if (file.write(bytes) == bytes.size() && file.commit()) {
      FileProject = FileName;
      Modified = false;
      return true;
    }
  }
  const QString error = WriteFailureText(errno, file.errorString());
  file.cancelWriting();
  ShowMessageBox(MSG_ERROR_WRITE + "\r\n" + error, MB_OK | MB_ICONERROR);
  return false;
}

// Reading ------------------------------------------------------------------------------------

void TSlideShow::LoadFromStream(QIODevice& Stream, const QString& Folder, TShowModeXML Mode) {
  LoadFromText(DocumentText(Stream.readAll()), Folder, Mode);
}

void TSlideShow::LoadFromText(const QString& Text, const QString& Folder, TShowModeXML Mode) {
  if (!Text.startsWith(QStringLiteral("<?xml"))) throw EProjectFormatError();
  ReadProject([&Text](TSimploXML& Doc) { return Doc.LoadFromString(Text); }, Folder, Mode);
}

void TSlideShow::ReadProject(const std::function<bool(TSimploXML&)>& Parse, const QString& Folder, TShowModeXML Mode) {
  InitCaptionMacros();
  // The document's folder is read while the text is parsed: its paths are checked against it.
  const TStoredPathScope storedPaths(Folder);
  TProgressScope progressScope(ProgressForm);
  // A pass of the event loop before every child cost as much as reading the slide: the window
  // is served every few milliseconds while the text is parsed, and at the first child and then
  // every few milliseconds after. The bar and Stop are still seen before every child.
  constexpr int64_t kEventPassMs = 8;
  const IClock& clock = LoadClock != nullptr ? *LoadClock : SystemClock();
  int64_t lastPass = clock.NowMs();
  const auto stopped = [this] { return ProgressForm != nullptr && ProgressForm->Stop(); };

  // The project is read into a show of its own and taken over only when it was read whole.
  TSlideShow loaded;
  loaded.NewProject();
  // Each slide is handed to the readers as the parser ends its element, so the slides are read
  // alongside the parse rather than after it, while their elements are still in the cache. A
  // slide joins the show in the walk below, in document order, as any other child.
  struct TReadEarly {
    const TElementDocXML* Element;
    std::unique_ptr<TSlide> Slide;
  };
  std::vector<TReadEarly> early;
  bool cut = false;  // Stop was seen while parsing
  TSimploXML doc;
  TSlideReaders readers(Folder, Mode);  // ends before the elements and slides it works on
  doc.OnRootChildEnd = [&](const TElementDocXML& Root, const TElementDocXML& Child) {
    if (Root.Name() != kRootName) return false;  // no project: refused below
    if (Child.Name() == u"Slide") {
      auto slide = std::make_unique<TSlide>();
      // The draw a reading makes for a missing or unknown transition, in document order.
      const int drawn = Mode == smxFileProject ? Random(kNoTransition) : -1;
      readers.Add(&Child, slide.get(), drawn);
      early.push_back({&Child, std::move(slide)});
    }
    if (clock.NowMs() - lastPass >= kEventPassMs) {
      QCoreApplication::processEvents();
      lastPass = clock.NowMs();
      cut = stopped();
    }
    return !cut;
  };
  if (!Parse(doc)) throw std::bad_alloc();
  doc.OnRootChildEnd = nullptr;
  if (!cut) readers.Finish();
  if (cut) {
    NewProject();
    return;
  }
  const TElementDocXML* root = doc.Root();
  if (root == nullptr || root->Name() != kRootName || root->Count() == 0) throw EProjectFormatError();
  // Our writer always closes the root: a document that stops before that was cut short (a
  // full disk, a broken copy) and would open as a project missing its end.
  if (!doc.Complete()) throw EProjectDamagedError();

  const int n = root->Count();
  loaded.Slides.reserve(size_t(n));
  loaded.ImageFiles.reserve(n);
  size_t nextEarly = 0;
  for (int i = 0; i < n; ++i) {
    if (i == 0 || clock.NowMs() - lastPass >= kEventPassMs) {
      QCoreApplication::processEvents();
      lastPass = clock.NowMs();
    }
    if (ProgressForm != nullptr) {
      ProgressForm->SetPosition(Round(double(i) / n * 100));
      if (ProgressForm->Stop()) break;
    }
    const TElementDocXML* child = root->Element(i);
    if (child->Name() == QStringLiteral("Settings")) {
      loaded.ReadSettings(child, Folder);
    } else if (child->Name() == QStringLiteral("Slide")) {
      if (nextEarly < early.size() && early[nextEarly].Element == child)
        loaded.AddSlide(std::move(early[nextEarly++].Slide), false);
      else
        loaded.ReadSlide(child, Folder, Mode);
    } else if (child->Name() == QStringLiteral("MusicTrack")) {
      loaded.ReadMusicTrack(child, Folder, Mode);
    }
  }
  if (stopped()) {
    NewProject();
    return;
  }
  TakeProjectFrom(loaded);
  if (CountSlides() > 0 && TimeLine != nullptr) TimeLine->SelectFrame(0, true);
}

void TSlideShow::TakeProjectFrom(TSlideShow& Other) {
  NewProject();
  SettingsFields().Copy(*this, Other);
  ImageBorder = Other.ImageBorder;
  ImageBorderColor = Other.ImageBorderColor;
  ImageBorderWidth = Other.ImageBorderWidth;
  EffectsObject.Assign(&Other.EffectsObject);
  TTextObject::Fields().Copy(AutoText, Other.AutoText);
  Theme.FileName = Other.Theme.FileName;
  Theme.FrameLocation = Other.Theme.FrameLocation;
  Theme.AllEffectsUsed = Other.Theme.AllEffectsUsed;
  Theme.TakeBitmap(Other.Theme);
  Slides = std::move(Other.Slides);
  Tracks = std::move(Other.Tracks);
  ImageFiles = Other.ImageFiles;
  Renumber(0);
  Modified = Other.Modified;
  if (TimeLine == nullptr) return;
  static constexpr int kRatios[kScreenProportionCount][2] = {{4, 3}, {5, 4}, {16, 9}, {16, 10}, {15, 9}, {15, 10}};
  TimeLine->SetStoryBoardRatioX(kRatios[ScreenProportion][0]);
  TimeLine->SetStoryBoardRatioY(kRatios[ScreenProportion][1]);
  TimeLine->LockOnChange();
  // Every cell at once with its placeholder; the pictures are made in the background.
  for (int i = 0; i < CountSlides(); ++i) TimeLine->AddFrame(CreateTimelineFrame(GetSlide(i), *this, TBitmap32()));
  for (const auto& sound : Tracks) {
    auto bar = std::make_unique<TMusicTrack>(&TimeLine->TrackList());
    bar->FileName = sound->Params.FileName;
    bar->Duration = sound->Params.Duration;
    bar->CutBegin = sound->Params.CutBegin;
    bar->CutEnd = sound->Params.CutEnd;
    TimeLine->TrackList().AddTrack(std::move(bar));
  }
  TimeLine->UnlockOnChange();
  StartThumbnails();
}

QString TSlideShow::LoadFromFile(const QString& FileName) {
  if (FileName.isEmpty() || !QFileInfo::exists(FileName)) return MSG_FILE_NOT_FOUND;
  try {
    const QString folder = ExtractParentPath(ToInternalSeparators(FileName));
    // Begun before the file is read, so the photos' folder is read alongside it.
    const TStoredPathScope storedPaths(folder);
    TBoundedRead read = ReadRegularFile(FileName, kProjectFileLimit);
    if (read.Result != TReadResult::Ok) return ReadFailureText(read);
    // The program's own form is parsed where its bytes lie, without a decoded copy.
    QStringView view;
    if (DocumentTextView(read.Bytes, view)) {
      if (!view.startsWith(u"<?xml")) throw EProjectFormatError();
      ReadProject([&read](TSimploXML& Doc) { return Doc.LoadFromBytes(read.Bytes); }, folder, smxFileProject);
    } else {
      LoadFromText(DocumentText(std::move(read.Bytes)), folder, smxFileProject);
    }
    QString result;
    if (ProgressForm != nullptr && ProgressForm->Stop())
      result = MSG_ABORT_LOAD_PROJECT;
    else
      FileProject = FileName;
    Modified = false;
    return result;
  } catch (const EProjectDamagedError&) {
    return MSG_PROJECT_DAMAGED;
  } catch (const std::bad_alloc&) {
    return MSG_OUT_OF_MEMORY;
  } catch (const std::exception& e) {
    return MSG_FILE_NOT_FOUND + "\r\n" + QString::fromStdString(e.what());
  }
}
