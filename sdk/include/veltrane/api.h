// Symbol export for the Veltrane SDK libraries.
//
// Everything is compiled with -fvisibility=hidden; only what is marked
// VELTRANE_API is visible outside its shared library. The attribute is the
// same when building the SDK (VELTRANE_BUILDING_SDK defined) and when using
// it, since ELF has no import/export distinction.
#ifndef VELTRANE_API_H
#define VELTRANE_API_H

#if defined(__GNUC__) || defined(__clang__)
#define VELTRANE_API __attribute__((visibility("default")))
#else
#define VELTRANE_API
#endif

#endif  // VELTRANE_API_H
