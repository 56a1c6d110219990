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
// Image sources: "CImageSourceAdapter" (binding callback classes included).
// Router library: "COrvellaRouter", "CCapturedResultReceiver",
// "CCapturedResultFilter", "CCaptureStateListener",
// "CImageSourceStateListener" (each with the binding's callback classes),
// and "CaptureThread": the fetch and worker threads of continuous capturing
// still running.
// Intermediate results: "CIntermediateResultUnit" (every unit, whatever its
// class), "CIntermediateResult", "CTextZone".
VELTRANE_API long veltrane_live_objects(const char* className);

// Calls that contours have made so far of the point-array free functions
// given to SetPoints (not of the library's own, for the points of copies).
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

// router: a veltrane::orv::COrvellaRouter*. The state of its continuous
// capturing, numbered like the router module's CS_ constants: 0 started, 1
// stopped (also a new router's, and once a run has ended), 2 paused, 3
// resumed. -1 for a null router.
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

// A new unit of the class of type (one reference for the caller, given back
// with veltrane_release_unit): empty, with the SDK's class for each IRUT_
// bit of the core and barcode libraries and of the text-line and document
// units (a complemented barcode image unit without image); for any other
// value (0, several bits, a bit no class has) a unit of no class of its own
// that reports that type. Null when it cannot be made.
VELTRANE_API void* veltrane_new_unit(unsigned long long type);

// A new complemented barcode image unit (given back with
// veltrane_release_unit) holding a copy of image (a CImageData*, or null
// for none) located at its four corners.
VELTRANE_API void* veltrane_new_complemented_barcode_image_unit(const void* image);

// Gives back one reference of a unit; null does nothing.
VELTRANE_API void veltrane_release_unit(void* unit);

// receiver: a CAbstractIntermediateResultReceiver* (or a derived one).
// On a new thread, its OnUnitResultReceived with unit (a
// CIntermediateResultUnit*, or null), or its OnTaskResultsReceived with a
// result holding that one unit (none for null); the extra information
// names the task (null allowed) and the target region "roi-test", and is a
// section-level result of ST_REGION_PREDETECTION. 0, or -1 for a null
// receiver or when the thread could not run.
VELTRANE_API int veltrane_receive_unit_on_thread(void* receiver, void* unit, const char* taskName);
VELTRANE_API int veltrane_receive_task_on_thread(void* receiver, void* unit, const char* taskName);

#ifdef __cplusplus
}
#endif

#endif  // VELTRANE_TESTING_H
