// Placeholder until the settings text lands.
#include "router_impl.h"

namespace veltrane {
namespace orv {
int COrvellaRouter::InitSettings(const char*, char*, int) { return EC_UNKNOWN; }
int COrvellaRouter::InitSettingsFromFile(const char*, char*, int) { return EC_UNKNOWN; }
char* COrvellaRouter::OutputSettings(const char*, bool, int* code) { if (code) *code = EC_UNKNOWN; return nullptr; }
int COrvellaRouter::OutputSettingsToFile(const char*, const char*, bool) { return EC_UNKNOWN; }
}  // namespace orv
}  // namespace veltrane
