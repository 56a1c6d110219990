// The router's simplified settings record (libVeltraneOrvellaRouterx64): the
// SDK reads and writes it by byte offset, so its layout is fixed to the byte.
#ifndef VELTRANE_ROUTER_SETTINGS_H
#define VELTRANE_ROUTER_SETTINGS_H

#include <cstddef>

#include "veltrane/barcode_records.h"
#include "veltrane/basic_structures.h"

#pragma pack(push, 4)

// The text-line module's settings: two mode lists, then bytes of its own.
typedef struct tagSimplifiedQuillonSettings {
  int grayscaleTransformationModes[8];  // GTM_ values
  int grayscaleEnhancementModes[8];     // GEM_ values
  char moduleSettings[1604];
} SimplifiedQuillonSettings;

// The document module's settings: the same two lists, then bytes of its own.
typedef struct SimplifiedFendralSettings {
  int grayscaleTransformationModes[8];
  int grayscaleEnhancementModes[8];
  char moduleSettings[540];
} SimplifiedFendralSettings;

typedef struct tagSimplifiedOrvellaSettings {
  int outputOriginalImage;
  veltrane::basic_structures::CQuadrilateral roi;
  int roiMeasuredInPercentage;
  int maxParallelTasks;
  int timeout;
  SimplifiedTessilonSettings barcodeSettings;
  SimplifiedQuillonSettings labelSettings;
  int minImageCaptureInterval;
  SimplifiedFendralSettings documentSettings;
  char reserved[1440];
} SimplifiedOrvellaSettings;

#pragma pack(pop)

static_assert(sizeof(SimplifiedQuillonSettings) == 1668, "SimplifiedQuillonSettings is 1668 bytes");
static_assert(sizeof(SimplifiedFendralSettings) == 604, "SimplifiedFendralSettings is 604 bytes");
static_assert(offsetof(SimplifiedQuillonSettings, grayscaleEnhancementModes) == 32, "label modes at 32");
static_assert(offsetof(SimplifiedFendralSettings, grayscaleEnhancementModes) == 32, "document modes at 32");
static_assert(sizeof(SimplifiedOrvellaSettings) == 4696, "SimplifiedOrvellaSettings is 4696 bytes");
static_assert(offsetof(SimplifiedOrvellaSettings, outputOriginalImage) == 0, "outputOriginalImage");
static_assert(offsetof(SimplifiedOrvellaSettings, roi) == 4, "roi");
static_assert(offsetof(SimplifiedOrvellaSettings, roiMeasuredInPercentage) == 40, "roiMeasuredInPercentage");
static_assert(offsetof(SimplifiedOrvellaSettings, maxParallelTasks) == 44, "maxParallelTasks");
static_assert(offsetof(SimplifiedOrvellaSettings, timeout) == 48, "timeout");
static_assert(offsetof(SimplifiedOrvellaSettings, barcodeSettings) == 52, "barcodeSettings");
static_assert(offsetof(SimplifiedOrvellaSettings, labelSettings) == 980, "labelSettings");
static_assert(offsetof(SimplifiedOrvellaSettings, minImageCaptureInterval) == 2648, "minImageCaptureInterval");
static_assert(offsetof(SimplifiedOrvellaSettings, documentSettings) == 2652, "documentSettings");
static_assert(offsetof(SimplifiedOrvellaSettings, reserved) == 3256, "reserved");

#endif  // VELTRANE_ROUTER_SETTINGS_H
