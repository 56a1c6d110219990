"""The capture router: captures images and hands out captured results."""

from __future__ import annotations

import atexit
import os
import threading
import typing
import weakref
from typing import Any, Iterable, List, Optional, Tuple, Union

from . import _VeltraneOrvellaRouter as _router
from ._binding import NativeObject as _NativeObject, constants as _constants
from ._binding import constructor as _constructor, field as _field_of
from .barcode import CDecodedBarcodesResult, SimplifiedTessilonSettings
from .core import (CRIT_ORIGINAL_IMAGE, EC_OK, CCapturedResultBase, CCapturedResultItem, CFileImageTag, CImageData,
                   CImageSourceAdapter, CQuadrilateral, _kept_by)

# Capture states (CS_) and image source states (ISS_).
globals().update(_constants(_router))

# Type checkers cannot see the constants copied above: they are told that a
# name they do not find in this module is an int.
if typing.TYPE_CHECKING:
    def __getattr__(name: str) -> int: ...


class CPresetTemplate(_NativeObject):
    """The names of the built-in capture templates."""

    __destroy__ = _router.delete_CPresetTemplate

    PT_DEFAULT: str = _router.getPT_DEFAULT()
    PT_READ_BARCODES: str = _router.getPT_READ_BARCODES()
    PT_RECOGNIZE_TEXT_LINES: str = _router.getPT_RECOGNIZE_TEXT_LINES()
    PT_DETECT_DOCUMENT_BOUNDARIES: str = _router.getPT_DETECT_DOCUMENT_BOUNDARIES()
    PT_DETECT_AND_NORMALIZE_DOCUMENT: str = _router.getPT_DETECT_AND_NORMALIZE_DOCUMENT()
    PT_NORMALIZE_DOCUMENT: str = _router.getPT_NORMALIZE_DOCUMENT()
    PT_READ_BARCODES_SPEED_FIRST: str = _router.getPT_READ_BARCODES_SPEED_FIRST()
    PT_READ_BARCODES_READ_RATE_FIRST: str = _router.getPT_READ_BARCODES_READ_RATE_FIRST()
    PT_READ_SINGLE_BARCODE: str = _router.getPT_READ_SINGLE_BARCODE()
    PT_RECOGNIZE_NUMBERS: str = _router.getPT_RECOGNIZE_NUMBERS()
    PT_RECOGNIZE_LETTERS: str = _router.getPT_RECOGNIZE_LETTERS()
    PT_RECOGNIZE_NUMBERS_AND_LETTERS: str = _router.getPT_RECOGNIZE_NUMBERS_AND_LETTERS()
    PT_RECOGNIZE_NUMBERS_AND_UPPERCASE_LETTERS: str = _router.getPT_RECOGNIZE_NUMBERS_AND_UPPERCASE_LETTERS()
    PT_RECOGNIZE_UPPERCASE_LETTERS: str = _router.getPT_RECOGNIZE_UPPERCASE_LETTERS()

    @_constructor(_router.new_CPresetTemplate)
    def __init__(self) -> None: ...


_router.CPresetTemplate_register(CPresetTemplate)


class COrvellaRouterModule(_NativeObject):
    """The router library."""

    __destroy__ = _router.delete_COrvellaRouterModule

    @_constructor(_router.new_COrvellaRouterModule)
    def __init__(self) -> None: ...

    @staticmethod
    def get_version() -> str:
        return _router.COrvellaRouterModule_GetVersion()


_router.COrvellaRouterModule_register(COrvellaRouterModule)


class CCapturedResult(CCapturedResultBase):
    """The results of one captured image: its items (barcodes, the original
    image, ...) and the sub-result of each task."""

    __destroy__ = _router.CCapturedResult_Release

    def get_items_count(self) -> int:
        return _router.CCapturedResult_GetItemsCount(self)

    def get_item(self, index: int) -> CCapturedResultItem | None:
        """Item ``index`` as its most specific class, or None."""
        return _router.CCapturedResult_GetItem(self, index)

    def get_items(self) -> list[CCapturedResultItem]:
        """Every item, in the result's order."""
        return _router.CCapturedResult_GetItems(self)

    def get_decoded_barcodes_result(self) -> CDecodedBarcodesResult | None:
        """The barcodes found, or None when the template reads none."""
        return _router.CCapturedResult_GetDecodedBarcodesResult(self)

    def get_recognized_text_lines_result(self) -> object | None:
        return _router.CCapturedResult_GetRecognizedTextLinesResult(self)

    def get_processed_document_result(self) -> object | None:
        return _router.CCapturedResult_GetProcessedDocumentResult(self)

    def get_parsed_result(self) -> object | None:
        return _router.CCapturedResult_GetParsedResult(self)


_router.CCapturedResult_register(CCapturedResult)


class CCapturedResultArray(_NativeObject):
    """The results of every page of a multi-page capture; indexes and
    iterates as its results."""

    __destroy__ = _router.CCapturedResultArray_Release

    def get_results_count(self) -> int:
        return _router.CCapturedResultArray_GetResultsCount(self)

    def get_result(self, index: int) -> CCapturedResult | None:
        return _router.CCapturedResultArray_GetResult(self, index)

    def __len__(self) -> int:
        return self.get_results_count()

    def __getitem__(self, index: int) -> CCapturedResult:
        if not 0 <= index < len(self):
            raise IndexError("result index out of range")
        return self.get_result(index)


_router.CCapturedResultArray_register(CCapturedResultArray)


_CALLBACK_KINDS = ("receivers", "filters", "capture_state", "image_source_state", "intermediate_receivers")
_live_routers = weakref.WeakSet()
_calls = threading.local()


def _address(obj):
    """The native address behind an object of a registered class or a bare
    proxy."""
    return int(getattr(obj, "this", obj))


class _RouterCall:
    """The router calls that the current thread is inside: callbacks that
    the router makes on the calling thread run within one."""

    def __enter__(self):
        depth = getattr(_calls, "depth", 0)
        _calls.depth = depth + 1
        self.outermost = depth == 0
        return self

    def __exit__(self, *exc_info):
        _calls.depth -= 1


class _SingleCapture:
    """A single capture running: the router releases no removed receiver
    meanwhile."""

    def __init__(self, router):
        self.router = router

    def __enter__(self):
        with self.router._single_lock:
            self.router._single_captures += 1

    def __exit__(self, *exc_info):
        with self.router._single_lock:
            self.router._single_captures -= 1


class COrvellaRouter(_NativeObject):
    """Captures images and reads what the chosen template asks for.

    ``capture(source, template_name="")`` takes a file path (str), an encoded
    image (bytes) or a ``CImageData``; an empty template name is the default
    template.  The interpreter lock is given up while the SDK works, so other
    Python threads run meanwhile; one router may capture from many threads.

    Continuous capturing: ``set_input`` gives the router an image source
    (a ``veltrane.core.CImageSourceAdapter``, such as a ``FileImageSource``),
    ``add_result_receiver``, ``add_result_filter``,
    ``add_capture_state_listener`` and ``add_image_source_state_listener``
    the objects it calls back, and ``start_capturing`` starts it: the router
    then fetches images and captures them on threads of its own, and calls
    the receivers from those threads.  The router keeps every object it is
    given until it is removed (or replaced) and no thread of the router may
    call it any more, or until the router is gone, so a caller need not keep
    them.  Capturing routers are stopped when the interpreter exits.

    Intermediate results: ``get_intermediate_result_manager().add_result_receiver``
    adds a ``CIntermediateResultReceiver``, which is handed the units of
    every capture that its observation parameters ask for: on the calling
    thread for ``capture`` and ``capture_multi_pages``, on the router's own
    threads while capturing continuously.  The router keeps it as it keeps
    the objects above.
    """

    __destroy__ = _router.delete_COrvellaRouter

    def __init__(self) -> None:
        _router.Class_init(self, _router.new_COrvellaRouter())
        self._input = None
        self._callbacks = {kind: {} for kind in _CALLBACK_KINDS}  # native address -> object
        self._retired = []  # removed, but a thread of the router may still be calling them
        self._single_captures = 0  # running on other threads, which may call intermediate receivers
        self._single_lock = threading.Lock()
        _live_routers.add(self)

    def __del__(self) -> None:
        # The native router first: its threads end before anything they
        # call is freed.
        if _has_native(self):
            _router.delete_COrvellaRouter(self)

    def capture(self, source: str | bytes | CImageData, template_name: str = "") -> CCapturedResult:
        """One CCapturedResult; a failed capture tells why through its
        error code and message."""
        with self._single_capture():
            return _router.COrvellaRouter_Capture(self, source, template_name)

    def capture_multi_pages(self, source: str | bytes, template_name: str = "") -> CCapturedResultArray:
        """A CCapturedResultArray with one result per page or frame of a
        multi-page file (str) or buffer (bytes)."""
        with self._single_capture():
            if isinstance(source, bytes):
                return _router.COrvellaRouter_CaptureMultiPagesFromMemory(self, source, template_name)
            return _router.COrvellaRouter_CaptureMultiPages(self, source, template_name)

    # Continuous capturing.  Receivers, filters and listeners may call these
    # from inside their callbacks, on any thread.

    def start_capturing(self, template_name: Optional[str] = "",
                        wait_for_thread_exit: bool = False) -> Tuple[int, str]:
        """Starts capturing from the input with the template; returns (code,
        message).  With ``wait_for_thread_exit`` it returns once capturing
        has ended (the input exhausted, or stopped)."""
        with _RouterCall() as call:
            answer = _router.COrvellaRouter_StartCapturing(self, template_name, wait_for_thread_exit)
        if wait_for_thread_exit and call.outermost:
            self._release_retired()
        return answer

    def stop_capturing(self, wait_for_remaining_tasks: bool = True, wait_for_thread_exit: bool = False) -> None:
        """Stops capturing: the images already taken are captured
        (``wait_for_remaining_tasks``) or dropped; with
        ``wait_for_thread_exit`` it returns once the router's threads have
        ended (but for the calling thread, when a callback stops)."""
        with _RouterCall() as call:
            _router.COrvellaRouter_StopCapturing(self, wait_for_remaining_tasks, wait_for_thread_exit)
        if wait_for_thread_exit and call.outermost:
            self._release_retired()

    def pause_capturing(self) -> None:
        """Returns once the router's threads (but for the calling thread)
        are parked."""
        with _RouterCall():
            _router.COrvellaRouter_PauseCapturing(self)

    def resume_capturing(self) -> None:
        with _RouterCall():
            _router.COrvellaRouter_ResumeCapturing(self)

    def set_input(self, source: Optional[CImageSourceAdapter]) -> Tuple[int, Optional[str]]:
        """The image source of continuous capturing (None: none); returns
        (code, message).  Refused while capturing."""
        code, message = _router.COrvellaRouter_SetInput(self, source)
        if code == EC_OK:
            self._retire(self._input)
            self._input = source
        return code, message

    def get_input(self) -> Optional[CImageSourceAdapter]:
        """The image source set, or None."""
        view = _router.COrvellaRouter_GetInput(self)
        if view is not None and self._input is not None and _address(view) == _address(self._input):
            return self._input
        return view

    def add_result_receiver(self, receiver: "CCapturedResultReceiver") -> Tuple[int, Optional[str]]:
        """Adds a receiver of the captured results; returns (code, message)."""
        return self._add("receivers", _router.COrvellaRouter_AddResultReceiver, receiver)

    def remove_result_receiver(self, receiver: "CCapturedResultReceiver") -> Tuple[int, Optional[str]]:
        return self._remove("receivers", _router.COrvellaRouter_RemoveResultReceiver, receiver)

    def add_result_filter(self, filter: "CCapturedResultFilter") -> Tuple[int, Optional[str]]:
        """Adds a filter, shown each result before the receivers are."""
        return self._add("filters", _router.COrvellaRouter_AddResultFilter, filter)

    def remove_result_filter(self, filter: "CCapturedResultFilter") -> Tuple[int, Optional[str]]:
        return self._remove("filters", _router.COrvellaRouter_RemoveResultFilter, filter)

    def add_capture_state_listener(self, listener: "CCaptureStateListener") -> Tuple[int, Optional[str]]:
        return self._add("capture_state", _router.COrvellaRouter_AddCaptureStateListener, listener)

    def remove_capture_state_listener(self, listener: "CCaptureStateListener") -> Tuple[int, Optional[str]]:
        return self._remove("capture_state", _router.COrvellaRouter_RemoveCaptureStateListener, listener)

    def add_image_source_state_listener(self, listener: "CImageSourceStateListener") -> Tuple[int, Optional[str]]:
        return self._add("image_source_state", _router.COrvellaRouter_AddImageSourceStateListener, listener)

    def remove_image_source_state_listener(self,
                                           listener: "CImageSourceStateListener") -> Tuple[int, Optional[str]]:
        return self._remove("image_source_state", _router.COrvellaRouter_RemoveImageSourceStateListener, listener)

    def get_intermediate_result_manager(self) -> "CIntermediateResultManager":
        """The router's manager (a view that keeps the router alive)."""
        return _kept_by(_router.COrvellaRouter_GetIntermediateResultManager(self), self)

    def get_buffered_items_manager(self) -> "CBufferedItemsManager":
        """The router's manager (a view that keeps the router alive)."""
        return _kept_by(_router.COrvellaRouter_GetBufferedItemsManager(self), self)

    def get_parameter_template_count(self) -> int:
        """The number of templates: the built-in ones, then those loaded."""
        return _router.COrvellaRouter_GetParameterTemplateCount(self)

    def get_parameter_template_name(self, index: int) -> Tuple[int, str]:
        """Returns (code, the name of template ``index``)."""
        return _router.COrvellaRouter_GetParameterTemplateName(self, index)

    def get_parameter_template_names(self) -> List[str]:
        """The names of every template, in order."""
        return [self.get_parameter_template_name(i)[1] for i in range(self.get_parameter_template_count())]

    def switch_capturing_template(self, template_name: str) -> Tuple[int, str]:
        """The template continuous capturing uses from its next image on;
        returns (code, message)."""
        return _router.COrvellaRouter_SwitchCapturingTemplate(self, template_name)

    @staticmethod
    def append_model_buffer(model_name: str, model_buffer: bytes,
                            max_model_instances: int) -> Tuple[int, Optional[str]]:
        """Gives the SDK a model by name (a copy); returns (code, message)."""
        return _router.COrvellaRouter_AppendModelBuffer(model_name, model_buffer, max_model_instances)

    @staticmethod
    def append_dl_model_buffer(model_name: str, model_buffer: bytes,
                               max_model_instances: int) -> Tuple[int, Optional[str]]:
        return _router.COrvellaRouter_AppendDLModelBuffer(model_name, model_buffer, max_model_instances)

    @staticmethod
    def clear_dl_model_buffers() -> None:
        _router.COrvellaRouter_ClearDLModelBuffers()

    @staticmethod
    def set_global_intra_op_num_threads(threads: int) -> None:
        """The threads a model may use within one operation, for the process."""
        _router.COrvellaRouter_SetGlobalIntraOpNumThreads(threads)

    def _add(self, kind, add, callback):
        code, message = add(self, callback)
        if code == EC_OK:
            self._keep(kind, callback)
        return code, message

    def _remove(self, kind, remove, callback):
        code, message = remove(self, callback)
        if code == EC_OK:
            self._drop(kind, callback)
        return code, message

    def _keep(self, kind, callback):
        if callback is not None:
            self._callbacks[kind].setdefault(_address(callback), callback)

    def _drop(self, kind, callback):
        if callback is not None:
            self._retire(self._callbacks[kind].pop(_address(callback), None))

    def _single_capture(self):
        return _SingleCapture(self)

    def _retire(self, callback):
        if callback is not None:
            self._retired.append(callback)

    def _release_retired(self):
        # Called once the router's threads have ended, by the main thread
        # outside any callback: nothing can call the removed objects now.
        # A single capture on another thread may be calling them too.
        if threading.current_thread() is threading.main_thread():
            with self._single_lock:
                if self._single_captures == 0:
                    self._retired.clear()

    # Settings.  Each returns a tuple that starts with the status code (0 on
    # success, an EC_ constant of veltrane.core otherwise) and never raises
    # for a failure of the SDK.

    def init_settings(self, content: str) -> tuple[int, str]:
        """Loads the templates of a settings text (JSON); returns (code,
        message).  A template replaces the router's template of its name."""
        return _router.COrvellaRouter_InitSettings(self, content)

    def init_settings_from_file(self, file_path: str) -> tuple[int, str]:
        """As init_settings, from a file; returns (code, message)."""
        return _router.COrvellaRouter_InitSettingsFromFile(self, file_path)

    def output_settings(self, template_name: str,
                        include_default_values: bool = False) -> tuple[int, str | None, str]:
        """The settings text of a template ("*": of every template); returns
        (code, text or None, message)."""
        return _router.COrvellaRouter_OutputSettings(self, template_name, include_default_values)

    def output_settings_to_file(self, template_name: str, file_path: str,
                                include_default_values: bool = False) -> tuple[int, str]:
        """Writes the settings text to a file; returns (code, message)."""
        return _router.COrvellaRouter_OutputSettingsToFile(self, template_name, file_path,
                                                           include_default_values)

    def get_simplified_settings(self, template_name: str) -> tuple[int, str, SimplifiedOrvellaSettings]:
        """Returns (code, message, SimplifiedOrvellaSettings): a copy of the
        template's settings, to change and give to update_settings."""
        return _router.COrvellaRouter_GetSimplifiedSettings(self, template_name)

    def update_settings(self, template_name: str, settings: SimplifiedOrvellaSettings) -> tuple[int, str]:
        """Changes the template to ``settings`` (a SimplifiedOrvellaSettings);
        returns (code, message).  The next capture with the template uses
        them."""
        return _router.COrvellaRouter_UpdateSettings(self, template_name, settings)

    def reset_settings(self) -> tuple[int, str]:
        """Back to the built-in templates; returns (code, message)."""
        return _router.COrvellaRouter_ResetSettings(self)


_router.COrvellaRouter_register(COrvellaRouter)


def _has_native(router: COrvellaRouter) -> bool:
    """Whether the router still carries its native object."""
    return getattr(router, "this", None) is not None


@atexit.register
def _stop_capturing_routers() -> None:
    # The router's threads take the interpreter lock for their callbacks:
    # they end before the interpreter does.
    for router in list(_live_routers):
        if _has_native(router):
            router.stop_capturing(False, True)


class CCapturedResultReceiver(_NativeObject):
    """Receives the results of continuous capturing.  Subclass it, define
    the methods below that you need, and add it with
    ``COrvellaRouter.add_result_receiver``.

    The router calls them on its worker threads (several may run at once),
    with objects that are yours to keep:

    - ``on_captured_result_received(result)``: each ``CCapturedResult``.
      Without this method the receiver calls the methods below, on the same
      thread, for what the result holds:
    - ``on_original_image_result_received(item)``: the
      ``COriginalImageResultItem`` (templates that output the image);
    - ``on_decoded_barcodes_received(result)``: the
      ``veltrane.barcode.CDecodedBarcodesResult``, when it has barcodes;
    - ``on_recognized_text_lines_received``,
      ``on_processed_document_result_received``,
      ``on_parsed_results_received``: results of engines the SDK may have.

    An exception raised by a method is discarded and capturing goes on.
    The methods may add or remove callbacks, pause, resume or stop
    capturing, or capture with the router.
    """

    __destroy__ = _router.delete_CCapturedResultReceiver

    def __init__(self) -> None:
        _router.Class_init(self, _router.new_CCapturedResultReceiver(self))

    def get_observed_result_item_types(self) -> int:
        """The ``CRIT_`` kinds the receiver is given, as a mask."""
        return _router.CCapturedResultReceiver_GetObservedResultItemTypes(self)

    def get_name(self) -> Optional[str]:
        return _router.CCapturedResultReceiver_GetName(self)

    def set_name(self, name: Optional[str]) -> None:
        _router.CCapturedResultReceiver_SetName(self, name)


_router.CCapturedResultReceiver_register(CCapturedResultReceiver)


class CCapturedResultFilter(_NativeObject):
    """Shown the sub-results of each captured result before the receivers
    are given the result.  Subclass it, define any of
    ``on_original_image_result_received``, ``on_decoded_barcodes_received``,
    ``on_recognized_text_lines_received``,
    ``on_processed_document_result_received`` and
    ``on_parsed_results_received`` (each given one object, yours to keep),
    and add it with ``COrvellaRouter.add_result_filter``.  Called on the
    router's worker threads; an exception is discarded."""

    __destroy__ = _router.delete_CCapturedResultFilter

    def __init__(self) -> None:
        _router.Class_init(self, _router.new_CCapturedResultFilter(self))

    def get_filtered_result_item_types(self) -> int:
        """The ``CRIT_`` kinds the filter is shown, as a mask."""
        return _router.CCapturedResultFilter_GetFilteredResultItemTypes(self)

    def clear_status(self) -> None:
        """Forgets what earlier results taught the filter (the router calls
        it when capturing starts)."""
        _router.CCapturedResultFilter_ClearStatus(self)

    def get_name(self) -> Optional[str]:
        return _router.CCapturedResultFilter_GetName(self)

    def set_name(self, name: Optional[str]) -> None:
        _router.CCapturedResultFilter_SetName(self, name)


_router.CCapturedResultFilter_register(CCapturedResultFilter)


class CCaptureStateListener(_NativeObject):
    """Told of each change of a router's capturing state.  Subclass it and
    add it with ``COrvellaRouter.add_capture_state_listener``."""

    __destroy__ = _router.delete_CCaptureStateListener

    def __init__(self) -> None:
        _router.Class_init(self, _router.new_CCaptureStateListener(self))

    def on_capture_state_changed(self, state: int) -> None:
        """``CS_STARTED`` on the starting thread, ``CS_PAUSED`` and
        ``CS_RESUMED`` on the pausing and resuming threads, ``CS_STOPPED``
        once per run, last, on the thread that ended it."""


_router.CCaptureStateListener_register(CCaptureStateListener)


class CImageSourceStateListener(_NativeObject):
    """Told of the state of a router's input.  Subclass it and add it with
    ``COrvellaRouter.add_image_source_state_listener``."""

    __destroy__ = _router.delete_CImageSourceStateListener

    def __init__(self) -> None:
        _router.Class_init(self, _router.new_CImageSourceStateListener(self))

    def on_image_source_state_received(self, state: int) -> None:
        """``ISS_BUFFER_EMPTY`` when the input has no image for now,
        ``ISS_EXHAUSTED`` when it will have none; on the router's fetch
        thread."""


_router.CImageSourceStateListener_register(CImageSourceStateListener)


class CIntermediateResultManager(_NativeObject):
    """A router's manager of intermediate results
    (``COrvellaRouter.get_intermediate_result_manager``)."""

    __destroy__ = _router.delete_CIntermediateResultManager

    def add_result_receiver(self, receiver: Optional["CIntermediateResultReceiver"]) -> int:
        """Adds a receiver of the units that captures make; returns an
        ``EC_`` code (None is refused).  Adding it again changes nothing.
        The router keeps the receiver until it is removed and no capture can
        still call it."""
        code = _router.CIntermediateResultManager_AddResultReceiver(self, receiver)
        router = getattr(self, "_owner", None)
        if code == EC_OK and router is not None:
            router._keep("intermediate_receivers", receiver)
        return code

    def remove_result_receiver(self, receiver: Optional["CIntermediateResultReceiver"]) -> int:
        """Takes a receiver away; captures that start afterwards do not
        call it.  Returns an ``EC_`` code."""
        code = _router.CIntermediateResultManager_RemoveResultReceiver(self, receiver)
        router = getattr(self, "_owner", None)
        if code == EC_OK and router is not None:
            router._drop("intermediate_receivers", receiver)
        return code

    def get_original_image(self, image_hash_id: str) -> Optional[CImageData]:
        """A copy of the image of a result captured recently, by the
        result's ``get_original_image_hash_id()``, or None.  The router keeps
        its 16 latest images only (single captures and continuous capturing
        alike); the copy is yours and stays valid after the router has let
        the image go."""
        view = _router.CIntermediateResultManager_GetOriginalImage(self, image_hash_id)
        if view is None:
            return None
        return CImageData(view.get_bytes(), view.get_width(), view.get_height(), view.get_stride(),
                          view.get_image_pixel_format(), view.get_orientation(), view.get_image_tag())


_router.CIntermediateResultManager_register(CIntermediateResultManager)


class CBufferedItemsManager(_NativeObject):
    """A router's manager of buffered items
    (``COrvellaRouter.get_buffered_items_manager``)."""

    __destroy__ = _router.delete_CBufferedItemsManager

    def set_max_buffered_items(self, count: int) -> None:
        _router.CBufferedItemsManager_SetMaxBufferedItems(self, count)

    def get_max_buffered_items(self) -> int:
        return _router.CBufferedItemsManager_GetMaxBufferedItems(self)

    def get_buffered_character_item_set(self) -> object:
        """The buffered character items, or None (the stand-in SDK reads no
        text, so it has none)."""
        return _router.CBufferedItemsManager_GetBufferedCharacterItemSet(self)


_router.CBufferedItemsManager_register(CBufferedItemsManager)


# The template that reads a file's pages and nothing in them.
_LOAD_TEMPLATE = "veltrane.FileImageSource"
_LOAD_SETTINGS = ('{"templates": [{"name": "%s", "baseTemplate": "%s", "outputOriginalImage": 1,'
                  ' "barcodeSettings": {"barcodeFormatIds": []}}]}' % (_LOAD_TEMPLATE, CPresetTemplate.PT_DEFAULT))


def _load(path):
    """The results of every page of a file, captured for its image only, by
    a router of its own (which keeps no copy of the images once it is gone)."""
    loader = COrvellaRouter()
    code, message = loader.init_settings(_LOAD_SETTINGS)
    if code != EC_OK:
        raise RuntimeError(message)
    return loader.capture_multi_pages(path, _LOAD_TEMPLATE)


class FileImageSource(CImageSourceAdapter):
    """An image source that reads image files one after the other; each
    page of a multi-page file (TIFF, GIF) is an image of its own.

    ``FileImageSource(paths)`` takes file paths;
    ``FileImageSource.from_directory(directory)`` the image files of a
    directory, in name order.  Each image carries a ``CFileImageTag`` with
    its path, page number (from 0) and page count, and an image id that
    counts the images from 0, so each result tells where it came from.  A
    file that cannot be read goes to the error listener (with its path in
    the message) and the source goes on with the next.
    """

    EXTENSIONS = (".png", ".jpg", ".jpeg", ".bmp", ".gif", ".tif", ".tiff")

    def __init__(self, paths: Iterable[Union[str, "os.PathLike[str]"]]) -> None:
        super().__init__()
        self._paths = [os.fspath(path) for path in paths]
        self._next_path = 0
        self._pages = []
        self._image_id = 0
        self._lock = threading.Lock()

    @classmethod
    def from_directory(cls, directory: Union[str, "os.PathLike[str]"],
                       extensions: Iterable[str] = EXTENSIONS) -> "FileImageSource":
        """The files of ``directory`` whose names end in one of
        ``extensions`` (any case)."""
        endings = tuple(e.lower() for e in extensions)
        names = sorted(n for n in os.listdir(directory) if n.lower().endswith(endings))
        return cls(os.path.join(directory, n) for n in names)

    def has_next_image_to_fetch(self) -> bool:
        with self._lock:
            return bool(self._pages) or self._next_path < len(self._paths)

    def get_image(self) -> Optional[CImageData]:
        with self._lock:
            while not self._pages and self._next_path < len(self._paths):
                self._next_path += 1
                self._pages = self._read(self._paths[self._next_path - 1])
            return self._pages.pop(0) if self._pages else None

    def _read(self, path):
        images = []
        for result in _load(path):
            if result.get_error_code() != EC_OK:
                if self._error_listener is not None:
                    self._error_listener.on_error_received(result.get_error_code(),
                                                           f"{path}: {result.get_error_string()}")
                continue
            for item in result.get_items():
                if item.get_type() != CRIT_ORIGINAL_IMAGE:
                    continue
                image = item.get_image_data()
                page = image.get_image_tag()
                tag = CFileImageTag(path, page.get_page_number(), page.get_total_pages())
                tag.set_image_id(self._image_id)
                self._image_id += 1
                images.append(CImageData(image.get_bytes(), image.get_width(), image.get_height(),
                                         image.get_stride(), image.get_image_pixel_format(),
                                         image.get_orientation(), tag))
        return images


def _field(name: str, doc: str | None = None) -> Any:
    return _field_of(_router, name, doc)


def _embedded(field: str, attribute: str, doc: str) -> Any:
    """An embedded record of the settings: reading gives a view into this
    record (kept as ``attribute``; it keeps the record alive); assigning
    copies the given record in."""
    read = getattr(_router, f"SimplifiedOrvellaSettings_{field}_get")
    write = getattr(_router, f"SimplifiedOrvellaSettings_{field}_set")

    def get(self: Any) -> Any:
        view = self.__dict__.get(attribute)
        if view is None:
            view = read(self)
            if hasattr(view, "__dict__"):
                view._owner = self
            setattr(self, attribute, view)
        return view

    def set(self: Any, value: Any) -> None:
        write(self, value)
        # The next read makes a new view: the mode lists that the old one
        # kept would otherwise be written back over the bytes just copied in.
        self.__dict__.pop(attribute, None)

    return property(get, set, doc=doc)


class SimplifiedOrvellaSettings(_NativeObject):
    """The router's simplified settings of one template: whether to keep the
    original image, the region of interest (in pixels, or in percent when
    ``roi_measured_in_percentage`` is 1), the number of parallel tasks, a
    timeout in ms, the barcode, text-line and document settings, the minimum
    interval between captured images and a reserved text of at most 1439
    UTF-8 bytes."""

    __destroy__ = _router.delete_SimplifiedOrvellaSettings

    @_constructor(_router.new_SimplifiedOrvellaSettings)
    def __init__(self) -> None: ...

    output_original_image: int = _field("SimplifiedOrvellaSettings_outputOriginalImage")
    roi: CQuadrilateral = _embedded("roi", "_roi", "The region of interest, a CQuadrilateral.")
    roi_measured_in_percentage: int = _field("SimplifiedOrvellaSettings_roiMeasuredInPercentage")
    max_parallel_tasks: int = _field("SimplifiedOrvellaSettings_maxParallelTasks")
    timeout: int = _field("SimplifiedOrvellaSettings_timeout")
    barcode_settings: SimplifiedTessilonSettings = _embedded("barcodeSettings", "_barcode_settings",
                                 "The barcode settings, a veltrane.barcode.SimplifiedTessilonSettings.")
    label_settings: object = _embedded("labelSettings", "_label_settings", "The text-line settings (their bytes).")
    min_image_capture_interval: int = _field("SimplifiedOrvellaSettings_minImageCaptureInterval")
    document_settings: object = _embedded("documentSettings", "_document_settings", "The document settings (their bytes).")
    reserved: str = _field("SimplifiedOrvellaSettings_reserved")


_router.SimplifiedOrvellaSettings_register(SimplifiedOrvellaSettings)


# The intermediate-result receiver, defined apart and used from here.
from ._router_units import *  # noqa: E402,F401,F403
