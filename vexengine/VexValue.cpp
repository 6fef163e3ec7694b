/*
 * Reads a journal value back as the kind the caller wants. Each conversion tries the stored
 * alternatives with std::get_if, its own kind first, and ends in a neutral default, so asking for
 * the wrong kind gives a value and not an exception.
 */
#include "vexengine/VexValue.h"

#include "platform/core/Math.h"

bool VexValue::ToBool() const {
  if (const bool* b = std::get_if<bool>(&mValue)) return *b;
  if (const int64_t* i = std::get_if<int64_t>(&mValue)) return *i != 0;
  if (const double* d = std::get_if<double>(&mValue)) return *d != 0;
  return false;
}

int64_t VexValue::ToInt64() const {
  if (const int64_t* i = std::get_if<int64_t>(&mValue)) return *i;
  // True becomes -1, and ToBool takes a nonzero integer as true, so True survives a trip through
  // an integer.
  if (const bool* b = std::get_if<bool>(&mValue)) return *b ? -1 : 0;
  if (const double* d = std::get_if<double>(&mValue)) return Round64(*d);
  return 0;
}

double VexValue::ToDouble() const {
  if (const double* d = std::get_if<double>(&mValue)) return *d;
  if (const int64_t* i = std::get_if<int64_t>(&mValue)) return double(*i);
  if (const bool* b = std::get_if<bool>(&mValue)) return *b ? -1.0 : 0.0;
  return 0;
}

QString VexValue::ToString() const {
  if (const QString* s = std::get_if<QString>(&mValue)) return *s;
  return QString();
}

TArrayOfColor32 VexValue::ToColors() const {
  if (const TArrayOfColor32* c = std::get_if<TArrayOfColor32>(&mValue)) return *c;
  return {};
}
