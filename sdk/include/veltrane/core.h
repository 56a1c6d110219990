// Core module of the Veltrane SDK (libVeltraneCorex64).
#ifndef VELTRANE_CORE_H
#define VELTRANE_CORE_H

#include "veltrane/api.h"
#include "veltrane/basic_structures.h"

namespace veltrane {
namespace basic_structures {

class VELTRANE_API CCoreModule {
 public:
  // Version text of the core library; static storage, never null.
  static const char* GetVersion();
};

}  // namespace basic_structures
}  // namespace veltrane

#endif  // VELTRANE_CORE_H
