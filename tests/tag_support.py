"""Shared helpers of the image and image-tag tests: the stand-in SDK's testing
library (live-object counters and the calls it makes on a native thread of its
own), exact-error assertions and small Python-defined tags.

The testing library shares the SDK libraries with the extension modules, so
it counts the objects they make.  ctypes gives up the interpreter lock for
each call; a Python tag called from the native thread takes it itself.
"""

import ctypes
import gc
import os
import unittest

from probe_support import core, rt, veltrane

C = veltrane.core

IMAGE = "veltrane::basic_structures::CImageData *"
CONST_IMAGE = "veltrane::basic_structures::CImageData const *"
TAG = "veltrane::basic_structures::CImageTag *"
CONST_TAG = "veltrane::basic_structures::CImageTag const *"
CONST_FILE_TAG = "veltrane::basic_structures::CFileImageTag const *"
CONST_VIDEO_TAG = "veltrane::basic_structures::CVideoFrameTag const *"
CONST_RECT = "veltrane::basic_structures::CRect const *"

FILE_TAG_TYPE = "_p_veltrane__basic_structures__CFileImageTag"
VIDEO_TAG_TYPE = "_p_veltrane__basic_structures__CVideoFrameTag"
TAG_TYPE = "_p_veltrane__basic_structures__CImageTag"
WRAP_READ_ONLY = 8

COUNTED = ("CImageData", "CImageTag", "CFileImageTag", "CVideoFrameTag")


def _testing_library():
    build = os.environ.get("VELTRANE_BUILD_DIR")
    if build:
        path = os.path.join(build, "testlib", "libveltrane_sdk_testing.so")
    else:  # run by hand: the library lies next to the test-only module
        path = os.path.join(os.path.dirname(rt.__file__), "libveltrane_sdk_testing.so")
    lib = ctypes.CDLL(path)
    lib.veltrane_live_objects.argtypes = [ctypes.c_char_p]
    lib.veltrane_live_objects.restype = ctypes.c_long
    lib.veltrane_tag_type_on_thread.argtypes = [ctypes.c_void_p]
    lib.veltrane_tag_type_on_thread.restype = ctypes.c_int
    lib.veltrane_tag_clone_on_thread.argtypes = [ctypes.c_void_p]
    lib.veltrane_tag_clone_on_thread.restype = ctypes.c_void_p
    lib.veltrane_delete_tag.argtypes = [ctypes.c_void_p]
    lib.veltrane_delete_tag.restype = None
    lib.veltrane_image_tag_type_on_thread.argtypes = [ctypes.c_void_p]
    lib.veltrane_image_tag_type_on_thread.restype = ctypes.c_int
    lib.veltrane_image_set_tag_on_thread.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
    lib.veltrane_image_set_tag_on_thread.restype = ctypes.c_int
    return lib


TESTING = _testing_library()


def live():
    """The SDK's live image and tag objects, by class, after a collection.
    "CImageTag" counts every tag, file and video-frame tags included."""
    gc.collect()
    counts = {}
    for name in COUNTED:
        counts[name] = TESTING.veltrane_live_objects(name.encode())
        if counts[name] < 0:
            raise AssertionError(f"the SDK does not count {name}")
    return counts


def more(before, **added):
    """`before` with the given classes counted up (or down)."""
    return {name: before[name] + added.get(name, 0) for name in COUNTED}


def address(obj):
    """The native address behind a tag, an image or a bare proxy."""
    return int(obj if type(obj).__name__ == "VeltranePyObject" else obj.this)


def owns(obj):
    return (obj if type(obj).__name__ == "VeltranePyObject" else obj.this).own()


def read_only_view(obj, type_name):
    """A non-owning view of obj's native object carrying the read-only mark."""
    return rt.wrap(type_name, address(obj), WRAP_READ_ONLY)


def tag_in_image(tag, data=b"\x01\x02\x03"):
    """An owned image holding the SDK's clone of `tag`."""
    return C.CImageData(data, 3, 1, 3, core.IPF_GRAYSCALED, 0, tag)


def file_values(tag):
    return (core.CFileImageTag_GetFilePath(tag), core.CFileImageTag_GetPageNumber(tag),
            core.CFileImageTag_GetTotalPages(tag))


def video_values(tag):
    region = core.CVideoFrameTag_GetCropRegion(tag)
    return (core.CVideoFrameTag_GetVideoFrameQuality(tag), core.CVideoFrameTag_IsCropped(tag),
            None if region is None else (region.top, region.left, region.right, region.bottom),
            core.CVideoFrameTag_GetOriginalWidth(tag), core.CVideoFrameTag_GetOriginalHeight(tag))


def rect(top, left, right, bottom):
    r = C.CRect()
    r.top, r.left, r.right, r.bottom = top, left, right, bottom
    return r


class Answering(C.CImageTag):
    """A Python-defined plain tag: get_type gives `answer` (raised when it is
    an exception), clone gives make() (None when no make is given)."""

    def __init__(self, answer=None, make=None):
        super().__init__()
        self.answer = answer
        self.make = make

    def get_type(self):
        if isinstance(self.answer, BaseException):
            # a new exception each time: a raised one would keep its traceback
            # and with it the caller's frame
            raise type(self.answer)(*self.answer.args)
        return self.answer

    def clone(self):
        return None if self.make is None else self.make()


class NoGetType(C.CImageTag):
    """A Python-defined tag without a get_type attribute at all."""

    @property
    def get_type(self):
        raise AttributeError("get_type")


class Recorded(C.CImageTag):
    """A Python-defined tag that notes its own end in `ended` (by name)."""

    ended = []

    def __init__(self, name, answer=1):
        super().__init__()
        self.name = name
        self.answer = answer

    def get_type(self):
        return self.answer

    def __del__(self):
        Recorded.ended.append(self.name)


class TagCase(unittest.TestCase):
    def assertRaisesText(self, exc, text, function, *args):
        with self.assertRaises(exc) as cm:
            function(*args)
        self.assertIs(type(cm.exception), exc)
        self.assertEqual(str(cm.exception), text)


__all__ = ["C", "core", "rt", "veltrane", "TESTING", "live", "more", "address", "owns",
           "read_only_view", "tag_in_image", "file_values", "video_values", "rect", "Answering",
           "NoGetType", "Recorded", "TagCase", "IMAGE", "CONST_IMAGE", "TAG", "CONST_TAG",
           "CONST_FILE_TAG", "CONST_VIDEO_TAG", "CONST_RECT", "FILE_TAG_TYPE", "VIDEO_TAG_TYPE",
           "TAG_TYPE"]
