// Core module of the Veltrane SDK (libVeltraneCorex64): the value classes of
// basic_structures.h, the enumerations of core_enums.h, and the core
// library's free functions and plain records.
#ifndef VELTRANE_CORE_H
#define VELTRANE_CORE_H

#include <cstddef>

#include "veltrane/api.h"
#include "veltrane/basic_structures.h"
#include "veltrane/core_enums.h"
#include "veltrane/image_source.h"

namespace veltrane {
namespace basic_structures {

class VELTRANE_API CCoreModule {
 public:
  // Version text of the core library; static storage, never null.
  static const char* GetVersion();
};

}  // namespace basic_structures
}  // namespace veltrane

// Extra facts the SDK passes, as a pointer to const, to each
// intermediate-result receiver call. A plain aggregate: it owns none of the
// strings it points at.
struct IntermediateResultExtraInfo {
  const char* targetROIDefName;  // UTF-8 or null
  const char* taskName;          // UTF-8 or null
  bool isSectionLevelResult;
  SectionType sectionType;
  char reserved[64];
};

static_assert(sizeof(IntermediateResultExtraInfo) == 88 &&
                  offsetof(IntermediateResultExtraInfo, taskName) == 8 &&
                  offsetof(IntermediateResultExtraInfo, isSectionLevelResult) == 16 &&
                  offsetof(IntermediateResultExtraInfo, sectionType) == 20 &&
                  offsetof(IntermediateResultExtraInfo, reserved) == 24,
              "IntermediateResultExtraInfo layout");

// English message for a status code: "Successful." for EC_OK, a short
// sentence for every other EC_ code, "Unknown error code." for any other
// value. Static storage, never null.
VELTRANE_API const char* VC_GetErrorString(int errorCode);

// Square root; NaN for a negative value or NaN.
VELTRANE_API double VC_Sqrt(double value);

#endif  // VELTRANE_CORE_H
