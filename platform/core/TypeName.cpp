#include "platform/core/TypeName.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

QString ReadableTypeName(const std::type_info& Type) {
  int Status = 0;
  const std::unique_ptr<char, void (*)(void*)> Name(abi::__cxa_demangle(Type.name(), nullptr, nullptr, &Status),
                                                    std::free);
  // The compiler's own name when it cannot be demangled.
  return QString::fromUtf8(Status == 0 && Name ? Name.get() : Type.name());
}
