"""The core module's free functions, the CCoreModule class, the records
IntermediateResultExtraInfo and CPDFReadingParameter, and the integer
constants the module installs at start-up."""

import unittest

import veltrane.core
from probe_support import core, rt
from value_support import ValueCase, arg_text, no_args_text, own
from veltrane.core import CCoreModule, CPDFReadingParameter, IntermediateResultExtraInfo

EXTRA_INFO = "IntermediateResultExtraInfo *"
PDF = "veltrane::basic_structures::CPDFReadingParameter *"
INFO_FIELDS = ("targetROIDefName", "taskName", "isSectionLevelResult", "sectionType")
TEXT_FIELDS = ("targetROIDefName", "taskName")
PDF_FIELDS = (("mode", "PDFReadingMode"), ("dpi", "int"), ("rasterDataSource", "RasterDataSource"))


def info_state(info):
    return tuple(getattr(core, f"IntermediateResultExtraInfo_{f}_get")(info) for f in INFO_FIELDS)


def pdf_state(pdf):
    return tuple(getattr(core, f"CPDFReadingParameter_{f}_get")(pdf) for f, _ in PDF_FIELDS)


CONSTANT_GROUPS = [
    ("ErrorCode", [
        ("EC_OK", 0), ("EC_UNKNOWN", -10000), ("EC_NO_MEMORY", -10001), ("EC_NULL_POINTER", -10002),
        ("EC_FILE_NOT_FOUND", -10005), ("EC_FILE_TYPE_NOT_SUPPORTED", -10006),
        ("EC_BPP_NOT_SUPPORTED", -10007), ("EC_INDEX_INVALID", -10008), ("EC_CUSTOM_REGION_INVALID", -10010),
        ("EC_IMAGE_READ_FAILED", -10012), ("EC_TIFF_READ_FAILED", -10013), ("EC_DIB_BUFFER_INVALID", -10018),
        ("EC_PDF_READ_FAILED", -10021), ("EC_PDF_DLL_MISSING", -10022), ("EC_PAGE_NUMBER_INVALID", -10023),
        ("EC_CUSTOM_SIZE_INVALID", -10024), ("EC_TIMEOUT", -10026), ("EC_JSON_PARSE_FAILED", -10030),
        ("EC_JSON_TYPE_INVALID", -10031), ("EC_JSON_KEY_INVALID", -10032), ("EC_JSON_VALUE_INVALID", -10033),
        ("EC_JSON_NAME_KEY_MISSING", -10034), ("EC_JSON_NAME_VALUE_DUPLICATED", -10035),
        ("EC_TEMPLATE_NAME_INVALID", -10036), ("EC_JSON_NAME_REFERENCE_INVALID", -10037),
        ("EC_PARAMETER_VALUE_INVALID", -10038), ("EC_SET_MODE_ARGUMENT_ERROR", -10051),
        ("EC_GET_MODE_ARGUMENT_ERROR", -10055), ("EC_FILE_SAVE_FAILED", -10058),
        ("EC_STAGE_TYPE_INVALID", -10059), ("EC_IMAGE_ORIENTATION_INVALID", -10060),
        ("EC_CONVERT_COMPLEX_TEMPLATE_ERROR", -10061), ("EC_CALL_REJECTED_WHEN_CAPTURING", -10062),
        ("EC_NO_IMAGE_SOURCE", -10063), ("EC_READ_DIRECTORY_FAILED", -10064), ("EC_MODULE_NOT_FOUND", -10065),
        ("EC_MULTI_PAGES_NOT_SUPPORTED", -10066), ("EC_FILE_ALREADY_EXISTS", -10067),
        ("EC_CREATE_FILE_FAILED", -10068), ("EC_IMAGE_DATA_INVALID", -10069),
        ("EC_IMAGE_SIZE_NOT_MATCH", -10070), ("EC_IMAGE_PIXEL_FORMAT_NOT_MATCH", -10071),
        ("EC_SECTION_LEVEL_RESULT_IRREPLACEABLE", -10072), ("EC_AXIS_DEFINITION_INCORRECT", -10073),
        ("EC_RESULT_TYPE_MISMATCH_IRREPLACEABLE", -10074), ("EC_PDF_LIBRARY_LOAD_FAILED", -10075),
        ("EC_UNSUPPORTED_JSON_KEY_WARNING", -10077), ("EC_MODEL_FILE_NOT_FOUND", -10078),
        ("EC_RECT_INVALID", -10080), ("EC_TEMPLATE_VERSION_INCOMPATIBLE", -10081),
        ("EC_BARCODE_FORMAT_INVALID", -30009), ("EC_CUSTOM_MODULESIZE_INVALID", -30025),
        ("EC_FRAME_DECODING_THREAD_EXISTS", -30049), ("EC_STOP_DECODING_THREAD_FAILED", -30050),
        ("EC_CHARACTER_MODEL_FILE_NOT_FOUND", -40100), ("EC_TEXT_LINE_GROUP_LAYOUT_CONFLICT", -40101),
        ("EC_TEXT_LINE_GROUP_REGEX_CONFLICT", -40102), ("EC_QUADRILATERAL_INVALID", -50057),
        ("EC_RESOURCE_PATH_NOT_EXIST", -90001), ("EC_RESOURCE_LOAD_FAILED", -90002),
        ("EC_CODE_SPECIFICATION_NOT_FOUND", -90003), ("EC_FULL_CODE_EMPTY", -90004),
        ("EC_FULL_CODE_PREPROCESS_FAILED", -90005),
    ]),
    ("ImagePixelFormat", [
        ("IPF_BINARY", 0), ("IPF_BINARYINVERTED", 1), ("IPF_GRAYSCALED", 2), ("IPF_NV21", 3),
        ("IPF_RGB_565", 4), ("IPF_RGB_555", 5), ("IPF_RGB_888", 6), ("IPF_ARGB_8888", 7),
        ("IPF_RGB_161616", 8), ("IPF_ARGB_16161616", 9), ("IPF_ABGR_8888", 10), ("IPF_ABGR_16161616", 11),
        ("IPF_BGR_888", 12), ("IPF_BINARY_8", 13), ("IPF_NV12", 14), ("IPF_BINARY_8_INVERTED", 15),
    ]),
    ("GrayscaleTransformationMode", [
        ("GTM_INVERTED", 1), ("GTM_ORIGINAL", 2), ("GTM_AUTO", 4), ("GTM_REV", -0x80000000), ("GTM_END", -1),
        ("GTM_SKIP", 0),
    ]),
    ("GrayscaleEnhancementMode", [
        ("GEM_AUTO", 1), ("GEM_GENERAL", 2), ("GEM_GRAY_EQUALIZE", 4), ("GEM_GRAY_SMOOTH", 8),
        ("GEM_SHARPEN_SMOOTH", 16), ("GEM_REV", -0x80000000), ("GEM_END", -1), ("GEM_SKIP", 0),
    ]),
    ("PDFReadingMode", [
        ("PDFRM_VECTOR", 1), ("PDFRM_RASTER", 2), ("PDFRM_REV", -0x80000000),
    ]),
    ("RasterDataSource", [
        ("RDS_RASTERIZED_PAGES", 0), ("RDS_EXTRACTED_IMAGES", 1),
    ]),
    ("CapturedResultItemType", [
        ("CRIT_ORIGINAL_IMAGE", 1), ("CRIT_BARCODE", 2), ("CRIT_TEXT_LINE", 4), ("CRIT_DETECTED_QUAD", 8),
        ("CRIT_DESKEWED_IMAGE", 16), ("CRIT_PARSED_RESULT", 32), ("CRIT_ENHANCED_IMAGE", 64),
    ]),
    ("BufferOverflowProtectionMode", [
        ("BOPM_BLOCK", 0), ("BOPM_UPDATE", 1),
    ]),
    ("ImageTagType", [
        ("ITT_FILE_IMAGE", 0), ("ITT_VIDEO_FRAME", 1),
    ]),
    ("VideoFrameQuality", [
        ("VFQ_HIGH", 0), ("VFQ_LOW", 1), ("VFQ_UNKNOWN", 2),
    ]),
    ("CornerType", [
        ("CT_NORMAL_INTERSECTED", 0), ("CT_T_INTERSECTED", 1), ("CT_CROSS_INTERSECTED", 2),
        ("CT_NOT_INTERSECTED", 3),
    ]),
    ("SectionType", [
        ("ST_NULL", 0), ("ST_REGION_PREDETECTION", 1), ("ST_BARCODE_LOCALIZATION", 2),
        ("ST_BARCODE_DECODING", 3), ("ST_TEXT_LINE_LOCALIZATION", 4), ("ST_TEXT_LINE_RECOGNITION", 5),
        ("ST_DOCUMENT_DETECTION", 6), ("ST_DOCUMENT_DESKEWING", 7), ("ST_IMAGE_ENHANCEMENT", 8),
    ]),
    ("IntermediateResultUnitType", [
        ("IRUT_NULL", 0), ("IRUT_COLOUR_IMAGE", 0x1), ("IRUT_SCALED_COLOUR_IMAGE", 0x2),
        ("IRUT_GRAYSCALE_IMAGE", 0x4), ("IRUT_TRANSFORMED_GRAYSCALE_IMAGE", 0x8),
        ("IRUT_ENHANCED_GRAYSCALE_IMAGE", 0x10), ("IRUT_PREDETECTED_REGIONS", 0x20),
        ("IRUT_BINARY_IMAGE", 0x40), ("IRUT_TEXTURE_DETECTION_RESULT", 0x80),
        ("IRUT_TEXTURE_REMOVED_GRAYSCALE_IMAGE", 0x100), ("IRUT_TEXTURE_REMOVED_BINARY_IMAGE", 0x200),
        ("IRUT_CONTOURS", 0x400), ("IRUT_LINE_SEGMENTS", 0x800), ("IRUT_TEXT_ZONES", 0x1000),
        ("IRUT_TEXT_REMOVED_BINARY_IMAGE", 0x2000), ("IRUT_CANDIDATE_BARCODE_ZONES", 0x4000),
        ("IRUT_LOCALIZED_BARCODES", 0x8000), ("IRUT_SCALED_BARCODE_IMAGE", 0x10000),
        ("IRUT_DEFORMATION_RESISTED_BARCODE_IMAGE", 0x20000), ("IRUT_COMPLEMENTED_BARCODE_IMAGE", 0x40000),
        ("IRUT_DECODED_BARCODES", 0x80000), ("IRUT_LONG_LINES", 0x100000), ("IRUT_CORNERS", 0x200000),
        ("IRUT_CANDIDATE_QUAD_EDGES", 0x400000), ("IRUT_DETECTED_QUADS", 0x800000),
        ("IRUT_LOCALIZED_TEXT_LINES", 0x1000000), ("IRUT_RECOGNIZED_TEXT_LINES", 0x2000000),
        ("IRUT_DESKEWED_IMAGE", 0x4000000), ("IRUT_SHORT_LINES", 0x8000000),
        ("IRUT_RAW_TEXT_LINES", 0x10000000), ("IRUT_LOGIC_LINES", 0x20000000),
        ("IRUT_ENHANCED_IMAGE", 0x40000000), ("IRUT_ALL", 0xFFFFFFFFFFFFFFFF),
    ]),
    ("RegionObjectElementType", [
        ("ROET_PREDETECTED_REGION", 0), ("ROET_LOCALIZED_BARCODE", 1), ("ROET_DECODED_BARCODE", 2),
        ("ROET_LOCALIZED_TEXT_LINE", 3), ("ROET_RECOGNIZED_TEXT_LINE", 4), ("ROET_DETECTED_QUAD", 5),
        ("ROET_DESKEWED_IMAGE", 6), ("ROET_SOURCE_IMAGE", 7), ("ROET_TARGET_ROI", 8),
        ("ROET_ENHANCED_IMAGE", 9), ("ROET_AUXILIARY_REGION", 10),
    ]),
    ("ImageCaptureDistanceMode", [
        ("ICDM_NEAR", 0), ("ICDM_FAR", 1),
    ]),
    ("ColourChannelUsageType", [
        ("CCUT_AUTO", 0), ("CCUT_FULL_CHANNEL", 1), ("CCUT_Y_CHANNEL_ONLY", 2),
        ("CCUT_RGB_R_CHANNEL_ONLY", 3), ("CCUT_RGB_G_CHANNEL_ONLY", 4), ("CCUT_RGB_B_CHANNEL_ONLY", 5),
    ]),
    ("TransformMatrixType", [
        ("TMT_LOCAL_TO_ORIGINAL_IMAGE", 0), ("TMT_ORIGINAL_TO_LOCAL_IMAGE", 1),
        ("TMT_ROTATED_TO_ORIGINAL_IMAGE", 2), ("TMT_ORIGINAL_TO_ROTATED_IMAGE", 3),
        ("TMT_LOCAL_TO_SECTION_IMAGE", 4), ("TMT_SECTION_TO_LOCAL_IMAGE", 5),
    ]),
    ("verification status", [
        ("CVS_NOT_VERIFIED", 0), ("CVS_PASSED", 1), ("CVS_FAILED", 2),
    ]),
    ("image file format", [
        ("IFF_JPEG", 0), ("IFF_PNG", 1), ("IFF_BMP", 2), ("IFF_PDF", 3),
    ]),
]


def constants():
    """The module's constants, in the order the module installed them."""
    return [(name, value) for name, value in vars(core).items()
            if not name.startswith("__") and not callable(value) and name != "cvar"]


EXPECTED = [item for _, group in CONSTANT_GROUPS for item in group]


class ErrorStringTests(ValueCase):
    def test_codes(self):
        unknown = core.VC_GetErrorString(1)
        self.assertIsInstance(unknown, str)
        self.assertTrue(unknown)
        self.assertEqual(core.VC_GetErrorString(True), unknown)  # bools are ints
        self.assertEqual(core.VC_GetErrorString(False), core.VC_GetErrorString(0))
        self.assertNotEqual(core.VC_GetErrorString(0), unknown)
        for code in (2**31 - 1, -2**31, 12345):
            with self.subTest(code=code):
                self.assertEqual(core.VC_GetErrorString(code), unknown)
        self.assertEqual(veltrane.core.get_error_string(core.EC_TIMEOUT), core.VC_GetErrorString(-10026))

    def test_every_error_code_has_a_text_of_its_own(self):
        unknown = core.VC_GetErrorString(1)
        for name, value in constants():
            if name.startswith("EC_"):
                with self.subTest(name):
                    text = core.VC_GetErrorString(value)
                    self.assertIsInstance(text, str)
                    self.assertTrue(text)
                    self.assertNotEqual(text, unknown)

    def test_refused(self):
        text = arg_text("VC_GetErrorString", 1, "int")
        for value, exc in [(2**40, OverflowError), (2**31, OverflowError), (-2**31 - 1, OverflowError),
                           ("1", TypeError), (None, TypeError), (1.0, TypeError)]:
            with self.subTest(value=value):
                self.assertRaisesText(exc, text, core.VC_GetErrorString, value)


class SqrtTests(ValueCase):
    def test_numbers(self):
        class Float(float):
            pass

        class Int(int):
            pass

        for value, expected in [(4, 2.0), (2.25, 1.5), (True, 1.0), (Float(9.0), 3.0), (Int(16), 4.0),
                                (10**300, 1e150)]:
            with self.subTest(value=value):
                result = core.VC_Sqrt(value)
                self.assertIs(type(result), float)
                self.assertEqual(result, expected)

    def test_refused(self):
        class Number:
            def __float__(self):
                return 4.0

            def __index__(self):
                return 4

        text = arg_text("VC_Sqrt", 1, "double")
        for value in (10**400, -10**400, 2**1024, "4", None, Number(), 1j):
            with self.subTest(value=type(value).__name__ if not isinstance(value, int) else "huge int"):
                self.assertRaisesText(TypeError, text, core.VC_Sqrt, value)


class CoreModuleTests(ValueCase):
    def test_version(self):
        version = core.CCoreModule_GetVersion()
        self.assertIs(type(version), str)
        self.assertTrue(version)
        self.assertEqual(CCoreModule.get_version(), version)
        self.assertEqual(CCoreModule().get_version(), version)

    def test_object(self):
        made = core.new_CCoreModule()
        self.assertEqual(type(made).__name__, "VeltranePyObject")
        self.assertTrue(own(made))
        self.assertIsNone(core.delete_CCoreModule(made))
        self.assertFalse(made.own())
        self.assertIsNone(core.delete_CCoreModule(None))
        self.assertRaisesText(TypeError, arg_text("delete_CCoreModule", 1,
                                                  "veltrane::basic_structures::CCoreModule *"),
                              core.delete_CCoreModule, core.new_CPDFReadingParameter())

    def test_no_argument_functions_refuse_one(self):
        for function in (core.CCoreModule_GetVersion, core.new_CCoreModule, core.new_IntermediateResultExtraInfo,
                         core.new_CPDFReadingParameter):
            with self.subTest(function=function.__name__):
                self.assertRaisesText(TypeError, no_args_text(function.__name__), function, 1)


class ExtraInfoTests(ValueCase):
    def test_new_is_empty(self):
        info = core.new_IntermediateResultExtraInfo()
        self.assertEqual(type(info).__name__, "VeltranePyObject")
        self.assertTrue(own(info))
        state = info_state(info)
        self.assertEqual(state, (None, None, False, 0))
        self.assertIs(state[2], False)

    def test_numbers(self):
        info = core.new_IntermediateResultExtraInfo()
        self.assertIsNone(core.IntermediateResultExtraInfo_isSectionLevelResult_set(info, True))
        self.assertIsNone(core.IntermediateResultExtraInfo_sectionType_set(info, core.ST_DOCUMENT_DESKEWING))
        self.assertEqual(info_state(info), (None, None, True, core.ST_DOCUMENT_DESKEWING))
        self.assertIs(core.IntermediateResultExtraInfo_isSectionLevelResult_get(info), True)
        core.IntermediateResultExtraInfo_isSectionLevelResult_set(info, False)
        self.assertIs(core.IntermediateResultExtraInfo_isSectionLevelResult_get(info), False)

    def test_refused_numbers_change_nothing(self):
        info = core.new_IntermediateResultExtraInfo()
        core.IntermediateResultExtraInfo_isSectionLevelResult_set(info, True)
        core.IntermediateResultExtraInfo_sectionType_set(info, 5)
        bool_set = "IntermediateResultExtraInfo_isSectionLevelResult_set"
        type_set = "IntermediateResultExtraInfo_sectionType_set"
        cases = [(bool_set, 1, TypeError, "bool"), (bool_set, 0, TypeError, "bool"),
                 (bool_set, None, TypeError, "bool"), (bool_set, "True", TypeError, "bool"),
                 (type_set, 2**31, OverflowError, "SectionType"), (type_set, "1", TypeError, "SectionType"),
                 (type_set, 1.0, TypeError, "SectionType")]
        for name, value, exc, type_text in cases:
            with self.subTest(name=name, value=value):
                self.assertRaisesText(exc, arg_text(name, 2, type_text), getattr(core, name), info, value)
                self.assertEqual(info_state(info), (None, None, True, 5))

    def test_texts(self):
        info = core.new_IntermediateResultExtraInfo()
        for field in TEXT_FIELDS:
            setter = getattr(core, f"IntermediateResultExtraInfo_{field}_set")
            getter = getattr(core, f"IntermediateResultExtraInfo_{field}_get")
            for value, expected in [("", ""), ("Zone Ä ✓ 区域 🙂", "Zone Ä ✓ 区域 🙂"), (None, None),
                                    (rt.char_proxy(b"from a pointer"), "from a pointer"), ("task", "task")]:
                with self.subTest(field=field, value=value):
                    self.assertIsNone(setter(info, value))
                    self.assertEqual(getter(info), expected)
        self.assertEqual(info_state(info), ("task", "task", False, 0))
        core.IntermediateResultExtraInfo_taskName_set(info, "other")
        self.assertEqual(info_state(info), ("task", "other", False, 0))

    def test_refused_text_changes_nothing(self):
        info = core.new_IntermediateResultExtraInfo()
        for field in TEXT_FIELDS:
            name = f"IntermediateResultExtraInfo_{field}_set"
            getattr(core, name)(info, "kept")
            for value in (5, b"bytes", core.new_CPDFReadingParameter()):
                with self.subTest(field=field, value=value):
                    self.assertRaisesText(TypeError, arg_text(name, 2, "char const *"), getattr(core, name),
                                          info, value)
                    self.assertEqual(getattr(core, f"IntermediateResultExtraInfo_{field}_get")(info), "kept")

    def test_none_as_the_record(self):
        for field, value in [("isSectionLevelResult", True), ("sectionType", 3)]:
            with self.subTest(setter=field):
                self.assertIsNone(getattr(core, f"IntermediateResultExtraInfo_{field}_set")(None, value))
        for field in TEXT_FIELDS:
            name = f"IntermediateResultExtraInfo_{field}_set"
            with self.subTest(setter=field):
                self.assertRaisesText(TypeError, arg_text(name, 1, EXTRA_INFO), getattr(core, name), None, "x")
        for field in INFO_FIELDS:
            name = f"IntermediateResultExtraInfo_{field}_get"
            with self.subTest(getter=field):
                self.assertRaisesText(TypeError, arg_text(name, 1, EXTRA_INFO), getattr(core, name), None)
        self.assertIsNone(core.delete_IntermediateResultExtraInfo(None))

    def test_python_class(self):
        info = IntermediateResultExtraInfo()
        info.target_roi_def_name = "roi"
        info.task_name = "task"
        info.is_section_level_result = True
        info.section_type = core.ST_BARCODE_DECODING
        self.assertEqual((info.target_roi_def_name, info.task_name, info.is_section_level_result,
                          info.section_type), ("roi", "task", True, core.ST_BARCODE_DECODING))


class PDFReadingParameterTests(ValueCase):
    def test_new_has_the_defaults(self):
        pdf = core.new_CPDFReadingParameter()
        self.assertEqual(type(pdf).__name__, "VeltranePyObject")
        self.assertTrue(own(pdf))
        self.assertEqual(pdf_state(pdf), (2, 300, 0))
        self.assertEqual(pdf_state(pdf), (core.PDFRM_RASTER, 300, core.RDS_RASTERIZED_PAGES))

    def test_fields_are_separate(self):
        pdf = core.new_CPDFReadingParameter()
        for (field, _), value in zip(PDF_FIELDS, (core.PDFRM_REV, 2**31 - 1, core.RDS_EXTRACTED_IMAGES)):
            self.assertIsNone(getattr(core, f"CPDFReadingParameter_{field}_set")(pdf, value))
        self.assertEqual(pdf_state(pdf), (-2**31, 2**31 - 1, 1))

    def test_refused_values_change_nothing(self):
        pdf = core.new_CPDFReadingParameter()
        for field, type_text in PDF_FIELDS:
            name = f"CPDFReadingParameter_{field}_set"
            for value, exc in [("1", TypeError), (1.0, TypeError), (None, TypeError), (2**31, OverflowError)]:
                with self.subTest(name=name, value=value):
                    self.assertRaisesText(exc, arg_text(name, 2, type_text), getattr(core, name), pdf, value)
                    self.assertEqual(pdf_state(pdf), (2, 300, 0))

    def test_none_as_the_record(self):
        for field, _ in PDF_FIELDS:
            with self.subTest(field=field):
                self.assertIsNone(getattr(core, f"CPDFReadingParameter_{field}_set")(None, 1))
                name = f"CPDFReadingParameter_{field}_get"
                self.assertRaisesText(TypeError, arg_text(name, 1, PDF), getattr(core, name), None)
        self.assertIsNone(core.delete_CPDFReadingParameter(None))

    def test_python_class(self):
        pdf = CPDFReadingParameter()
        self.assertEqual((pdf.mode, pdf.dpi, pdf.raster_data_source), (2, 300, 0))
        pdf.dpi = 150
        pdf.mode = core.PDFRM_VECTOR
        self.assertEqual(pdf_state(pdf), (1, 150, 0))


class ConstantTests(unittest.TestCase):
    def test_installed_in_order(self):
        installed = constants()
        self.assertEqual(len(installed), 190)
        self.assertEqual([name for name, _ in installed], [name for name, _ in EXPECTED])
        self.assertEqual(installed, EXPECTED)
        for name, value in installed:
            self.assertIs(type(value), int, name)

    def test_neighbours(self):
        names = [name for name, _ in constants()]
        for first, second in [("EC_OK", "EC_UNKNOWN"),
                              ("EC_CUSTOM_MODULESIZE_INVALID", "EC_FRAME_DECODING_THREAD_EXISTS"),
                              ("EC_FULL_CODE_PREPROCESS_FAILED", "IPF_BINARY"), ("GTM_SKIP", "GEM_AUTO"),
                              ("ST_IMAGE_ENHANCEMENT", "IRUT_NULL"), ("IRUT_ALL", "ROET_PREDETECTED_REGION"),
                              ("TMT_SECTION_TO_LOCAL_IMAGE", "CVS_NOT_VERIFIED"), ("CVS_FAILED", "IFF_JPEG")]:
            with self.subTest(first=first):
                self.assertEqual(names[names.index(first) + 1], second)
        self.assertEqual(names[-1], "IFF_PDF")
        module_names = list(vars(core))
        self.assertLess(module_names.index("IFF_PDF"), module_names.index("cvar"))

    def test_rev_end_and_all_values(self):
        for name in ("GTM_REV", "GEM_REV", "PDFRM_REV"):
            with self.subTest(name):
                self.assertEqual(getattr(core, name), -2147483648)
        self.assertEqual(core.IRUT_ALL, 2**64 - 1)
        self.assertEqual((core.GTM_END, core.GEM_END, core.GTM_SKIP, core.GEM_SKIP), (-1, -1, 0, 0))

    def test_unit_types_are_single_bits(self):
        units = [(name, value) for name, value in constants()
                 if name.startswith("IRUT_") and name not in ("IRUT_NULL", "IRUT_ALL")]
        self.assertEqual([value for _, value in units], [1 << bit for bit in range(31)])
        self.assertEqual(core.IRUT_NULL, 0)

    def test_verification_status_and_file_formats(self):
        self.assertEqual((core.CVS_NOT_VERIFIED, core.CVS_PASSED, core.CVS_FAILED), (0, 1, 2))
        self.assertEqual((core.IFF_JPEG, core.IFF_PNG, core.IFF_BMP, core.IFF_PDF), (0, 1, 2, 3))


if __name__ == "__main__":
    unittest.main()
