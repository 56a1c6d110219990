// Tessilon barcode reader module of the Veltrane SDK (libVeltraneTessilonx64).
#ifndef VELTRANE_BARCODE_H
#define VELTRANE_BARCODE_H

#include "veltrane/api.h"

namespace veltrane {
namespace vtsl {

class VELTRANE_API CTessilonModule {
 public:
  // Version text of the barcode reader library; static storage, never null.
  static const char* GetVersion();
};

}  // namespace vtsl
}  // namespace veltrane

#endif  // VELTRANE_BARCODE_H
