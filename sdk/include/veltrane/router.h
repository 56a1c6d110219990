// Orvella router module of the Veltrane SDK (libVeltraneOrvellaRouterx64).
#ifndef VELTRANE_ROUTER_H
#define VELTRANE_ROUTER_H

#include "veltrane/api.h"

namespace veltrane {
namespace orv {

class VELTRANE_API COrvellaRouterModule {
 public:
  // Version text of the router library; static storage, never null.
  static const char* GetVersion();
};

}  // namespace orv
}  // namespace veltrane

#endif  // VELTRANE_ROUTER_H
