#pragma once
// Journal keys compare ignoring case. Their hash runs over case-folded UTF-16 units as a stream,
// so "Obj.Name" hashes the same given whole or as an object's name continued by "." and a
// property name, and no key text has to be built to look one up.

#include <QChar>
#include <QString>
#include <QStringView>

#include <cstdint>

namespace vex::keys {

constexpr uint64_t kHashBasis = 14695981039346656037ull;

inline char32_t Fold(char16_t c) {
  if (c < 128) return (c >= u'A' && c <= u'Z') ? char32_t(c + 32) : char32_t(c);
  return QChar::toCaseFolded(char32_t(c));
}

inline uint64_t FoldHash(uint64_t h, QStringView s) {
  for (QChar c : s) {
    h ^= Fold(c.unicode());
    h *= 1099511628211ull;
  }
  return h;
}

// Mixes an object's name hash with the hash of the rest of a key (after the first ".").
inline uint64_t Mix(uint64_t prefix, uint64_t rest) {
  return prefix ^ (rest + 0x9E3779B97F4A7C15ull + (prefix << 6) + (prefix >> 2));
}

}  // namespace vex::keys

// A property name of journal keys with its hash worked out once, so the constant names of the
// engine's classes cost nothing to look up.
class VexKeyName {
 public:
  VexKeyName(const QString& text) : mText(text), mHash(vex::keys::FoldHash(vex::keys::kHashBasis, text)) {}
  VexKeyName(const char* text) : VexKeyName(QString::fromUtf8(text)) {}
  VexKeyName(const char16_t* text) : VexKeyName(QString::fromUtf16(text)) {}
  const QString& Text() const { return mText; }
  uint64_t Hash() const { return mHash; }

 private:
  QString mText;
  uint64_t mHash;
};
