// Test-only entry points of the stand-in SDK (libveltrane_sdk_testing, in
// build/testlib). Plain C functions, meant for ctypes: pointers are passed
// as void*, and every function accepts null.
//
// The *_on_thread functions start a new native thread, do their work there,
// join it and return. A tag whose GetType or Clone calls back into Python
// takes the interpreter lock itself on that thread, so they must be called
// with the lock released (ctypes.CDLL does that; ctypes.PyDLL would
// deadlock).
#ifndef VELTRANE_TESTING_H
#define VELTRANE_TESTING_H

#include "veltrane/api.h"

#ifdef __cplusplus
extern "C" {
#endif

// Always 1.
VELTRANE_API int veltrane_testing_version(void);

// Instances of the core library class className alive now. Counted names:
// "CLineSegment", "CCorner", "CEdge", "CQuadrilateral", "CRect", "CContour",
// "CVector4", "CImageData", "CImageTag" (every tag, binding callback tags
// included), "CFileImageTag", "CVideoFrameTag". -1 for any other name.
// Barcode library: "CBarcodeDetails" (every details object), "COneDCodeDetails",
// "CQRCodeDetails", "CPDF417Details", "CDataMatrixDetails", "CAztecDetails",
// "CECISegment". Results and items: "CCapturedResultItem" (every result
// item, whatever its class), "COriginalImageResultItem", "CBarcodeResultItem",
// "CDecodedBarcodesResult", "CCapturedResult", "CCapturedResultArray".
// Region elements: "CRegionObjectElement" (every element, whatever its
// class), "CPredetectedRegionElement", "CAuxiliaryRegionElement",
// "CLocalizedBarcodeElement", "CDecodedBarcodeElement" (extended results
// included), "CExtendedBarcodeResult".
// Barcode intermediate results: "CCandidateBarcodeZone",
// "CDeformationResistedBarcode".
// Router library: "COrvellaRouter".
VELTRANE_API long veltrane_live_objects(const char* className);

// Calls that contours have made of their point-array free functions so far.
VELTRANE_API long veltrane_contour_free_calls(void);

// tag: a CImageTag*. Its virtual GetType() called on a new thread; -1 for a
// null tag or when the thread could not run.
VELTRANE_API int veltrane_tag_type_on_thread(const void* tag);

// tag: a CImageTag*. Its virtual Clone() called on a new thread; the new
// tag (the caller frees it with veltrane_delete_tag) or null.
VELTRANE_API void* veltrane_tag_clone_on_thread(const void* tag);

// Deletes a CImageTag* through its virtual destructor; null does nothing.
VELTRANE_API void veltrane_delete_tag(void* tag);

// image: a CImageData*. On a new thread, the type of image->GetImageTag();
// -1 when the image has no tag or is null.
VELTRANE_API int veltrane_image_tag_type_on_thread(const void* image);

// image: a CImageData*, tag: a CImageTag* or null. Calls
// image->SetImageTag(tag) on a new thread (which clones tag there). 0, or
// -1 for a null image or when the thread could not run.
VELTRANE_API int veltrane_image_set_tag_on_thread(void* image, const void* tag);

// router: a veltrane::orv::COrvellaRouter*. The capture state that its last
// StartCapturing, StopCapturing, PauseCapturing or ResumeCapturing left it
// in, numbered like the router module's CS_ constants: 0 started, 1 stopped
// (also a new router's), 2 paused, 3 resumed. -1 for a null router.
VELTRANE_API int veltrane_router_capture_state(const void* router);

// A predetected region element (the caller owns its one reference) that
// keeps a copy of image (a CImageData*) and a reference on reference (a
// CRegionObjectElement*); both may be null, as may the names.
VELTRANE_API void* veltrane_new_predetected_region(const void* image, const void* reference, const char* modeName,
                                                   int labelId, const char* labelName);

// A localized (localized != 0) or decoded barcode element of a symbol of
// format with text as its text and bytes, at (10, 20) (110, 20) (110, 120)
// (10, 120), angle 90, module size 4, confidence 80, mirrored, with one ECI
// segment of value eci over all its bytes when eci >= 0, and the details
// record of the format's class.  image and reference as above.
VELTRANE_API void* veltrane_new_barcode_element(int localized, unsigned long long format, const char* text, int eci,
                                                const void* image, const void* reference);

// Adds an extended result of the element's format, text, confidence and
// location to a decoded element made by veltrane_new_barcode_element, with
// a copy of samplingImage (a CImageData*, or null). 0, or -1 for any other
// element.
VELTRANE_API int veltrane_add_extended_barcode_result(void* element, int type, int deformation, int clarity,
                                                      const void* samplingImage);

// A new empty barcode unit of that type (one IRUT_ bit of the barcode
// library; the caller owns its one reference), or null for another type.
// A complemented barcode image unit holds a copy of image (a CImageData*,
// or null for none) located at its four corners; the others ignore it.
VELTRANE_API void* veltrane_new_barcode_unit(unsigned long long type, const void* image);

#ifdef __cplusplus
}
#endif

#endif  // VELTRANE_TESTING_H
