// The catalogue of native types: one identifier per type, with the data that
// every module's type table is built from.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vrt {

enum ModuleBit : unsigned { kCore = 1, kRouter = 2, kBarcode = 4 };

// The module a runtime copy serves.
enum class Module { Core, Router, Barcode };

inline unsigned BitOf(Module m) { return 1u << static_cast<unsigned>(m); }

enum class TypeId : std::uint16_t {
#define VT_TYPE(id, name, display, modules, bare) id,
#include "types.def"
#undef VT_TYPE
};

struct TypeInfo {
  const char* name;
  const char* displayNames;
  unsigned modules;  // ModuleBit mask
  unsigned bare;     // modules in which the record has no display names
};

constexpr TypeInfo kTypeInfo[] = {
#define VT_TYPE(id, name, display, modules, bare) {name, display, modules, bare},
#include "types.def"
#undef VT_TYPE
};

constexpr std::size_t kTypeCount = sizeof(kTypeInfo) / sizeof(kTypeInfo[0]);

// A type of some module that accepts pointers of derived types in its place.
struct CastList {
  unsigned modules;
  TypeId target;
  const TypeId* sources;  // in the order they are tried at start-up
  std::size_t count;
};

// The casts beyond each type's own entry, for every module.
const CastList* Casts(std::size_t* count);

}  // namespace vrt
