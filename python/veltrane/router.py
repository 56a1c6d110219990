"""The capture router: captures images and hands out captured results."""

from . import _VeltraneOrvellaRouter as _router
from ._binding import constants as _constants, field as _field_of
from .core import CCapturedResultBase

# Capture states (CS_) and image source states (ISS_).
globals().update(_constants(_router))


class CPresetTemplate:
    """The names of the built-in capture templates."""

    __destroy__ = _router.delete_CPresetTemplate

    PT_DEFAULT = _router.getPT_DEFAULT()
    PT_READ_BARCODES = _router.getPT_READ_BARCODES()
    PT_RECOGNIZE_TEXT_LINES = _router.getPT_RECOGNIZE_TEXT_LINES()
    PT_DETECT_DOCUMENT_BOUNDARIES = _router.getPT_DETECT_DOCUMENT_BOUNDARIES()
    PT_DETECT_AND_NORMALIZE_DOCUMENT = _router.getPT_DETECT_AND_NORMALIZE_DOCUMENT()
    PT_NORMALIZE_DOCUMENT = _router.getPT_NORMALIZE_DOCUMENT()
    PT_READ_BARCODES_SPEED_FIRST = _router.getPT_READ_BARCODES_SPEED_FIRST()
    PT_READ_BARCODES_READ_RATE_FIRST = _router.getPT_READ_BARCODES_READ_RATE_FIRST()
    PT_READ_SINGLE_BARCODE = _router.getPT_READ_SINGLE_BARCODE()
    PT_RECOGNIZE_NUMBERS = _router.getPT_RECOGNIZE_NUMBERS()
    PT_RECOGNIZE_LETTERS = _router.getPT_RECOGNIZE_LETTERS()
    PT_RECOGNIZE_NUMBERS_AND_LETTERS = _router.getPT_RECOGNIZE_NUMBERS_AND_LETTERS()
    PT_RECOGNIZE_NUMBERS_AND_UPPERCASE_LETTERS = _router.getPT_RECOGNIZE_NUMBERS_AND_UPPERCASE_LETTERS()
    PT_RECOGNIZE_UPPERCASE_LETTERS = _router.getPT_RECOGNIZE_UPPERCASE_LETTERS()

    def __init__(self):
        _router.Class_init(self, _router.new_CPresetTemplate())


_router.CPresetTemplate_register(CPresetTemplate)


class COrvellaRouterModule:
    """The router library."""

    __destroy__ = _router.delete_COrvellaRouterModule

    def __init__(self):
        _router.Class_init(self, _router.new_COrvellaRouterModule())

    @staticmethod
    def get_version():
        return _router.COrvellaRouterModule_GetVersion()


_router.COrvellaRouterModule_register(COrvellaRouterModule)


class CCapturedResult(CCapturedResultBase):
    """The results of one captured image: its items (barcodes, the original
    image, ...) and the sub-result of each task."""

    __destroy__ = _router.CCapturedResult_Release

    def get_items_count(self):
        return _router.CCapturedResult_GetItemsCount(self)

    def get_item(self, index):
        """Item ``index`` as its most specific class, or None."""
        return _router.CCapturedResult_GetItem(self, index)

    def get_items(self):
        """Every item, in the result's order."""
        return _router.CCapturedResult_GetItems(self)

    def get_decoded_barcodes_result(self):
        """The barcodes found, or None when the template reads none."""
        return _router.CCapturedResult_GetDecodedBarcodesResult(self)

    def get_recognized_text_lines_result(self):
        return _router.CCapturedResult_GetRecognizedTextLinesResult(self)

    def get_processed_document_result(self):
        return _router.CCapturedResult_GetProcessedDocumentResult(self)

    def get_parsed_result(self):
        return _router.CCapturedResult_GetParsedResult(self)


_router.CCapturedResult_register(CCapturedResult)


class CCapturedResultArray:
    """The results of every page of a multi-page capture; indexes and
    iterates as its results."""

    __destroy__ = _router.CCapturedResultArray_Release

    def get_results_count(self):
        return _router.CCapturedResultArray_GetResultsCount(self)

    def get_result(self, index):
        return _router.CCapturedResultArray_GetResult(self, index)

    def __len__(self):
        return self.get_results_count()

    def __getitem__(self, index):
        if not 0 <= index < len(self):
            raise IndexError("result index out of range")
        return self.get_result(index)


_router.CCapturedResultArray_register(CCapturedResultArray)


class COrvellaRouter:
    """Captures images and reads what the chosen template asks for.

    ``capture(source, template_name="")`` takes a file path (str), an encoded
    image (bytes) or a ``CImageData``; an empty template name is the default
    template.  The interpreter lock is given up while the SDK works, so other
    Python threads run meanwhile; one router may capture from many threads.
    """

    __destroy__ = _router.delete_COrvellaRouter

    def __init__(self):
        _router.Class_init(self, _router.new_COrvellaRouter())

    def capture(self, source, template_name=""):
        """One CCapturedResult; a failed capture tells why through its
        error code and message."""
        return _router.COrvellaRouter_Capture(self, source, template_name)

    def capture_multi_pages(self, source, template_name=""):
        """A CCapturedResultArray with one result per page or frame of a
        multi-page file (str) or buffer (bytes)."""
        if isinstance(source, bytes):
            return _router.COrvellaRouter_CaptureMultiPagesFromMemory(self, source, template_name)
        return _router.COrvellaRouter_CaptureMultiPages(self, source, template_name)

    def start_capturing(self, template_name="", wait_for_thread_exit=False):
        """Starts capturing from the router's input; returns (code, message)."""
        return _router.COrvellaRouter_StartCapturing(self, template_name, wait_for_thread_exit)

    def stop_capturing(self, wait_for_remaining_tasks=True, wait_for_thread_exit=False):
        _router.COrvellaRouter_StopCapturing(self, wait_for_remaining_tasks, wait_for_thread_exit)

    def pause_capturing(self):
        _router.COrvellaRouter_PauseCapturing(self)

    def resume_capturing(self):
        _router.COrvellaRouter_ResumeCapturing(self)

    # Settings.  Each returns a tuple that starts with the status code (0 on
    # success, an EC_ constant of veltrane.core otherwise) and never raises
    # for a failure of the SDK.

    def init_settings(self, content):
        """Loads the templates of a settings text (JSON); returns (code,
        message).  A template replaces the router's template of its name."""
        return _router.COrvellaRouter_InitSettings(self, content)

    def init_settings_from_file(self, file_path):
        """As init_settings, from a file; returns (code, message)."""
        return _router.COrvellaRouter_InitSettingsFromFile(self, file_path)

    def output_settings(self, template_name, include_default_values=False):
        """The settings text of a template ("*": of every template); returns
        (code, text or None, message)."""
        return _router.COrvellaRouter_OutputSettings(self, template_name, include_default_values)

    def output_settings_to_file(self, template_name, file_path, include_default_values=False):
        """Writes the settings text to a file; returns (code, message)."""
        return _router.COrvellaRouter_OutputSettingsToFile(self, template_name, file_path,
                                                           include_default_values)

    def get_simplified_settings(self, template_name):
        """Returns (code, message, SimplifiedOrvellaSettings): a copy of the
        template's settings, to change and give to update_settings."""
        return _router.COrvellaRouter_GetSimplifiedSettings(self, template_name)

    def update_settings(self, template_name, settings):
        """Changes the template to ``settings`` (a SimplifiedOrvellaSettings);
        returns (code, message).  The next capture with the template uses
        them."""
        return _router.COrvellaRouter_UpdateSettings(self, template_name, settings)

    def reset_settings(self):
        """Back to the built-in templates; returns (code, message)."""
        return _router.COrvellaRouter_ResetSettings(self)


_router.COrvellaRouter_register(COrvellaRouter)


def _field(name, doc=None):
    return _field_of(_router, name, doc)


def _embedded(field, attribute, doc):
    """An embedded record of the settings: reading gives a view into this
    record (kept as ``attribute``; it keeps the record alive); assigning
    copies the given record in."""
    read = getattr(_router, f"SimplifiedOrvellaSettings_{field}_get")
    write = getattr(_router, f"SimplifiedOrvellaSettings_{field}_set")

    def get(self):
        view = self.__dict__.get(attribute)
        if view is None:
            view = read(self)
            if hasattr(view, "__dict__"):
                view._owner = self
            setattr(self, attribute, view)
        return view

    def set(self, value):
        write(self, value)
        # The next read makes a new view: the mode lists that the old one
        # kept would otherwise be written back over the bytes just copied in.
        self.__dict__.pop(attribute, None)

    return property(get, set, doc=doc)


class SimplifiedOrvellaSettings:
    """The router's simplified settings of one template: whether to keep the
    original image, the region of interest (in pixels, or in percent when
    ``roi_measured_in_percentage`` is 1), the number of parallel tasks, a
    timeout in ms, the barcode, text-line and document settings, the minimum
    interval between captured images and a reserved text of at most 1439
    UTF-8 bytes."""

    __destroy__ = _router.delete_SimplifiedOrvellaSettings

    def __init__(self):
        _router.Class_init(self, _router.new_SimplifiedOrvellaSettings())

    output_original_image = _field("SimplifiedOrvellaSettings_outputOriginalImage")
    roi = _embedded("roi", "_roi", "The region of interest, a CQuadrilateral.")
    roi_measured_in_percentage = _field("SimplifiedOrvellaSettings_roiMeasuredInPercentage")
    max_parallel_tasks = _field("SimplifiedOrvellaSettings_maxParallelTasks")
    timeout = _field("SimplifiedOrvellaSettings_timeout")
    barcode_settings = _embedded("barcodeSettings", "_barcode_settings",
                                 "The barcode settings, a veltrane.barcode.SimplifiedTessilonSettings.")
    label_settings = _embedded("labelSettings", "_label_settings", "The text-line settings (their bytes).")
    min_image_capture_interval = _field("SimplifiedOrvellaSettings_minImageCaptureInterval")
    document_settings = _embedded("documentSettings", "_document_settings", "The document settings (their bytes).")
    reserved = _field("SimplifiedOrvellaSettings_reserved")


_router.SimplifiedOrvellaSettings_register(SimplifiedOrvellaSettings)


# The intermediate-result receiver, defined apart and used from here.
from ._router_units import *  # noqa: E402,F401,F403
