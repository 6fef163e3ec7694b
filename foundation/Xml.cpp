#include "foundation/Xml.h"

#include "foundation/FileUtils.h"

#include "platform/core/BoundedRead.h"
#include "platform/core/TextCodec.h"

#include <QFile>

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <concepts>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// ---------------------------------------------------------------------------------------------
// Element storage

namespace {

// Every element's storage starts with a tag saying where it came from, so that one delete
// serves elements made one by one and elements the reader placed in an arena.
enum : std::uintptr_t { kFromHeap = 0, kArenaLive = 1, kArenaGone = 2 };
constexpr size_t kHeader = 8;  // a word: the element needs no more than its own alignment
constexpr size_t kSlot = (kHeader + sizeof(TElementDocXML) + 7) / 8 * 8;
static_assert(alignof(TElementDocXML) <= kHeader && alignof(std::unique_ptr<TElementDocXML>) <= kHeader);

std::atomic<std::uint64_t> gEdits{0};

inline std::uintptr_t& TagOf(void* element) {
  return *reinterpret_cast<std::uintptr_t*>(static_cast<std::byte*>(element) - kHeader);
}

// String references given back many at a time. Freeing a parsed tree lets go of one reference
// per name and per text, nearly all of them to a few shared names and text blocks, and one
// atomic step each would cost more than the rest of the freeing. A small table keyed by the
// string data counts them; each count is given back in one step, freeing the data if it was the last.
class TReleaseBatch {
 public:
  TReleaseBatch() = default;
  TReleaseBatch(const TReleaseBatch&) = delete;
  TReleaseBatch& operator=(const TReleaseBatch&) = delete;
  ~TReleaseBatch() {
    for (TSlot& slot : FSlots) Flush(slot);
  }

  // Takes over the string's reference; the string is left empty.
  void Take(QString& s) {
    Count(s);
    std::construct_at(&s);  // the reference now belongs to the count, so no destructor runs
  }
  // Takes over the reference of a string whose storage goes without its destructor.
  void Count(const QString& s) {
    QTypedArrayData<char16_t>* d = const_cast<QString&>(s).data_ptr().d_ptr();
    if (!d) return;  // no shared data: nothing to give back
    TSlot& slot = FSlots[(reinterpret_cast<std::uintptr_t>(d) >> 4) & (kSlots - 1)];
    if (slot.D != d) {
      Flush(slot);
      slot.D = d;
    }
    ++slot.Count;
  }

 private:
  static constexpr size_t kSlots = 256;
  struct TSlot {
    QTypedArrayData<char16_t>* D = nullptr;
    int Count = 0;
  };
  static void Flush(TSlot& slot) {
    if (slot.D && slot.D->ref_.fetchAndSubOrdered(slot.Count) == slot.Count)
      QTypedArrayData<char16_t>::deallocate(slot.D);
    slot = TSlot{};
  }
  std::array<TSlot, kSlots> FSlots{};
};

}  // namespace

// Blocks of element slots, handed out in order and freed together: the elements of a parsed
// document are made together and die together, so one allocation serves thousands of them.
struct TArenaDocXML {
  struct TBlock {
    std::unique_ptr<std::byte[]> Slots;
    std::byte* Used;  // end of the slots handed out (of the last block: Next)
  };
  std::vector<TBlock> Blocks;
  // Child lists: blocks of bytes handed out in order; a long list gets a block of its own.
  std::vector<std::unique_ptr<std::byte[]>> ListBlocks;
  std::byte* ListNext = nullptr;
  std::byte* ListEnd = nullptr;

  void* TakeBytes(size_t bytes) {
    bytes = (bytes + 15) / 16 * 16;
    if (size_t(ListEnd - ListNext) < bytes) [[unlikely]]
      return GrowLists(bytes);
    std::byte* p = ListNext;
    ListNext += bytes;
    return p;
  }
  [[gnu::noinline]] void* GrowLists(size_t bytes) {
    constexpr size_t kListBlock = 64 * 1024;
    ListBlocks.reserve(ListBlocks.size() + 1);  // room first: a failure cannot leak the block
    if (bytes > kListBlock / 4) {
      ListBlocks.push_back(std::make_unique_for_overwrite<std::byte[]>(bytes));
      return ListBlocks.back().get();
    }
    ListBlocks.push_back(std::make_unique_for_overwrite<std::byte[]>(kListBlock));
    ListNext = ListBlocks.back().get() + bytes;
    ListEnd = ListBlocks.back().get() + kListBlock;
    return ListBlocks.back().get();
  }

  // The string references the reader handed out, by string data: given back by count when no
  // element was touched after the parse (Untouched), else element by element.
  std::vector<std::pair<QTypedArrayData<char16_t>*, int>> Handed;
  bool Irregular = false;       // the reader itself replaced a text it had given
  bool Parsed = false;          // the parse ran to its end
  std::uint64_t EditsSeen = 0;  // gEdits when the parse ended
  bool Untouched() const { return Parsed && !Irregular && gEdits.load(std::memory_order_relaxed) == EditsSeen; }
  // Notes references handed out; when memory runs out the elements give theirs back one by one.
  void Hand(QTypedArrayData<char16_t>* d, int count) noexcept {
    if (d == nullptr || count == 0) return;
    try {
      Handed.emplace_back(d, count);
    } catch (...) {
      Irregular = true;
    }
  }

  std::byte* Next = nullptr;  // the next free slot of the last block
  std::byte* End = nullptr;
  size_t BlockSlots = 256;

  void* Take() {
    if (Next == End) [[unlikely]]
      Grow();
    std::byte* slot = Next;
    Next += kSlot;
    *reinterpret_cast<std::uintptr_t*>(slot) = kArenaLive;
    return slot + kHeader;
  }
  [[gnu::noinline]] void Grow() {
    Blocks.reserve(Blocks.size() + 1);  // room first: a failure cannot leak the block
    if (!Blocks.empty()) Blocks.back().Used = Next;
    auto storage = std::make_unique_for_overwrite<std::byte[]>(BlockSlots * kSlot);
    std::byte* begin = storage.get();
    Blocks.push_back(TBlock{std::move(storage), begin});
    Next = begin;
    End = begin + BlockSlots * kSlot;
    BlockSlots = std::min<size_t>(BlockSlots * 2, 16384);
  }

  // Destroys every element still alive in the arena, in storage order rather than as a tree:
  // no walk, no stack. Each first lets go of its arena children (destroyed in this same pass)
  // and keeps the ones made one by one, which its destructor frees with their subtrees.
  static void LetGoOfArenaChildren(TElementDocXML& e) {
    if (!e.FAddedChildren) {
      // All the reader's, in a list from the arena: forgotten rather than freed.
      std::construct_at(&e.FElements);
      return;
    }
    std::erase_if(e.FElements, [](std::unique_ptr<TElementDocXML>& c) {
      if (TagOf(c.get()) == kFromHeap) return false;
      (void)c.release();
      return true;
    });
  }
  void DestroyAll(TElementDocXML& owner) {
    if (!Blocks.empty()) Blocks.back().Used = Next;
    LetGoOfArenaChildren(owner);
    const bool untouched = Untouched();
    // The owner outlives the arena: its list moves to the heap (it is empty unless elements
    // were added to the owner itself).
    if (owner.FElements.empty()) {
      owner.FElements = TElementListDocXML();
    } else {
      TElementListDocXML kept(std::make_move_iterator(owner.FElements.begin()),
                              std::make_move_iterator(owner.FElements.end()));
      owner.FElements.swap(kept);
    }
    if (untouched) {
      // Every element is the reader's, holding what the reader gave it: no walk.
      for (const auto& [d, count] : Handed)
        if (d->ref_.fetchAndSubOrdered(count) == count) QTypedArrayData<char16_t>::deallocate(d);
      Handed.clear();
      return;
    }
    Handed.clear();
    TReleaseBatch strings;
    for (TBlock& block : Blocks)
      for (std::byte* slot = block.Slots.get(); slot < block.Used; slot += kSlot) {
        __builtin_prefetch(slot + 8 * kSlot);  // the pass reads megabytes in order
        auto& tag = *reinterpret_cast<std::uintptr_t*>(slot);
        if (tag != kArenaLive) continue;
        auto* e = reinterpret_cast<TElementDocXML*>(slot + kHeader);
        if (!e->FAddedChildren) {
          // Only the reader's children, in a list from the arena: the element's name and text
          // hold its only references outside the arena, so it goes with its storage, unwritten.
          strings.Count(e->FName);
          strings.Count(e->FText);
          continue;
        }
        LetGoOfArenaChildren(*e);
        strings.Take(e->FName);
        strings.Take(e->FText);
        e->~TElementDocXML();
        tag = kArenaGone;
      }
  }
};

namespace {

// The arena the reader's child lists come from while it hands a list over; none otherwise.
thread_local TArenaDocXML* tListArena = nullptr;

// Lists allocated while it lives come from the arena.
class TListArenaScope {
 public:
  explicit TListArenaScope(TArenaDocXML& Arena) : FPrevious(tListArena) { tListArena = &Arena; }
  ~TListArenaScope() { tListArena = FPrevious; }
  TListArenaScope(const TListArenaScope&) = delete;
  TListArenaScope& operator=(const TListArenaScope&) = delete;

 private:
  TArenaDocXML* FPrevious;
};

}  // namespace

void* TListStorageDocXML::Allocate(std::size_t Bytes) {
  std::byte* base;
  std::uintptr_t tag;
  if (TArenaDocXML* arena = tListArena) {
    base = static_cast<std::byte*>(arena->TakeBytes(Bytes + kHeader));
    tag = kArenaLive;
  } else {
    base = static_cast<std::byte*>(::operator new(Bytes + kHeader));
    tag = kFromHeap;
  }
  *reinterpret_cast<std::uintptr_t*>(base) = tag;
  return base + kHeader;
}

void TListStorageDocXML::Free(void* Ptr) noexcept {
  if (Ptr && TagOf(Ptr) == kFromHeap) ::operator delete(static_cast<std::byte*>(Ptr) - kHeader);
}

void* TElementDocXML::operator new(std::size_t Size) {
  std::byte* base = static_cast<std::byte*>(::operator new(Size + kHeader));
  *reinterpret_cast<std::uintptr_t*>(base) = kFromHeap;
  return base + kHeader;
}

void* TElementDocXML::operator new(std::size_t Size, TArenaDocXML& Arena) {
  Q_ASSERT(Size + kHeader <= kSlot);
  (void)Size;
  return Arena.Take();
}

void TElementDocXML::operator delete(void* Ptr) noexcept {
  if (!Ptr) return;
  std::uintptr_t& tag = TagOf(Ptr);
  if (tag == kFromHeap)
    ::operator delete(static_cast<std::byte*>(Ptr) - kHeader);
  else {
    TElementDocXML::NoteEdit();
    tag = kArenaGone;  // the arena frees the storage with its block
  }
}

void TElementDocXML::operator delete(void* Ptr, TArenaDocXML&) noexcept {
  TElementDocXML::NoteEdit();
  TagOf(Ptr) = kArenaGone;
}

void TElementDocXML::NoteEdit() noexcept { gEdits.fetch_add(1, std::memory_order_relaxed); }

// ---------------------------------------------------------------------------------------------
// Elements

TElementDocXML::~TElementDocXML() { Clear(); }

TElementDocXML* TElementDocXML::Element(int Index) const {
  if (Index < 0 || Index >= Count()) return nullptr;
  return FElements[static_cast<size_t>(Index)].get();
}

TElementDocXML* TElementDocXML::AddElement(const QString& ElementName) {
  NoteEdit();
  FAddedChildren = true;
  FElements.push_back(std::make_unique<TElementDocXML>(ElementName));
  return FElements.back().get();
}

TElementDocXML* TElementDocXML::AddElement(QString&& ElementName) {
  NoteEdit();
  FAddedChildren = true;
  FElements.push_back(std::make_unique<TElementDocXML>(std::move(ElementName)));
  return FElements.back().get();
}

TBlockDocXML TElementDocXML::ElementsByName(const QString& ElementName) const {
  TBlockDocXML result;
  for (const auto& e : FElements)
    if (e->FName == ElementName) result.push_back(e.get());
  return result;
}

// Frees the subtree without recursion, so that a deeply nested document read from a file
// cannot exhaust the stack.
void TElementDocXML::Clear() {
  if (FElements.empty()) return;
  NoteEdit();
  TElementListDocXML pending = std::move(FElements);
  FElements.clear();
  while (!pending.empty()) {
    std::unique_ptr<TElementDocXML> e = std::move(pending.back());
    pending.pop_back();
    for (auto& c : e->FElements) pending.push_back(std::move(c));
    e->FElements.clear();
  }
}

bool TElementDocXML::Delete(int Index) {
  if (Index < 0 || Index >= Count()) return false;
  NoteEdit();
  std::unique_ptr<TElementDocXML> gone = std::move(FElements[static_cast<size_t>(Index)]);
  FElements.erase(FElements.begin() + Index);
  return true;
}

// ---------------------------------------------------------------------------------------------
// Tokenizer

namespace {

constexpr QStringView kDeclaration = u"<?xml version=\"1.0\" encoding=\"UTF-16\"?>";

inline qsizetype Find(const char16_t* s, qsizetype from, qsizetype n, char16_t c) {
  qsizetype i = from;
#if defined(__SSE2__)
  const __m128i needle = _mm_set1_epi16(short(c));
  for (; i + 8 <= n; i += 8) {
    const unsigned hit =
        unsigned(_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i)), needle)));
    if (hit) return i + std::countr_zero(hit) / 2;
  }
#endif
  const char16_t* p = std::find(s + i, s + n, c);
  return p - s;
}

// Copies the first and the last K bytes of a run of K to 2K bytes, which between them cover it.
template <size_t K>
inline void CopyEnds(std::byte* to, const std::byte* from, size_t bytes) {
  std::byte head[K], tail[K];
  std::memcpy(head, from, K);
  std::memcpy(tail, from + bytes - K, K);
  std::memcpy(to, head, K);
  std::memcpy(to + bytes - K, tail, K);
}

// Copies n characters. Most texts of a document are a few characters long, where a library
// call costs more than the copy: up to 32 characters take two overlapping moves.
inline void CopyChars(char16_t* d, const char16_t* s, qsizetype n) {
  auto* to = reinterpret_cast<std::byte*>(d);
  const auto* from = reinterpret_cast<const std::byte*>(s);
  const size_t bytes = size_t(n) * sizeof(char16_t);
  if (n > 32)
    std::memcpy(to, from, bytes);
  else if (n > 16)
    CopyEnds<32>(to, from, bytes);
  else if (n > 8)
    CopyEnds<16>(to, from, bytes);
  else if (n > 4)
    CopyEnds<8>(to, from, bytes);
  else if (n > 1)
    CopyEnds<4>(to, from, bytes);
  else if (n == 1)
    *d = *s;
}

// Names are short: whole steps of four or eight characters (the last step overlapping the one
// before) beat a library call.
inline bool SameChars(const char16_t* a, const char16_t* b, qsizetype n) {
  if (n < 4) {
    for (qsizetype i = 0; i < n; ++i)
      if (a[i] != b[i]) return false;
    return true;
  }
  const auto four = [](const char16_t* p) {
    std::uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
  };
  if (n <= 8) return four(a) == four(b) && four(a + n - 4) == four(b + n - 4);
#if defined(__SSE2__)
  const auto same8 = [](const char16_t* x, const char16_t* y) {
    const __m128i vx = _mm_loadu_si128(reinterpret_cast<const __m128i*>(x));
    const __m128i vy = _mm_loadu_si128(reinterpret_cast<const __m128i*>(y));
    return _mm_movemask_epi8(_mm_cmpeq_epi16(vx, vy)) == 0xFFFF;
  };
  for (qsizetype i = 0; i + 8 < n; i += 8)
    if (!same8(a + i, b + i)) return false;
  return same8(a + n - 8, b + n - 8);
#else
  for (qsizetype i = 0; i + 4 < n; i += 4)
    if (four(a + i) != four(b + i)) return false;
  return four(a + n - 4) == four(b + n - 4);
#endif
}

// What a run of the source holds, found in the same pass that finds its end: whether any
// character is above a space (a run of blanks is no token), whether it has an "&" (the only
// kind of run that needs decoding) and, where the source's line breaks are still to be made
// CR LF, whether it may have a CR or an LF (it has a character at or below a space; most runs
// have none, and those that do are looked at again).
struct TRunScan {
  qsizetype End;  // the stop character's position, or the text's size
  bool Inked;
  bool Amp;
  bool Low = false;
};

// Scans from `from` to the first `stop`, eight characters a step where the machine can.
template <bool kBreaks = false>
inline TRunScan ScanRun(const char16_t* s, qsizetype from, qsizetype n, char16_t stop) {
  qsizetype i = from;
  bool inked = false, amp = false, low = false;
#if defined(__SSE2__)
  const __m128i stops = _mm_set1_epi16(short(stop));
  const __m128i amps = _mm_set1_epi16(short(u'&'));
  const __m128i spaces = _mm_set1_epi16(short(u' '));
  const __m128i zero = _mm_setzero_si128();
  // Nearly every run is ordinary characters up to its stop: one test a block finds the first
  // character that is anything else. When that is the stop, the run is inked when it is not
  // empty and has neither an "&" nor a blank; else the run is looked at closely from that block.
  for (; i + 8 <= n; i += 8) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
    const __m128i special = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(v, stops), _mm_cmpeq_epi16(v, amps)),
                                         _mm_cmpeq_epi16(_mm_subs_epu16(v, spaces), zero));
    const unsigned first = unsigned(_mm_movemask_epi8(special));
    if (first == 0) {
      inked = true;
      continue;
    }
    const unsigned hit = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi16(v, stops)));
    if ((first & (0u - first) & hit) != 0) {
      const int at = std::countr_zero(first) / 2;
      return TRunScan{i + at, inked || at > 0, false, false};
    }
    break;
  }
  for (; i + 8 <= n; i += 8) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
    const unsigned hit = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi16(v, stops)));
    // Characters above a space: subtracting a space without wrapping leaves them non-zero.
    const unsigned ink = ~unsigned(_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_subs_epu16(v, spaces), zero))) & 0xFFFFu;
    const unsigned amp8 = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi16(v, amps)));
    if (hit) {
      const int at = std::countr_zero(hit);
      const unsigned before = (1u << at) - 1;  // the lanes ahead of the stop
      return TRunScan{i + at / 2, inked || (ink & before) != 0, amp || (amp8 & before) != 0,
                      kBreaks && (low || (~ink & before) != 0)};
    }
    inked = inked || ink != 0;
    amp = amp || amp8 != 0;
    if constexpr (kBreaks) low = low || ink != 0xFFFFu;
  }
#endif
  for (; i < n; ++i) {
    const char16_t c = s[i];
    if (c == stop) break;
    inked = inked || c > u' ';
    amp = amp || c == u'&';
    if constexpr (kBreaks) low = low || c <= u' ';
  }
  return TRunScan{i, inked, amp, low};
}

bool HasBreak(QStringView v) {
  for (QChar c : v)
    if (c.unicode() == u'\r' || c.unicode() == u'\n') return true;
  return false;
}

// Appends v with every CR LF, lone CR and lone LF made CR LF, as a file's text is read. A run
// of the source may be made so on its own: each ends before a "<", ">" or "]]>", so no CR LF
// of the whole text is cut in two.
void AppendLines(QString& out, QStringView v) {
  const char16_t* s = v.utf16();
  const qsizetype n = v.size();
  qsizetype run = 0;
  for (qsizetype i = 0; i < n; ++i) {
    const char16_t c = s[i];
    if (c != u'\r' && c != u'\n') continue;
    out.append(QStringView(s + run, i - run));
    if (c == u'\r' && i + 1 < n && s[i + 1] == u'\n') ++i;
    out.append(u"\r\n");
    run = i + 1;
  }
  out.append(QStringView(s + run, n - run));
}

inline char16_t LowerAscii(char16_t c) { return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c; }

bool IsCDataStart(const char16_t* s, qsizetype at, qsizetype n) {
  static constexpr char16_t kOpen[] = u"<![cdata[";
  if (n - at < 9) return false;
  for (int k = 0; k < 9; ++k)
    if (LowerAscii(s[at + k]) != kOpen[k]) return false;
  return true;
}

qsizetype FindCDataEnd(const char16_t* s, qsizetype from, qsizetype n) {
  for (qsizetype i = from; i + 2 < n; ++i) {
    i = Find(s, i, n - 2, u']');
    if (i >= n - 2) break;
    if (s[i + 1] == u']' && s[i + 2] == u'>') return i;
  }
  return -1;
}

// The buffer of the tokenizer: a contiguous run of the source, preceded by owned text when
// CDATA sections made it non-contiguous.
struct TBuffer {
  QStringView Owned;
  QStringView Run;

  qsizetype size() const { return Owned.size() + Run.size(); }
  char16_t at(qsizetype i) const { return i < Owned.size() ? Owned[i].unicode() : Run[i - Owned.size()].unicode(); }
};

bool AllBlank(QStringView v) {
  for (QChar c : v)
    if (c.unicode() > u' ') return false;
  return true;
}

// Copies v to d decoding "&lt;" and "&gt;" (one pass gives the same result as replacing all
// "&lt;" first and then all "&gt;": neither replacement can form the other's pattern).
char16_t* CopyDecoded(char16_t* d, QStringView v) {
  const char16_t* s = v.utf16();
  const qsizetype n = v.size();
  qsizetype i = 0;
  const auto entity = [&] {  // at an "&"
    if (i + 3 < n && s[i + 2] == u't' && s[i + 3] == u';' && (s[i + 1] == u'l' || s[i + 1] == u'g')) {
      *d++ = s[i + 1] == u'l' ? u'<' : u'>';
      i += 4;
    } else {
      *d++ = u'&';
      i += 1;
    }
  };
#if defined(__SSE2__)
  // Eight characters are stored at once, then the output is cut back to the first "&": the
  // output never runs ahead of the input, so the stores stay within the output's length.
  const __m128i amps = _mm_set1_epi16(short(u'&'));
  while (i + 8 <= n) {
    const __m128i v8 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d), v8);
    const unsigned hit = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi16(v8, amps)));
    if (!hit) {
      i += 8;
      d += 8;
      continue;
    }
    const int at = std::countr_zero(hit) / 2;
    i += at;
    d += at;
    entity();
  }
#endif
  while (i < n) {
    if (s[i] == u'&') {
      entity();
    } else {
      *d++ = s[i++];
    }
  }
  return d;
}

// The text with "&lt;" and "&gt;" decoded.
QString Decoded(QStringView v) {
  QString out(v.size(), Qt::Uninitialized);
  char16_t* begin = reinterpret_cast<char16_t*>(out.data());
  out.truncate(CopyDecoded(begin, v) - begin);
  return out;
}

// Emits the buffer as a token unless it is blank or a declaration. The sink gets a view that
// is valid only during the call: of the source when nothing needs decoding, else of scratch.
template <class Sink>
void Emit(bool isTag, const TBuffer& b, QString& scratch, Sink& sink) {
  if (AllBlank(b.Owned) && AllBlank(b.Run)) return;
  if (b.size() >= 4 && b.at(0) == u'?' && b.at(1) == u'x' && b.at(2) == u'm' && b.at(3) == u'l') return;
  // Runs are short: a plain loop beats a library call per token.
  if (b.Owned.isEmpty() && Find(b.Run.utf16(), 0, b.Run.size(), u'&') == b.Run.size()) {
    sink(isTag, b.Run, false);
    return;
  }
  // An entity may span the joint of a CDATA section and the text after it: decode the whole.
  QString joined;
  QStringView whole = b.Run;
  if (!b.Owned.isEmpty()) {
    joined.reserve(b.size());
    joined.append(b.Owned).append(b.Run);
    whole = joined;
  }
  scratch.resize(whole.size());
  char16_t* begin = reinterpret_cast<char16_t*>(scratch.data());
  char16_t* d = CopyDecoded(begin, whole);
  sink(isTag, QStringView(begin, d - begin), false);
}

// Emits a run of the source as a token unless it is blank or a declaration, from what the scan
// found. Every run reaches the sink as a view of the source; a text with entities is marked as
// such, so that it is decoded once, straight into its final place.
// Line breaks made CR LF (they neither make nor break a declaration or an entity) go the same
// way, from a copy.
struct TScratch {
  QString Decoded;
  QString Lines;
};

template <class Sink>
inline __attribute__((always_inline)) void EmitRun(bool isTag, const char16_t* s, qsizetype from, const TRunScan& scan,
                                                   TScratch& scratchs, Sink& sink) {
  if (!scan.Inked) return;
  const char16_t* p = s + from;
  qsizetype n = scan.End - from;
  if (n >= 4 && p[0] == u'?' && p[1] == u'x' && p[2] == u'm' && p[3] == u'l') return;
  if (scan.Low && HasBreak(QStringView(p, n))) [[unlikely]] {
    scratchs.Lines.clear();
    AppendLines(scratchs.Lines, QStringView(p, n));
    p = reinterpret_cast<const char16_t*>(scratchs.Lines.constData());
    n = scratchs.Lines.size();
  }
  QString& scratch = scratchs.Decoded;
  if (!scan.Amp || !isTag) {
    sink(isTag, QStringView(p, n), scan.Amp);
    return;
  }
  scratch.resize(n);
  char16_t* begin = reinterpret_cast<char16_t*>(scratch.data());
  char16_t* d = CopyDecoded(begin, QStringView(p, n));
  sink(isTag, QStringView(begin, d - begin), false);
}

// A sink that can tell a closing tag from the source directly, before the tag is scanned.
template <class Sink>
concept CClosesInPlace = requires(Sink& sink, const char16_t* p, qsizetype n) {
  { sink.CloseInPlace(p, n) } -> std::same_as<qsizetype>;
};

// kBreaks: the text is a file's, whose line breaks are read as CR LF whatever they are. Each
// run of a token is made so on the way, which gives the tokens of the text made so first.
template <bool kBreaks = false, class Sink>
void Tokenize(QStringView textView, Sink& sink) {
  const char16_t* s = textView.utf16();
  const qsizetype n = textView.size();
  QString owned;  // text of the buffer before the current run (CDATA joins)
  TScratch scratch;
  const auto own = [&](QStringView run) {
    if constexpr (kBreaks)
      AppendLines(owned, run);
    else
      owned.append(run);
  };
  qsizetype i = 0;  // start of the current run
  while (i < n) {
    // Nested tags follow each other directly: no text to scan.
    const TRunScan text = s[i] == u'<' ? TRunScan{i, false, false} : ScanRun<kBreaks>(s, i, n, u'<');
    const qsizetype lt = text.End;
    if (lt >= n) break;  // trailing text is dropped
    if (lt + 1 < n && s[lt + 1] == u'!' && IsCDataStart(s, lt, n)) {
      own(QStringView(s + i, lt - i));
      const qsizetype end = FindCDataEnd(s, lt + 9, n);
      if (end < 0) break;  // unterminated section: the rest never reaches a tag
      own(QStringView(s + lt + 9, end - (lt + 9)));
      i = end + 3;
      continue;
    }
    if (owned.isEmpty()) {
      EmitRun(false, s, i, text, scratch, sink);
    } else if (kBreaks && text.Low && HasBreak(QStringView(s + i, lt - i))) {
      own(QStringView(s + i, lt - i));
      Emit(false, TBuffer{owned, QStringView()}, scratch.Decoded, sink);
      owned.clear();
    } else {
      Emit(false, TBuffer{owned, QStringView(s + i, lt - i)}, scratch.Decoded, sink);
      owned.clear();
    }
    if constexpr (CClosesInPlace<Sink>) {
      if (const qsizetype used = sink.CloseInPlace(s + lt + 1, n - (lt + 1))) {
        i = lt + 1 + used;
        continue;
      }
    }
    const TRunScan tag = ScanRun<kBreaks>(s, lt + 1, n, u'>');
    if (tag.End >= n) break;  // unclosed tag is dropped
    EmitRun(true, s, lt + 1, tag, scratch, sink);
    i = tag.End + 1;
  }
}

// The texts of one parse share large character blocks instead of one allocation each: every
// text is an ordinary string that points into a block and holds a reference to it, so a text
// kept after its document is freed stays valid (and keeps its block), and one that is changed
// gets its own copy as any shared string does. Each text is followed by a terminating zero in
// the block, as every string's characters are.
class TTextPool {
 public:
  TTextPool() = default;
  TTextPool(const TTextPool&) = delete;
  TTextPool& operator=(const TTextPool&) = delete;
  ~TTextPool() { Retire(); }

  // The text, with "&lt;" and "&gt;" decoded on the way when it is `encoded`.
  TArenaDocXML* Arena = nullptr;  // told of every reference handed out

  QString Make(QStringView t, bool encoded) {
    const qsizetype n = t.size();
    if (n + 1 > kBlock / 8) [[unlikely]]
      return MakeOwn(t, encoded);
    if (FEnd - FNext < n + 1) [[unlikely]]
      NewBlock();
    char16_t* p = FNext;
    qsizetype m = n;
    if (encoded)
      m = CopyDecoded(p, t) - p;
    else
      CopyChars(p, t.utf16(), n);
    p[m] = u'\0';
    FNext += m + 1;
    ++FMade;
    return QString(QString::DataPointer(FBlock.d_ptr(), p, m));
  }

 private:
  [[gnu::noinline]] QString MakeOwn(QStringView t, bool encoded) {
    QString own = encoded ? Decoded(t) : t.toString();
    if (Arena) Arena->Hand(own.data_ptr().d_ptr(), 1);
    return own;
  }
  [[gnu::noinline]] void NewBlock() {
    {
      Retire();
      auto block = QTypedArrayData<char16_t>::allocate(kBlock);
      if (!block.first) throw std::bad_alloc();
      FBlock = QString::DataPointer(block.first, block.second, 0);
      // A block holds at most kMaxTexts texts (each takes two characters at least): their
      // references are taken in one step now and the unused ones given back when the block is
      // full, instead of one atomic step per text. The count never drops below the holders'.
      FBlock.d_ptr()->ref_.fetchAndAddRelaxed(kMaxTexts);
      FNext = block.second;
      FEnd = block.second + kBlock;
    }
  }

  static constexpr qsizetype kBlock = 16384;  // characters
  static constexpr int kMaxTexts = int(kBlock / 2);

  void Retire() {
    const int made = FMade;
    if (Arena && made) Arena->Hand(FBlock.d_ptr(), made);
    FMade = 0;
    if (FBlock.d_ptr()) FBlock.d_ptr()->ref_.fetchAndSubOrdered(kMaxTexts - made);  // the pool's own stays
    FBlock = QString::DataPointer();  // lets go of the pool's own reference
  }

  QString::DataPointer FBlock;  // the pool's own reference to its current block
  char16_t* FNext = nullptr;
  char16_t* FEnd = nullptr;
  int FMade = 0;  // texts made from the current block; the rest of its references are unused
};

// Element names repeat all over a document: one string per name, shared by every element of
// that name. A small table indexed by length and end characters answers nearly every name
// without hashing it. As the text pool does, each name takes its references in batches and
// gives the unused ones back at the end, instead of one atomic step per element.
class TNamePool {
 public:
  TNamePool() { FRecent.fill(-1); }
  TNamePool(const TNamePool&) = delete;
  TNamePool& operator=(const TNamePool&) = delete;
  ~TNamePool() {
    for (TEntry& e : FEntries) {
      if (Arena) Arena->Hand(e.Name.data_ptr().d_ptr(), e.Handed);
      if (e.Taken != e.Handed) e.Name.data_ptr().d_ptr()->ref_.fetchAndSubOrdered(e.Taken - e.Handed);
    }
  }
  TArenaDocXML* Arena = nullptr;  // told of every reference handed out

  // Plain: the name holds nothing the tokenizer decodes or cuts at, so that its closing tag
  // can be matched against the source's characters.
  QString Make(QStringView t, bool& Plain) {
    const qsizetype n = t.size();  // a tag of blanks is no token: never empty
    Q_ASSERT(n > 0);
    // Places come in pairs, the name met last first: two names of a document that meet in one
    // pair both stay.
    const size_t h = Hash(t.utf16(), n) & ~size_t(1);
    const int32_t first = FRecent[h];
    if (first >= 0 && Same(FEntries[size_t(first)].Name, t)) [[likely]] {
      Plain = FEntries[size_t(first)].Plain;
      return Share(FEntries[size_t(first)]);
    }
    const int32_t second = FRecent[h + 1];
    FRecent[h + 1] = first;
    if (second >= 0 && Same(FEntries[size_t(second)].Name, t)) {
      FRecent[h] = second;
      Plain = FEntries[size_t(second)].Plain;
      return Share(FEntries[size_t(second)]);
    }
    return Lookup(t, FRecent[h], Plain);
  }

 private:
  // The first and the last four characters (or the first, middle and last of a shorter name)
  // and the length, mixed.
  static size_t Hash(const char16_t* p, qsizetype n) {
    std::uint64_t a, b = 0;
    if (n >= 4) {
      std::memcpy(&a, p, sizeof a);
      std::memcpy(&b, p + n - 4, sizeof b);
    } else {
      a = std::uint64_t(p[0]) | std::uint64_t(p[n / 2]) << 16 | std::uint64_t(p[n - 1]) << 32;
    }
    const std::uint64_t m = a * 0x9E3779B97F4A7C15ull ^ (b + std::uint64_t(n)) * 0xC2B2AE3D27D4EB4Full;
    return size_t(m >> (64 - std::countr_zero(kRecent)));
  }
  static bool IsPlain(QStringView t) {
    for (QChar c : t)
      if (c.unicode() == u'&' || c.unicode() == u'>') return false;
    return true;
  }
  [[gnu::noinline]] QString Lookup(QStringView t, int32_t& slot, bool& Plain) {
    const qsizetype n = t.size();
    const std::u16string_view key(t.utf16(), size_t(n));
    if (auto it = FIndex.find(key); it != FIndex.end()) {
      slot = it->second;
      Plain = FEntries[size_t(slot)].Plain;
      return Share(FEntries[size_t(slot)]);
    }
    Plain = IsPlain(t);
    if (FEntries.size() >= kMaxNames) {
      QString own = t.toString();
      if (Arena) Arena->Hand(own.data_ptr().d_ptr(), 1);
      return own;
    }
    // Room first: nothing is half-added on failure.
    if (FEntries.size() == FEntries.capacity()) FEntries.reserve(std::max<size_t>(64, FEntries.size() * 2));
    QString name = t.toString();
    const std::u16string_view own(reinterpret_cast<const char16_t*>(name.constData()), size_t(n));
    FIndex.emplace(own, int32_t(FEntries.size()));
    FEntries.push_back(TEntry{std::move(name), 0, 0, Plain});
    slot = int32_t(FEntries.size() - 1);
    return Share(FEntries.back());
  }

  static constexpr size_t kMaxNames = 4096;
  static constexpr size_t kRecent = 1024;
  static constexpr int kBatch = 1 << 16;
  struct TEntry {
    QString Name;
    int Taken;   // references taken in batches; those not handed are unused
    int Handed;  // references given to elements
    bool Plain;
  };

  static bool Same(const QString& a, QStringView b) {
    return a.size() == b.size() && SameChars(reinterpret_cast<const char16_t*>(a.constData()), b.utf16(), b.size());
  }
  static QString Share(TEntry& e) {
    QString::DataPointer& d = e.Name.data_ptr();
    if (e.Handed == e.Taken) {
      d.d_ptr()->ref_.fetchAndAddRelaxed(kBatch);
      e.Taken += kBatch;
    }
    ++e.Handed;
    return QString(QString::DataPointer(d.d_ptr(), d.data(), d.size));
  }

  std::unordered_map<std::u16string_view, int32_t> FIndex;
  std::vector<TEntry> FEntries;
  std::array<int32_t, kRecent> FRecent;
};

// Upper bound of the tokens a text can give: each ends at a "<" or a ">".
qsizetype TokenBound(QStringView text) {
  const char16_t* s = text.utf16();
  return std::count(s, s + text.size(), u'<') * 2 + 1;
}

}  // namespace

bool TokenizeXML(QStringView Text, TTagList& Tags) {
  Tags.clear();
  try {
    Tags.reserve(static_cast<size_t>(TokenBound(Text)));
    auto sink = [&](bool isTag, QStringView t, bool encoded) {
      Tags.push_back(TTagRecord{isTag, encoded ? Decoded(t) : t.toString()});
    };
    Tokenize(Text, sink);
    Tags.shrink_to_fit();
  } catch (const std::bad_alloc&) {
    Tags.clear();
    return false;
  }
  return true;
}

// ---------------------------------------------------------------------------------------------
// Writer

namespace {

qsizetype EscapedLength(QStringView v) {
  qsizetype extra = 0;
  for (QChar c : v) {
    const char16_t u = c.unicode();
    if (u == u'<' || u == u'>') extra += 3;
  }
  return v.size() + extra;
}

char16_t* PutEscaped(char16_t* d, QStringView v) {
  const char16_t* s = v.utf16();
  const qsizetype n = v.size();
  qsizetype start = 0;
  for (qsizetype i = 0; i < n; ++i) {
    const char16_t u = s[i];
    if (u != u'<' && u != u'>') continue;
    std::memcpy(d, s + start, size_t(i - start) * sizeof(char16_t));
    d += i - start;
    *d++ = u'&';
    *d++ = u == u'<' ? u'l' : u'g';
    *d++ = u't';
    *d++ = u';';
    start = i + 1;
  }
  if (n > start) std::memcpy(d, s + start, size_t(n - start) * sizeof(char16_t));
  return d + (n - start);
}

inline char16_t* Put(char16_t* d, QStringView v) {
  if (!v.isEmpty()) std::memcpy(d, v.utf16(), size_t(v.size()) * sizeof(char16_t));
  return d + v.size();
}

// Depth-first walk without recursion: open(e) before the children, close(e) after them.
template <class Open, class Close>
void Walk(const TElementDocXML* root, Open open, Close close) {
  struct Frame {
    const TElementDocXML* e;
    size_t next;
  };
  std::vector<Frame> stack;
  stack.push_back({root, 0});
  open(root);
  while (!stack.empty()) {
    Frame& f = stack.back();
    if (f.next < f.e->Elements().size()) {
      const TElementDocXML* c = f.e->Elements()[f.next++].get();
      open(c);
      stack.push_back({c, 0});
    } else {
      close(f.e);
      stack.pop_back();
    }
  }
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Document

TSimploXML::TSimploXML() : FDoc(std::make_unique<TElementDocXML>()) {}

TSimploXML::~TSimploXML() { Clear(); }

// The elements first, then the arena that holds the storage of the ones the reader made.
void TSimploXML::Clear() {
  FComplete = false;
  if (FArena) FArena->DestroyAll(*FDoc);
  FDoc->Clear();
  FArena.reset();
}

TElementDocXML* TSimploXML::CreateRoot(const QString& RootName) {
  Clear();
  return FDoc->AddElement(RootName);
}

void TSimploXML::Fail() {
  Clear();
  if (OnXMLError) OnXMLError(this);
}

QString TSimploXML::AsString() const {
  const TElementDocXML* root = Root();
  if (!root) return {};
  // Exact length first, so the text is written into one allocation.
  qsizetype length = kDeclaration.size();
  Walk(
      root, [&](const TElementDocXML* e) { length += 2 * EscapedLength(e->Name()) + EscapedLength(e->Text()) + 5; },
      [](const TElementDocXML*) {});
  QString out;
  out.resize(length);
  char16_t* d = reinterpret_cast<char16_t*>(out.data());
  d = Put(d, kDeclaration);
  Walk(
      root,
      [&](const TElementDocXML* e) {
        *d++ = u'<';
        d = PutEscaped(d, e->Name());
        *d++ = u'>';
        d = PutEscaped(d, e->Text());
      },
      [&](const TElementDocXML* e) {
        *d++ = u'<';
        *d++ = u'/';
        d = PutEscaped(d, e->Name());
        *d++ = u'>';
      });
  Q_ASSERT(d == reinterpret_cast<char16_t*>(out.data()) + length);
  return out;
}

QString NormalizeLineBreaks(QString text) {
  const qsizetype n = text.size();
  if (n == 0) return text;
  const char16_t* s = reinterpret_cast<const char16_t*>(text.constData());
  qsizetype breaks = 0;
  bool normal = true;
  for (qsizetype i = 0; i < n; ++i) {
#if defined(__SSE2__)
    // Line breaks are rare: eight characters at a time skip the runs without a control one.
    const __m128i cr = _mm_set1_epi16(short(u'\r'));
    const __m128i zero = _mm_setzero_si128();
    while (i + 8 <= n) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
      // A character at or below CR leaves nothing when CR is taken from it without wrapping.
      if (_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_subs_epu16(v, cr), zero)) != 0) break;
      i += 8;
    }
    if (i >= n) break;
#endif
    const char16_t c = s[i];
    if (c > u'\r') continue;
    if (c == u'\r') {
      ++breaks;
      if (i + 1 < n && s[i + 1] == u'\n')
        ++i;
      else
        normal = false;
    } else if (c == u'\n') {
      ++breaks;
      normal = false;
    }
  }
  const bool endsWithBreak = s[n - 1] == u'\r' || s[n - 1] == u'\n';
  if (normal) {
    if (!endsWithBreak) text.append(QStringLiteral("\r\n"));
    return text;
  }
  if (!endsWithBreak) ++breaks;
  QString out;
  out.resize(n + 2 * breaks);  // upper bound
  char16_t* d = reinterpret_cast<char16_t*>(out.data());
  qsizetype run = 0;
  for (qsizetype i = 0; i < n; ++i) {
    const char16_t c = s[i];
    if (c != u'\r' && c != u'\n') continue;
    std::memcpy(d, s + run, size_t(i - run) * sizeof(char16_t));
    d += i - run;
    if (c == u'\r' && i + 1 < n && s[i + 1] == u'\n') ++i;
    *d++ = u'\r';
    *d++ = u'\n';
    run = i + 1;
  }
  if (n > run) std::memcpy(d, s + run, size_t(n - run) * sizeof(char16_t));
  d += n - run;
  if (!endsWithBreak) {
    *d++ = u'\r';
    *d++ = u'\n';
  }
  out.truncate(d - reinterpret_cast<char16_t*>(out.data()));
  return out;
}

bool TSimploXML::SaveAsFile(const QString& FileName) const {
  try {
    return WriteFileAtomically(FileName, EncodeUtf16LEWithBom(NormalizeLineBreaks(AsString())));
  } catch (const std::bad_alloc&) {
    return false;
  }
}

namespace {

// A UTF-16LE text with its mark is the bytes after the mark as they stand: the decoder would
// only copy them. The cases where the decoder changes characters (a second mark after the
// first, which it drops; an odd last byte) are left to it.
bool Utf16LEView(const QByteArray& bytes, QStringView& text) {
  if constexpr (std::endian::native != std::endian::little) return false;
  const qsizetype size = bytes.size();
  if (size < 4 || size % 2 != 0) return false;
  const auto* b = reinterpret_cast<const unsigned char*>(bytes.constData());
  if (b[0] != 0xFF || b[1] != 0xFE || (b[2] == 0xFF && b[3] == 0xFE)) return false;
  if (reinterpret_cast<std::uintptr_t>(b) % alignof(char16_t) != 0) return false;
  text = QStringView(reinterpret_cast<const char16_t*>(b + 2), (size - 2) / 2);
  return true;
}

bool TakeUtf16LE(const QByteArray& bytes, QString& text) {
  QStringView view;
  if (!Utf16LEView(bytes, view)) return false;
  text = view.toString();
  return true;
}

}  // namespace

bool DocumentTextView(const QByteArray& Bytes, QStringView& Text) { return Utf16LEView(Bytes, Text); }

QString DocumentText(QByteArray Bytes) {
  QString text;
  if (!TakeUtf16LE(Bytes, text)) text = DecodeText(Bytes);
  Bytes = QByteArray();  // the file's bytes go before the normalised copy is made
  return NormalizeLineBreaks(std::move(text));
}

bool TSimploXML::LoadFromFile(const QString& FileName, int64_t MaxBytes) {
  TBoundedRead read = ReadRegularFile(FileName, MaxBytes);
  if (read.Result != TReadResult::Ok) {
    Fail();
    return false;
  }
  return LoadFromBytes(read.Bytes);
}

bool TSimploXML::LoadFromBytes(const QByteArray& Bytes) {
  // The characters are read where they lie and the line breaks made CR LF as the tokens are
  // cut: the same tree as from the normalised text, without two copies of the whole.
  QStringView view;
  if (Utf16LEView(Bytes, view)) return Parse(view, true);
  QString text;
  try {
    text = DecodeText(Bytes);
  } catch (const std::bad_alloc&) {
    Fail();
    return false;
  }
  return Parse(text, true);
}

bool TSimploXML::LoadFromString(const QString& XMLText) {
  // A shared copy (no characters copied): Clear may free the element whose text this is.
  const QString source = XMLText;
  return Parse(source, false);
}

bool TSimploXML::Parse(QStringView source, bool FileLineBreaks) {
  if (source.isEmpty()) {
    Fail();
    return false;
  }
  Clear();
  try {
    FArena = std::make_unique<TArenaDocXML>();
    TArenaDocXML& arena = *FArena;
    // The tree is built as the tokens come: the same result as building it from the whole
    // token list, without holding the list. Children are collected on one shared stack and
    // handed to their parent when it ends, so each child list is allocated once at its final
    // size. The elements are the arena's from the start (it frees any left over on failure),
    // so the stack holds plain pointers.
    struct TOpen {
      TElementDocXML* e;
      size_t first;        // its first child on the stack
      bool plain = false;  // its closing tag may be matched in the source
    };
    struct TBuilder {
      TArenaDocXML& Arena;
      const std::function<bool(const TElementDocXML&, const TElementDocXML&)>& OnRootChildEnd;
      std::vector<TOpen> Open;
      std::vector<TElementDocXML*> Children;
      TNamePool Names;
      TTextPool Texts;
      bool SeenTag = false;
      bool Done = false;
      bool RootClosed = false;

      void Finish() {
        const TOpen top = Open.back();
        Open.pop_back();
        if (Children.size() != top.first) HandOver(top);  // else no children: nothing to hand over
      }
      [[gnu::noinline]] void HandOver(const TOpen& top) {
        auto& list = top.e->FElements;
        const TListArenaScope fromArena(Arena);
        if (list.empty()) {
          // One allocation from the arena, then the pointers copied without a test each.
          list = TElementListDocXML(Children.begin() + std::ptrdiff_t(top.first), Children.end());
        } else {
          list.reserve(list.size() + (Children.size() - top.first));
          for (size_t k = top.first; k < Children.size(); ++k) list.emplace_back(Children[k]);
        }
        Children.resize(top.first);
      }
      void Close() {
        Finish();
        // Open holds the document and the root: the element just ended is a child of the root.
        if (Open.size() == 2 && OnRootChildEnd && !OnRootChildEnd(*Open.back().e, *Children.back())) {
          Done = true;
          return;
        }
        // The document element ended itself, or its first child ended: only the first
        // top-level element is read.
        if (Open.size() <= 1) {
          Done = true;
          RootClosed = Open.size() == 1;
        }
      }
      __attribute__((always_inline)) void operator()(bool isTag, QStringView t, bool encoded) {
        if (Done) return;
        if (isTag)
          SeenTag = true;
        else if (!SeenTag)
          return;  // building starts at the first tag
        TElementDocXML* cur = Open.back().e;
        if (!isTag) {
          // A second text of one element drops the first: the counts no longer hold.
          if (cur->FText.data_ptr().d_ptr() != nullptr) [[unlikely]] {
            Arena.Irregular = true;
            cur->FText = Texts.Make(t, encoded);
          } else {
            std::construct_at(&cur->FText, Texts.Make(t, encoded));  // nothing to let go of
          }
          return;
        }
        const QString& name = cur->Name();
        if (t.front() == u'/' && t.size() == name.size() + 1 &&
            SameChars(t.utf16() + 1, reinterpret_cast<const char16_t*>(name.constData()), name.size())) {
          Close();
          return;
        }
        bool plain = false;
        // The arena's even if listing fails. Made in a slot taken here rather than through the
        // class's own allocation, which the compiler does not inline; the constructor cannot
        // throw, so no slot is left half made.
        static_assert(std::is_nothrow_constructible_v<TElementDocXML, QString&&>);
        TElementDocXML* e = ::new (Arena.Take()) TElementDocXML(Names.Make(t, plain));
        Children.push_back(e);
        Open.push_back({e, Children.size(), plain});
      }
      // The closing tag of the open element, read from the source when its characters are
      // exactly "/", the name and ">" with nothing the tokenizer would decode or cut: the
      // number of characters it takes, else 0 (and the tag goes the usual way).
      qsizetype CloseInPlace(const char16_t* p, qsizetype avail) {
        if (avail < 2 || p[0] != u'/' || Done || !Open.back().plain) return 0;
        const QString& name = Open.back().e->Name();
        const qsizetype len = name.size();
        if (avail < len + 2 || p[len + 1] != u'>' ||
            !SameChars(p + 1, reinterpret_cast<const char16_t*>(name.constData()), len))
          return 0;
        Close();
        return len + 2;
      }
    };
    {
      TBuilder sink{arena, OnRootChildEnd, {{FDoc.get(), 0}}, {}, {}, {}};
      sink.Names.Arena = &arena;
      sink.Texts.Arena = &arena;
      if (FileLineBreaks)
        Tokenize<true>(source, sink);
      else
        Tokenize<false>(source, sink);
      // Elements still open when the tokens ran out keep what was built.
      while (!sink.Open.empty()) sink.Finish();
      FComplete = sink.RootClosed;
    }  // the pools have told the arena what they handed out
    arena.EditsSeen = gEdits.load(std::memory_order_relaxed);
    arena.Parsed = true;
  } catch (const std::bad_alloc&) {
    Fail();
    return false;
  }
  return true;
}
