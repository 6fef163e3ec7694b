#pragma once
// A C++ type's name as people read it ("std::runtime_error"), for error reports and messages.

#include <QString>

#include <typeinfo>

QString ReadableTypeName(const std::type_info& Type);
