/*
 * Holds the constant tables of which derived types each module accepts in place of a base type.
 * The named lists feed the rows of kCasts, and each row joins a module bit, a target and one list
 * with its length. Casts hands out the whole table, so its caller has to select rows by their
 * module mask. The data is constexpr with static storage, so the pointers stay valid for the whole
 * run.
 */
#include "catalog.h"

namespace vrt {
namespace {

using T = TypeId;

// The array length comes from the arguments, so a type added to a list needs no count changed
// elsewhere.
#define VT_LIST(name, ...) constexpr TypeId name[] = {__VA_ARGS__}

// The fifteen core units, in the order every module lists them.
#define VT_CORE_UNITS                                                                         \
  T::CBinaryImageUnit, T::CColourImageUnit, T::CContoursUnit, T::CEnhancedGrayscaleImageUnit,   \
      T::CGrayscaleImageUnit, T::CLineSegmentsUnit, T::CPredetectedRegionsUnit,                 \
      T::CScaledColourImageUnit, T::CShortLinesUnit, T::CTextRemovedBinaryImageUnit,            \
      T::CTextZonesUnit, T::CTextureDetectionResultUnit, T::CTextureRemovedBinaryImageUnit,     \
      T::CTextureRemovedGrayscaleImageUnit, T::CTransformedGrayscaleImageUnit

// A macro rather than an array, because an array cannot be spliced into another's initializer. It
// ends without a comma; the list using it supplies one.
#define VT_BARCODE_UNITS                                                          \
  T::CCandidateBarcodeZonesUnit, T::CComplementedBarcodeImageUnit,                 \
      T::CDecodedBarcodesUnit, T::CDeformationResistedBarcodeImageUnit,            \
      T::CLocalizedBarcodesUnit, T::CScaledBarcodeImageUnit

// Shared by the rows of all three modules, so a change here reaches each of them.
VT_LIST(kImageTags, T::CFileImageTag, T::CVideoFrameTag);

VT_LIST(kCoreItems, T::COriginalImageResultItem);
VT_LIST(kCoreUnits, VT_CORE_UNITS);
VT_LIST(kCoreElements, T::CPredetectedRegionElement, T::CAuxiliaryRegionElement);

VT_LIST(kRouterResults, T::CCapturedResult, T::CDecodedBarcodesResult,
        T::CRecognizedTextLinesResult, T::CProcessedDocumentResult, T::CParsedResult);
VT_LIST(kRouterItems, T::COriginalImageResultItem, T::CBarcodeResultItem, T::CParsedResultItem,
        T::CDetectedQuadResultItem, T::CDeskewedImageResultItem, T::CTextLineResultItem,
        T::CEnhancedImageResultItem);
VT_LIST(kRouterReceivers, T::CIntermediateResultReceiver);
// Six barcode units, ten named here and the fifteen core units make 31 entries.
VT_LIST(kRouterUnits, VT_BARCODE_UNITS, T::CCandidateQuadEdgesUnit, T::CCornersUnit,
        T::CDetectedQuadsUnit, T::CLongLinesUnit, T::CEnhancedImageUnit, T::CLogicLinesUnit,
        T::CDeskewedImageUnit, T::CLocalizedTextLinesUnit, T::CRawTextLinesUnit,
        T::CRecognizedTextLinesUnit, VT_CORE_UNITS);

VT_LIST(kBarcodeItems, T::COriginalImageResultItem, T::CBarcodeResultItem);
VT_LIST(kBarcodeDetails, T::CAztecDetails, T::CDataMatrixDetails, T::COneDCodeDetails,
        T::CPDF417Details, T::CQRCodeDetails);
VT_LIST(kBarcodeResults, T::CDecodedBarcodesResult);
VT_LIST(kBarcodeDecoded, T::CExtendedBarcodeResult);
VT_LIST(kBarcodeUnits, VT_BARCODE_UNITS, VT_CORE_UNITS);
// CExtendedBarcodeResult stands here although it is also listed under CDecodedBarcodeElement: each
// target names its indirect descendants itself.
VT_LIST(kBarcodeElements, T::CDecodedBarcodeElement, T::CExtendedBarcodeResult,
        T::CLocalizedBarcodeElement, T::CPredetectedRegionElement);

// `list` must be the array itself, since sizeof on a pointer would give a wrong count. For
// kImageTags it is 4 bytes / 2 bytes = 2.
#define VT_CAST(modules, target, list) {modules, target, list, sizeof(list) / sizeof(list[0])}

// A target may recur under another module with a different list: CCapturedResultItem takes one
// source type in kCore, seven in kRouter and two in kBarcode.
constexpr CastList kCasts[] = {
    VT_CAST(kCore, T::CCapturedResultItem, kCoreItems),
    VT_CAST(kCore, T::CImageTag, kImageTags),
    VT_CAST(kCore, T::CIntermediateResultUnit, kCoreUnits),
    VT_CAST(kCore, T::CRegionObjectElement, kCoreElements),

    VT_CAST(kRouter, T::CCapturedResultBase, kRouterResults),
    VT_CAST(kRouter, T::CCapturedResultItem, kRouterItems),
    VT_CAST(kRouter, T::CImageTag, kImageTags),
    VT_CAST(kRouter, T::CAbstractIntermediateResultReceiver, kRouterReceivers),
    VT_CAST(kRouter, T::CIntermediateResultUnit, kRouterUnits),

    VT_CAST(kBarcode, T::CCapturedResultItem, kBarcodeItems),
    VT_CAST(kBarcode, T::CImageTag, kImageTags),
    VT_CAST(kBarcode, T::CBarcodeDetails, kBarcodeDetails),
    VT_CAST(kBarcode, T::CCapturedResultBase, kBarcodeResults),
    VT_CAST(kBarcode, T::CDecodedBarcodeElement, kBarcodeDecoded),
    VT_CAST(kBarcode, T::CIntermediateResultUnit, kBarcodeUnits),
    VT_CAST(kBarcode, T::CRegionObjectElement, kBarcodeElements),
};

}  // namespace

const CastList* Casts(std::size_t* count) {
  *count = sizeof(kCasts) / sizeof(kCasts[0]);
  return kCasts;
}

}  // namespace vrt
