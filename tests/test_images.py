"""Images of the core module: building them from bytes, reading them back,
the overload and argument errors, re-tagging, the read-only view that image
owners hand out, and the native objects they leave behind."""

import gc
import unittest

from tag_support import (C, CONST_IMAGE, IMAGE, TagCase, address, core,
                         file_values, live, more, owns, rect, rt)

READ_ONLY_TEXT = "This ImageData instance is read-only and cannot be modified."
EMPTY_BYTES_TEXT = "in method 'new_CImageData', argument 2 of type 'unsigned char const *'"
SET_TAG_ARG2_TEXT = ("in method 'CImageData_SetImageTag', argument 2 of type "
                     "'veltrane::basic_structures::CImageTag const *'")
NEW_IMAGE_OVERLOADS = (
    "Wrong number or type of arguments for overloaded function 'new_CImageData'.\n"
    "  Possible C/C++ prototypes are:\n"
    "    veltrane::basic_structures::CImageData::CImageData()\n"
    "    veltrane::basic_structures::CImageData::CImageData(unsigned long long,unsigned char const *,"
    "int,int,int,ImagePixelFormat,int,veltrane::basic_structures::CImageTag const *)\n"
    "    veltrane::basic_structures::CImageData::CImageData(unsigned long long,unsigned char const *,"
    "int,int,int,ImagePixelFormat,int)\n"
    "    veltrane::basic_structures::CImageData::CImageData(unsigned long long,unsigned char const *,"
    "int,int,int,ImagePixelFormat)\n"
)

# 4 x 3 pixels, 12 bytes a row; no two rows alike, a NUL inside.
DATA = bytes(range(36))
FMT = core.IPF_RGB_888

GETTERS = ("GetBytes", "GetBytesLength", "GetWidth", "GetHeight", "GetStride",
           "GetImagePixelFormat", "GetOrientation", "GetImageTag")


def values(image):
    """Everything an image tells, but its tag."""
    return (core.CImageData_GetWidth(image), core.CImageData_GetHeight(image),
            core.CImageData_GetStride(image), core.CImageData_GetImagePixelFormat(image),
            core.CImageData_GetOrientation(image), core.CImageData_GetBytesLength(image),
            core.CImageData_GetBytes(image))


class Owner:
    """An object an image view can be cached on."""


class BuildTest(TagCase):
    def test_five_arguments(self):
        image = core.new_CImageData(DATA, 4, 3, 12, FMT)
        self.assertEqual(type(image).__name__, "VeltranePyObject")
        self.assertTrue(image.own())
        self.assertEqual(values(image), (4, 3, 12, FMT, 0, len(DATA), DATA))
        self.assertIsNone(core.CImageData_GetImageTag(image))

    def test_orientation_and_no_tag(self):
        for args in ((DATA, 4, 3, 12, FMT, 90), (DATA, 4, 3, 12, FMT, 90, None)):
            with self.subTest(count=len(args)):
                image = core.new_CImageData(*args)
                self.assertEqual(values(image), (4, 3, 12, FMT, 90, len(DATA), DATA))
                self.assertIsNone(core.CImageData_GetImageTag(image))

    def test_the_image_keeps_its_own_copy_of_a_file_tag(self):
        before = live()
        tag = C.CFileImageTag("scan.tif", 3, 7)
        image = C.CImageData(DATA, 4, 3, 12, FMT, 0, tag)
        self.assertEqual(live(), more(before, CImageData=1, CImageTag=2, CFileImageTag=2))
        held = image.get_image_tag()
        self.assertNotEqual(address(held), address(tag))
        del tag, held
        self.assertEqual(live(), more(before, CImageData=1, CImageTag=1, CFileImageTag=1))
        held = image.get_image_tag()
        self.assertIsInstance(held, C.CFileImageTag)
        self.assertEqual(file_values(held), ("scan.tif", 3, 7))
        del held, image
        self.assertEqual(live(), before)

    def test_a_video_frame_tag_as_seventh_argument(self):
        tag = C.CVideoFrameTag(core.VFQ_LOW, True, rect(1, 2, 30, 40), 640, 480)
        image = core.new_CImageData(DATA, 4, 3, 12, FMT, 0, tag)
        held = core.CImageData_GetImageTag(image)
        self.assertIsInstance(held, C.CVideoFrameTag)
        self.assertEqual(held.get_original_width(), 640)
        self.assertEqual(held.get_crop_region().right, 30)

    def test_the_image_keeps_its_bytes_after_the_source_is_gone(self):
        source = bytes(reversed(range(36)))  # made now, held by nothing else
        expected = bytes(source)
        image = core.new_CImageData(source, 4, 3, 12, FMT)
        del source
        gc.collect()
        filler = [bytes([0xAA]) * 36 for _ in range(64)]  # reuse of the freed memory
        self.assertEqual(core.CImageData_GetBytes(image), expected)
        self.assertEqual(core.CImageData_GetBytesLength(image), 36)
        del filler

    def test_bytes_subclass_is_accepted(self):
        class Pixels(bytes):
            pass

        image = core.new_CImageData(Pixels(DATA), 4, 3, 12, FMT)
        self.assertEqual(core.CImageData_GetBytes(image), DATA)

    def test_empty_bytes_build_nothing(self):
        before = live()
        for args in ((b"", 1, 1, 1, FMT), (b"", 1, 1, 1, FMT, 0), (b"", 1, 1, 1, FMT, 0, None)):
            with self.subTest(count=len(args)):
                self.assertRaisesText(RuntimeError, EMPTY_BYTES_TEXT, core.new_CImageData, *args)
        self.assertEqual(live(), before)

    def test_overload_errors(self):
        other = core.new_CImageData(DATA, 4, 3, 12, FMT)
        before = live()
        cases = {
            "bytearray": (bytearray(DATA), 4, 3, 12, FMT),
            "memoryview": (memoryview(DATA), 4, 3, 12, FMT),
            "four arguments": (DATA, 4, 3, 12),
            "one argument": (DATA,),
            "float format": (DATA, 4, 3, 12, 1.0),
            "width beyond 32 bits": (DATA, 2**31, 3, 12, FMT),
            "a rectangle for a tag": (DATA, 4, 3, 12, FMT, 0, rect(0, 0, 1, 1)),
            "an image for a tag": (DATA, 4, 3, 12, FMT, 0, other),
        }
        for name, args in cases.items():
            with self.subTest(name):
                self.assertRaisesText(TypeError, NEW_IMAGE_OVERLOADS, core.new_CImageData, *args)
        self.assertEqual(live(), before)

    # The count check goes to eight although no form takes eight arguments.
    def test_count_limit_is_eight(self):
        with self.subTest("eight arguments: the overload message alone"):
            self.assertRaisesText(TypeError, NEW_IMAGE_OVERLOADS, core.new_CImageData,
                                  DATA, 4, 3, 12, FMT, 0, None, None)
        with self.subTest("nine arguments: the count error joined with it"):
            self.assertRaisesText(
                TypeError,
                "new_CImageData expected at most 8 arguments, got 9\nAdditional information:\n"
                + NEW_IMAGE_OVERLOADS,
                core.new_CImageData, DATA, 4, 3, 12, FMT, 0, None, None, None)

    def test_default_constructor(self):
        before = live()
        image = core.new_CImageData()
        self.assertEqual(type(image).__name__, "VeltranePyObject")
        self.assertTrue(image.own())
        self.assertEqual(live(), more(before, CImageData=1))
        self.assertEqual(core.CImageData_GetBytesLength(image), 0)
        self.assertEqual(core.CImageData_GetBytes(image), b"")
        self.assertIsNone(core.CImageData_GetImageTag(image))
        del image
        self.assertEqual(live(), before)

    def test_get_bytes_makes_a_new_object_each_time(self):
        image = core.new_CImageData(DATA, 4, 3, 12, FMT)
        first, second = core.CImageData_GetBytes(image), core.CImageData_GetBytes(image)
        self.assertEqual(first, DATA)
        self.assertEqual(first, second)
        self.assertIsNot(first, second)

    def test_python_class(self):
        before = live()
        image = C.CImageData(DATA, 4, 3, 12, FMT, 180)
        self.assertEqual((image.get_width(), image.get_height(), image.get_stride(),
                          image.get_image_pixel_format(), image.get_orientation(),
                          image.get_bytes_length(), image.get_bytes()),
                         (4, 3, 12, FMT, 180, len(DATA), DATA))
        self.assertIsNone(image.get_image_tag())
        self.assertTrue(owns(image))
        del image
        self.assertEqual(live(), before)


class ArgumentTest(TagCase):
    def test_argument_one_of_each_getter(self):
        tag = C.CFileImageTag("a.pdf", 1, 1)
        for name in GETTERS:
            function = getattr(core, "CImageData_" + name)
            for wrong in (None, 5, tag, rect(0, 0, 1, 1)):
                with self.subTest(name, wrong=type(wrong).__name__):
                    self.assertRaisesText(
                        TypeError, f"in method 'CImageData_{name}', argument 1 of type '{CONST_IMAGE}'",
                        function, wrong)

    def test_argument_one_of_set_image_tag_and_delete(self):
        tag = C.CFileImageTag("a.pdf", 1, 1)
        for wrong in (None, tag):
            with self.subTest(wrong=type(wrong).__name__):
                self.assertRaisesText(
                    TypeError, f"in method 'CImageData_SetImageTag', argument 1 of type '{IMAGE}'",
                    core.CImageData_SetImageTag, wrong, tag)
        self.assertRaisesText(TypeError, f"in method 'delete_CImageData', argument 1 of type '{IMAGE}'",
                              core.delete_CImageData, tag)
        self.assertIsNone(core.delete_CImageData(None))

    def test_set_image_tag_counts(self):
        image = core.new_CImageData(DATA, 4, 3, 12, FMT)
        for args in ((image,), (image, None, None)):
            with self.subTest(count=len(args)):
                with self.assertRaises(TypeError) as cm:
                    core.CImageData_SetImageTag(*args)
                self.assertIn("CImageData_SetImageTag expected 2 arguments", str(cm.exception))


class ImageTagTest(TagCase):
    def test_set_replaces_and_none_removes(self):
        before = live()
        image = C.CImageData(DATA, 4, 3, 12, FMT)
        first, second = C.CFileImageTag("one.pdf", 1, 2), C.CVideoFrameTag(0, False, None, 8, 6)
        image.set_image_tag(first)
        self.assertEqual(file_values(image.get_image_tag()), ("one.pdf", 1, 2))
        image.set_image_tag(second)
        self.assertIsInstance(image.get_image_tag(), C.CVideoFrameTag)
        # the first tag's copy is gone: two Python tags and one copy are left
        self.assertEqual(live(), more(before, CImageData=1, CImageTag=3, CFileImageTag=1, CVideoFrameTag=2))
        self.assertIsNone(core.CImageData_SetImageTag(image, None))
        self.assertIsNone(image.get_image_tag())
        self.assertEqual(live(), more(before, CImageData=1, CImageTag=2, CFileImageTag=1, CVideoFrameTag=1))
        del image, first, second
        self.assertEqual(live(), before)

    def test_setting_the_image_its_own_tag(self):
        image = C.CImageData(DATA, 4, 3, 12, FMT, 0, C.CFileImageTag("self.pdf", 4, 9))
        before = live()
        image.set_image_tag(image.get_image_tag())
        self.assertEqual(file_values(image.get_image_tag()), ("self.pdf", 4, 9))
        self.assertEqual(live(), before)

    def test_argument_two_not_a_tag_changes_nothing(self):
        image = C.CImageData(DATA, 4, 3, 12, FMT, 0, C.CFileImageTag("kept.pdf", 1, 1))
        held = address(image.get_image_tag())
        other = C.CImageData(DATA, 4, 3, 12, FMT)
        before = live()
        for wrong in (5, "a.pdf", rect(0, 0, 1, 1), other):
            with self.subTest(wrong=type(wrong).__name__):
                self.assertRaisesText(TypeError, SET_TAG_ARG2_TEXT, core.CImageData_SetImageTag, image, wrong)
                self.assertEqual(address(image.get_image_tag()), held)
        self.assertEqual(live(), before)


class ReadOnlyViewTest(TagCase):
    def setUp(self):
        self.image = C.CImageData(DATA, 4, 3, 12, FMT, 90, C.CFileImageTag("ro.pdf", 2, 3))
        self.owner = Owner()
        self.view = rt.cached_image_data(self.owner, address(self.image))

    def test_getters_work_on_the_view(self):
        self.assertIsInstance(self.view, C.CImageData)
        self.assertFalse(owns(self.view))
        self.assertEqual(address(self.view), address(self.image))
        self.assertEqual(values(self.view), (4, 3, 12, FMT, 90, len(DATA), DATA))
        self.assertEqual(file_values(core.CImageData_GetImageTag(self.view)), ("ro.pdf", 2, 3))

    def test_the_view_is_cached(self):
        self.assertIs(rt.cached_image_data(self.owner, address(self.image)), self.view)
        self.assertIs(self.owner._image_data, self.view)

    def test_set_image_tag_is_refused(self):
        held = address(core.CImageData_GetImageTag(self.image))
        before = live()
        for tag in (C.CFileImageTag("new.pdf", 1, 1), None, 5, rect(0, 0, 1, 1)):
            with self.subTest(tag=type(tag).__name__):
                self.assertRaisesText(RuntimeError, READ_ONLY_TEXT, core.CImageData_SetImageTag, self.view, tag)
                self.assertRaisesText(RuntimeError, READ_ONLY_TEXT, self.view.set_image_tag, tag)
                self.assertEqual(address(core.CImageData_GetImageTag(self.image)), held)
                self.assertEqual(file_values(core.CImageData_GetImageTag(self.view)), ("ro.pdf", 2, 3))
        self.assertEqual(live(), before)

    def test_the_view_frees_nothing(self):
        before = live()
        del self.view, self.owner
        self.assertEqual(live(), before)
        self.assertEqual(core.CImageData_GetWidth(self.image), 4)
        del self.image
        self.assertEqual(live(), more(before, CImageData=-1, CImageTag=-1, CFileImageTag=-1))


class LifetimeTest(TagCase):
    def test_counts_return_after_images_die(self):
        before = live()

        def work():
            images = [C.CImageData(DATA, 4, 3, 12, FMT, 0, C.CFileImageTag(f"{i}.pdf", i, 9))
                      for i in range(5)]
            images.append(C.CImageData(DATA, 4, 3, 12, FMT, 0, C.CVideoFrameTag(0, True, rect(0, 0, 2, 2), 4, 3)))
            images.append(C.CImageData())
            bare = core.new_CImageData(DATA, 4, 3, 12, FMT)
            self.assertEqual(live(), more(before, CImageData=8, CImageTag=6, CFileImageTag=5,
                                          CVideoFrameTag=1))
            return [core.CImageData_GetImageTag(image) for image in images], bare

        tags, bare = work()
        del bare
        gc.collect()
        # the views of the images' tags kept nothing alive
        self.assertEqual(live(), before)
        del tags

    def test_delete_disowns(self):
        image = C.CImageData(DATA, 4, 3, 12, FMT)
        before = live()
        core.delete_CImageData(image)
        self.assertFalse(owns(image))
        self.assertEqual(live(), more(before, CImageData=-1))
        del image  # its proxy no longer owns: nothing is freed twice
        self.assertEqual(live(), more(before, CImageData=-1))


if __name__ == "__main__":
    unittest.main()
