#pragma once
// The value the undo journal carries: nothing, a Boolean, an integer, a float, a text or a
// colour list. Colours and enumerations travel as integers, single floats as doubles.

#include <QString>

#include <cstdint>
#include <variant>
#include <vector>

#include "platform/core/Types.h"

using TArrayOfColor32 = std::vector<TColor32>;

class VexValue {
 public:
  using Storage = std::variant<std::monostate, bool, int64_t, double, QString, TArrayOfColor32>;

  VexValue() = default;
  VexValue(bool v) : mValue(v) {}
  VexValue(int v) : mValue(int64_t(v)) {}
  VexValue(int64_t v) : mValue(v) {}
  VexValue(uint32_t v) : mValue(int64_t(v)) {}
  VexValue(TColor32 v) : mValue(int64_t(v.argb)) {}
  VexValue(float v) : mValue(double(v)) {}
  VexValue(double v) : mValue(v) {}
  VexValue(const QString& v) : mValue(v) {}
  VexValue(const TArrayOfColor32& v) : mValue(v) {}

  bool IsNull() const { return std::holds_alternative<std::monostate>(mValue); }
  const Storage& Raw() const { return mValue; }

  // Numbers convert between each other; anything else reads as 0, False or empty.
  bool ToBool() const;
  int64_t ToInt64() const;
  int ToInt() const { return int(ToInt64()); }
  double ToDouble() const;
  QString ToString() const;
  TArrayOfColor32 ToColors() const;

  friend bool operator==(const VexValue&, const VexValue&) = default;

 private:
  Storage mValue;
};
