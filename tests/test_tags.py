"""Image tags of the core module: the three tag classes and their errors, the
callback classes that answer GetType and Clone from Python, the class a tag is
handed out as, who owns what Clone returns, and the callbacks called from the
SDK's own threads."""

import gc
import sys
import threading
import unittest
import weakref

from tag_support import (C, CONST_FILE_TAG, CONST_RECT, CONST_TAG, CONST_VIDEO_TAG, FILE_TAG_TYPE,
                         TAG, TESTING, VIDEO_TAG_TYPE, Answering, NoGetType, Recorded,
                         TagCase, address, core, file_values, live, more, owns, read_only_view, rect,
                         rt, tag_in_image, video_values)


def kept(factory, refs):
    """A clone function: a new factory() each call, noted by weak reference in refs."""
    def make():
        obj = factory()
        refs.append(weakref.ref(obj))
        return obj
    return make


class FileAnswering(C.CFileImageTag):
    """A Python file tag with a get_type answer of its own (contract broken
    when it is not 0) and a clone that gives a new one like itself."""

    def __init__(self, answer, path="f.pdf"):
        super().__init__(path, 1, 2)
        self.answer = answer

    def get_type(self):
        return self.answer

    def clone(self):
        return FileAnswering(self.answer, core.CFileImageTag_GetFilePath(self))


class VideoAnswering(C.CVideoFrameTag):
    def __init__(self, answer):
        super().__init__(core.VFQ_HIGH, False, None, 32, 24)
        self.answer = answer

    def get_type(self):
        return self.answer

    def clone(self):
        return VideoAnswering(self.answer)


class Returning(C.CImageTag):
    """A plain Python tag whose clone returns whatever `result()` gives."""

    def __init__(self, result):
        super().__init__()
        self.result = result

    def get_type(self):
        return 5

    def clone(self):
        return self.result()


class FileSelf(C.CFileImageTag):
    """A Python file tag whose clone hands back the tag itself."""

    def clone(self):
        return self


class PlainSelf(C.CImageTag):
    def get_type(self):
        return 3

    def clone(self):
        return self


class ConstructTest(TagCase):
    def test_new_image_tag_takes_one_object(self):
        for args in ((), (None, None)):
            with self.subTest(count=len(args)):
                self.assertRaisesText(TypeError, f"new_CImageTag expected 1 arguments, got {len(args)}",
                                      core.new_CImageTag, *args)
        before = live()
        tag = core.new_CImageTag(object())
        self.assertEqual(type(tag).__name__, "VeltranePyObject")
        self.assertTrue(tag.own())
        self.assertEqual(live(), more(before, CImageTag=1))
        del tag
        self.assertEqual(live(), before)

    def test_file_tag_reads_back(self):
        cases = [("a.pdf", 2, 5), ("\u00e9t\u00e9/scan \u4e00.tif", 0, 1), (None, -1, 2**31 - 1)]
        for path, page, total in cases:
            with self.subTest(path=path):
                source = None if path is None else "".join(path)  # a str nothing else holds
                tag = core.new_CFileImageTag(object(), source, page, total)
                del source
                gc.collect()
                self.assertEqual(file_values(tag), (path, page, total))
                self.assertEqual(core.CFileImageTag_GetType(tag), core.ITT_FILE_IMAGE)

    def test_file_tag_errors_build_nothing(self):
        before = live()
        cases = [
            ((None, 5, 2, 5), TypeError, "in method 'new_CFileImageTag', argument 1 of type 'char const *'"),
            ((None, b"a.pdf", 2, 5), TypeError, "in method 'new_CFileImageTag', argument 1 of type 'char const *'"),
            ((None, "a.pdf", "x", 5), TypeError, "in method 'new_CFileImageTag', argument 2 of type 'int'"),
            ((None, "a.pdf", 2**31, 5), OverflowError, "in method 'new_CFileImageTag', argument 2 of type 'int'"),
            ((None, "a.pdf", 2, 5.0), TypeError, "in method 'new_CFileImageTag', argument 3 of type 'int'"),
            ((None, 5, "x", 5), TypeError, "in method 'new_CFileImageTag', argument 1 of type 'char const *'"),
            ((None, "a.pdf", 2), TypeError, "new_CFileImageTag expected 4 arguments, got 3"),
        ]
        for args, exc, text in cases:
            with self.subTest(text, args=args):
                self.assertRaisesText(exc, text, core.new_CFileImageTag, *args)
        self.assertEqual(live(), before)

    def test_video_frame_tag_reads_back(self):
        source = rect(10, 20, 300, 400)
        tag = core.new_CVideoFrameTag(object(), core.VFQ_LOW, True, source, 640, 480)
        self.assertEqual(video_values(tag), (core.VFQ_LOW, True, (10, 20, 300, 400), 640, 480))
        self.assertIs(core.CVideoFrameTag_IsCropped(tag), True)
        self.assertEqual(core.CVideoFrameTag_GetType(tag), core.ITT_VIDEO_FRAME)
        region = core.CVideoFrameTag_GetCropRegion(tag)
        self.assertIsInstance(region, C.CRect)
        self.assertFalse(owns(region))
        self.assertNotEqual(address(region), address(source))
        source.top, source.right = -1, -2
        del source
        gc.collect()
        self.assertEqual(video_values(tag)[2], (10, 20, 300, 400))

    def test_video_frame_tag_without_crop_region(self):
        tag = core.new_CVideoFrameTag(None, core.VFQ_UNKNOWN, False, None, 1, 2)
        self.assertIsNone(core.CVideoFrameTag_GetCropRegion(tag))
        self.assertEqual(video_values(tag), (core.VFQ_UNKNOWN, False, None, 1, 2))

    def test_video_frame_tag_errors_build_nothing(self):
        before = live()
        region = rect(0, 0, 1, 1)
        text = "in method 'new_CVideoFrameTag', argument {} of type '{}'"
        cases = [
            ((None, 0, 1, None, 640, 480), TypeError, text.format(2, "bool")),
            ((None, 0, None, None, 640, 480), TypeError, text.format(2, "bool")),
            ((None, "q", True, None, 640, 480), TypeError, text.format(1, "VideoFrameQuality")),
            ((None, 2**32, True, None, 640, 480), OverflowError, text.format(1, "VideoFrameQuality")),
            ((None, 0, True, 5, 640, 480), TypeError, text.format(3, CONST_RECT)),
            ((None, 0, True, C.CFileImageTag("a", 1, 1), 640, 480), TypeError, text.format(3, CONST_RECT)),
            ((None, 0, True, region, "w", 480), TypeError, text.format(4, "int")),
            ((None, 0, True, region, 640, 1.5), TypeError, text.format(5, "int")),
            ((None, 0, True, region, 640, 2**31), OverflowError, text.format(5, "int")),
            ((None, 0, True, region, 640), TypeError, "new_CVideoFrameTag expected 6 arguments, got 5"),
        ]
        for args, exc, message in cases:
            with self.subTest(message, args=args):
                self.assertRaisesText(exc, message, core.new_CVideoFrameTag, *args)
        del cases
        self.assertEqual(live(), before)

    def test_image_id_and_capture_distance_mode(self):
        tags = {"plain": Answering(1), "file": C.CFileImageTag("a", 1, 1),
                "video": C.CVideoFrameTag(0, False, None, 1, 1)}
        for name, tag in tags.items():
            with self.subTest(name):
                self.assertEqual(core.CImageTag_GetImageId(tag), 0)
                self.assertEqual(core.CImageTag_GetImageCaptureDistanceMode(tag), core.ICDM_NEAR)
                core.CImageTag_SetImageId(tag, -7)
                tag.set_image_capture_distance_mode(core.ICDM_FAR)
                self.assertEqual(tag.get_image_id(), -7)
                self.assertEqual(core.CImageTag_GetImageCaptureDistanceMode(tag), core.ICDM_FAR)

    def test_setter_errors_change_nothing(self):
        tag = C.CFileImageTag("a", 1, 1)
        tag.set_image_id(3)
        mode = "in method 'CImageTag_SetImageCaptureDistanceMode', argument 2 of type 'ImageCaptureDistanceMode'"
        ident = "in method 'CImageTag_SetImageId', argument 2 of type 'int'"
        cases = [
            (core.CImageTag_SetImageCaptureDistanceMode, "far", TypeError, mode),
            (core.CImageTag_SetImageCaptureDistanceMode, 2**40, OverflowError, mode),
            (core.CImageTag_SetImageId, None, TypeError, ident),
            (core.CImageTag_SetImageId, -2**31 - 1, OverflowError, ident),
        ]
        for function, value, exc, text in cases:
            with self.subTest(text, value=value):
                self.assertRaisesText(exc, text, function, tag, value)
        self.assertEqual((tag.get_image_id(), tag.get_image_capture_distance_mode()), (3, core.ICDM_NEAR))

    def test_argument_one(self):
        plain = Answering(1)
        video = C.CVideoFrameTag(0, False, None, 1, 1)
        cases = [
            ("CImageTag_GetType", None, CONST_TAG), ("CImageTag_Clone", 5, CONST_TAG),
            ("CImageTag_GetImageId", rect(0, 0, 1, 1), CONST_TAG),
            ("CImageTag_GetImageCaptureDistanceMode", None, CONST_TAG),
            ("CFileImageTag_GetType", plain, CONST_FILE_TAG), ("CFileImageTag_Clone", video, CONST_FILE_TAG),
            ("CFileImageTag_GetFilePath", None, CONST_FILE_TAG),
            ("CFileImageTag_GetPageNumber", plain, CONST_FILE_TAG),
            ("CVideoFrameTag_GetType", plain, CONST_VIDEO_TAG),
            ("CVideoFrameTag_Clone", C.CFileImageTag("a", 1, 1), CONST_VIDEO_TAG),
            ("CVideoFrameTag_GetCropRegion", None, CONST_VIDEO_TAG),
            ("CVideoFrameTag_IsCropped", plain, CONST_VIDEO_TAG),
            ("delete_CImageTag", 5, TAG),
            ("delete_CFileImageTag", video, "veltrane::basic_structures::CFileImageTag *"),
            ("delete_CVideoFrameTag", plain, "veltrane::basic_structures::CVideoFrameTag *"),
        ]
        for name, wrong, text in cases:
            with self.subTest(name, wrong=type(wrong).__name__):
                self.assertRaisesText(TypeError, f"in method '{name}', argument 1 of type '{text}'",
                                      getattr(core, name), wrong)
        for name in ("CImageTag_SetImageId", "CImageTag_SetImageCaptureDistanceMode"):
            with self.subTest(name):
                self.assertRaisesText(TypeError, f"in method '{name}', argument 1 of type '{TAG}'",
                                      getattr(core, name), None, 1)
        for name in ("delete_CImageTag", "delete_CFileImageTag", "delete_CVideoFrameTag"):
            self.assertIsNone(getattr(core, name)(None))


class GetTypeTest(TagCase):
    def test_answer_of_get_type(self):
        class Plain:
            pass

        def holding(get_type):
            obj = Plain()
            obj.get_type = get_type
            return obj

        def raising():
            raise KeyError("no type")

        cases = {
            "no get_type": (Plain(), 0),
            "no object": (None, 0),
            "a str": (holding(lambda: "1"), 0),
            "2**31": (holding(lambda: 2**31), 0),
            "below 32 bits": (holding(lambda: -2**31 - 1), 0),
            "a float": (holding(lambda: 1.0), 0),
            "None": (holding(lambda: None), 0),
            "one": (holding(lambda: 1), 1),
            "True": (holding(lambda: True), 1),
            "seven": (holding(lambda: 7), 7),
            "lowest int": (holding(lambda: -2**31), -2**31),
            "raising": (holding(raising), 0),
            "not callable": (holding(3), 0),
        }
        for name, (obj, expected) in cases.items():
            with self.subTest(name):
                tag = core.new_CImageTag(obj)
                self.assertEqual(core.CImageTag_GetType(tag), expected)
                self.assertEqual(sys.exc_info(), (None, None, None))

    def test_python_subclasses(self):
        cases = {"answering 1": (Answering(1), 1), "raising": (Answering(ValueError("x")), 0),
                 "base get_type": (C.CImageTag(), 0), "no get_type": (NoGetType(), 0)}
        for name, (tag, expected) in cases.items():
            with self.subTest(name):
                self.assertEqual(core.CImageTag_GetType(tag), expected)
                self.assertEqual(tag.get_image_id(), 0)  # nothing left pending either

    def test_subclass_functions_ignore_the_python_answer(self):
        cases = [(FileAnswering(1), core.CFileImageTag_GetType, 0, 1),
                 (FileAnswering("0"), core.CFileImageTag_GetType, 0, 0),
                 (VideoAnswering(0), core.CVideoFrameTag_GetType, 1, 0),
                 (VideoAnswering(9), core.CVideoFrameTag_GetType, 1, 9)]
        for tag, function, direct, virtual in cases:
            with self.subTest(type(tag).__name__, answer=tag.answer):
                self.assertEqual(function(tag), direct)
                self.assertEqual(core.CImageTag_GetType(tag), virtual)


class HandedOutAsTest(TagCase):
    """A tag reaches Python as a file or video-frame tag only when the native
    object is one; the Python answer alone never makes it one."""

    def answers(self):
        return {"0": lambda: Answering(0), "1": lambda: Answering(1), "7": lambda: Answering(7),
                "True": lambda: Answering(True), "None": lambda: Answering(None),
                "missing": NoGetType, "raising": lambda: Answering(RuntimeError("x")),
                "a str": lambda: Answering("0")}

    def check_plain(self, view, clone):
        self.assertIs(type(view), C.CImageTag)
        self.assertEqual(address(view), address(clone))
        self.assertFalse(owns(view))
        self.assertRaisesText(
            TypeError, f"in method 'CFileImageTag_GetFilePath', argument 1 of type '{CONST_FILE_TAG}'",
            core.CFileImageTag_GetFilePath, view)
        self.assertRaisesText(
            TypeError, f"in method 'CVideoFrameTag_GetCropRegion', argument 1 of type '{CONST_VIDEO_TAG}'",
            core.CVideoFrameTag_GetCropRegion, view)
        self.assertEqual(sys.exc_info(), (None, None, None))

    def test_plain_python_tags_through_clone(self):
        for name, factory in self.answers().items():
            with self.subTest(name):
                refs = []
                parent = Returning(kept(factory, refs))
                view = core.CImageTag_Clone(parent)
                self.check_plain(view, refs[0]())

    def test_plain_python_tags_through_an_image(self):
        for name, factory in self.answers().items():
            with self.subTest(name):
                refs = []
                image = tag_in_image(Returning(kept(factory, refs)))
                view = core.CImageData_GetImageTag(image)
                self.check_plain(view, refs[0]())
                self.assertIs(type(image.get_image_tag()), C.CImageTag)

    def test_python_file_and_video_tags_answering_otherwise(self):
        cases = {"file answering 1": FileAnswering(1), "file answering 7": FileAnswering(7),
                 "video answering 0": VideoAnswering(0),
                 "video answering None": VideoAnswering(None)}
        for name, tag in cases.items():
            with self.subTest(name):
                image = tag_in_image(tag)
                self.assertIs(type(core.CImageData_GetImageTag(image)), C.CImageTag)

    def test_true_file_and_video_tags(self):
        file_tag = FileAnswering(0, "true.pdf")
        image = tag_in_image(file_tag)
        view = core.CImageData_GetImageTag(image)
        self.assertIs(type(view), C.CFileImageTag)
        self.assertEqual(file_values(view), ("true.pdf", 1, 2))
        self.assertIs(type(core.CImageTag_Clone(file_tag)), C.CFileImageTag)
        video = VideoAnswering(True)
        image = tag_in_image(video)
        view = core.CImageData_GetImageTag(image)
        self.assertIs(type(view), C.CVideoFrameTag)
        self.assertEqual(core.CVideoFrameTag_GetOriginalWidth(view), 32)

    def test_null_tag(self):
        self.assertIsNone(core.CImageData_GetImageTag(tag_in_image(None)))
        self.assertIsNone(core.CImageData_GetImageTag(tag_in_image(Answering(0))))


class CloneResultTest(TagCase):
    def test_clone_giving_no_tag(self):
        def raising():
            raise ValueError("no clone")

        class NoClone(C.CImageTag):
            @property
            def clone(self):
                raise AttributeError("clone")

        cases = {"None": Returning(lambda: None), "an int": Returning(lambda: 5),
                 "a str": Returning(lambda: "tag"), "a rectangle": Returning(lambda: rect(0, 0, 1, 1)),
                 "an image": Returning(lambda: tag_in_image(None)), "raising": Returning(raising),
                 "missing": NoClone(), "base clone": C.CImageTag()}
        before = live()
        for name, tag in cases.items():
            with self.subTest(name):
                self.assertIsNone(core.CImageTag_Clone(tag))
                self.assertEqual(sys.exc_info(), (None, None, None))
                self.assertIsNone(core.CImageData_GetImageTag(tag_in_image(tag)))
        self.assertEqual(live(), before)

    def test_clone_giving_a_new_python_tag(self):
        refs = []
        parent = Returning(kept(lambda: Answering(7), refs))
        before = live()
        view = core.CImageTag_Clone(parent)
        clone = refs[0]()
        self.assertEqual(address(view), address(clone))
        self.assertFalse(owns(clone))
        self.assertFalse(owns(view))
        self.assertEqual(core.CImageTag_GetType(view), 7)  # still answered by the Python object
        self.assertEqual(live(), more(before, CImageTag=1))
        del view, clone
        gc.collect()
        self.assertIsNotNone(refs[0](), "the returned Python tag died")
        self.assertEqual(live(), more(before, CImageTag=1))  # a clone view is never freed

    def test_subclass_clone_functions(self):
        file_tag = C.CFileImageTag("c.pdf", 3, 4)
        file_tag.set_image_id(11)
        video = C.CVideoFrameTag(core.VFQ_LOW, True, rect(1, 2, 3, 4), 5, 6)
        before = live()
        file_clone = core.CFileImageTag_Clone(file_tag)
        video_clone = core.CVideoFrameTag_Clone(video)
        self.assertIs(type(file_clone), C.CFileImageTag)
        self.assertIs(type(video_clone), C.CVideoFrameTag)
        self.assertFalse(owns(file_clone) or owns(video_clone))
        self.assertEqual(file_values(file_clone), ("c.pdf", 3, 4))
        self.assertEqual(file_clone.get_image_id(), 11)
        self.assertEqual(video_values(video_clone), video_values(video))
        self.assertEqual(live(), more(before, CImageTag=2, CFileImageTag=1, CVideoFrameTag=1))
        for clone in (file_clone, video_clone):  # views: freed here by hand
            clone.this.acquire()
        del file_clone, video_clone, clone
        self.assertEqual(live(), before)


class TakeOverTest(TagCase):
    """What the SDK gets from a Python clone: the tag itself only when the
    returned object's proxy owns it, else a native copy (file and video-frame
    tags) or nothing (plain tags)."""

    def test_clone_returning_itself(self):
        cases = {"plain": (PlainSelf, False, 3), "file": (lambda: FileSelf("self.pdf", 6, 8), True, 0)}
        for name, (factory, is_file, answer) in cases.items():
            with self.subTest(name):
                copies = {"CImageTag": 1, "CFileImageTag": 1} if is_file else {}
                tag = factory()
                ref = weakref.ref(tag)
                before = live()
                image = tag_in_image(tag)
                self.assertEqual(live(), more(before, CImageData=1, **copies))
                self.assertTrue(owns(tag))
                held = core.CImageData_GetImageTag(image)
                if is_file:
                    self.assertIs(type(held), C.CFileImageTag)
                    self.assertNotEqual(address(held), address(tag))
                    self.assertEqual(file_values(held), ("self.pdf", 6, 8))
                    self.assertEqual(TESTING.veltrane_image_tag_type_on_thread(address(image)), 0)
                else:
                    self.assertIsNone(held)
                del held, image
                self.assertEqual(live(), before)
                self.assertEqual(core.CImageTag_GetType(tag), answer)
                tag.set_image_id(2)
                self.assertEqual(tag.get_image_id(), 2)
                del tag
                self.assertIsNone(ref(), "the tag that returned itself was kept alive")
                self.assertEqual(live(), more(before, CImageTag=-1, CFileImageTag=-1 if is_file else 0))

    def test_clone_returning_a_view(self):
        file_source = C.CFileImageTag("view.pdf", 1, 3)
        video_source = C.CVideoFrameTag(core.VFQ_LOW, True, rect(5, 6, 7, 8), 9, 10)
        file_holder = tag_in_image(file_source)
        plain_holder = tag_in_image(Returning(lambda: Answering(1)))
        cases = {
            "file tag of another image": (lambda: core.CImageData_GetImageTag(file_holder),
                                          lambda: core.CImageData_GetImageTag(file_holder),
                                          {"CImageTag": 1, "CFileImageTag": 1}),
            "plain tag of another image": (lambda: core.CImageData_GetImageTag(plain_holder),
                                           lambda: core.CImageData_GetImageTag(plain_holder), {}),
            "read-only file view": (lambda: read_only_view(file_source, FILE_TAG_TYPE),
                                    lambda: file_source, {"CImageTag": 1, "CFileImageTag": 1}),
            "read-only video view": (lambda: read_only_view(video_source, VIDEO_TAG_TYPE),
                                     lambda: video_source, {"CImageTag": 1, "CVideoFrameTag": 1}),
        }
        for name, (result, source, copies) in cases.items():
            with self.subTest(name):
                viewed = address(source())
                before = live()
                image = tag_in_image(Returning(result))
                self.assertEqual(live(), more(before, CImageData=1, **copies))
                held = core.CImageData_GetImageTag(image)
                if copies:
                    self.assertNotEqual(address(held), viewed)
                    if "CFileImageTag" in copies:
                        self.assertEqual(file_values(held), file_values(source()))
                    else:
                        self.assertEqual(video_values(held), video_values(source()))
                else:
                    self.assertIsNone(held)
                del held, image
                self.assertEqual(live(), before)
                # what the view showed is untouched by the copy's end
                self.assertEqual(address(source()), viewed)
                self.assertEqual(core.CImageTag_GetImageId(source()), 0)
        self.assertEqual(file_values(file_holder.get_image_tag()), ("view.pdf", 1, 3))
        self.assertEqual(core.CImageTag_GetType(plain_holder.get_image_tag()), 1)

    def test_clone_returning_a_new_python_tag(self):
        refs = []
        parent = Returning(kept(lambda: Recorded("clone", 1), refs))
        before = live()
        image = tag_in_image(parent)
        clone = refs[0]()
        self.assertFalse(owns(clone))
        self.assertEqual(live(), more(before, CImageData=1, CImageTag=1))
        held = core.CImageData_GetImageTag(image)
        self.assertEqual(address(held), address(clone))
        self.assertEqual(TESTING.veltrane_image_tag_type_on_thread(address(image)), 1)
        clone.answer = 4
        self.assertEqual(core.CImageTag_GetType(held), 4)  # the very object answers
        del clone, held
        gc.collect()
        self.assertIsNotNone(refs[0](), "the Python object behind the SDK's tag died")
        self.assertEqual(TESTING.veltrane_image_tag_type_on_thread(address(image)), 4)
        del image
        self.assertEqual(live(), before)  # the SDK freed its tag; nothing freed twice
        self.assertNotIn("clone", Recorded.ended)

    def test_clone_returning_a_new_native_tag(self):
        refs = []

        class Spying(C.CFileImageTag):
            def clone(self):
                result = super().clone()
                refs.append(weakref.ref(result))
                return result

        tag = Spying("spy.pdf", 7, 9)
        before = live()
        image = tag_in_image(tag)
        self.assertIsNone(refs[0](), "the Python view of a native clone was kept alive")
        self.assertEqual(live(), more(before, CImageData=1, CImageTag=1, CFileImageTag=1))
        self.assertEqual(file_values(image.get_image_tag()), ("spy.pdf", 7, 9))
        del image
        self.assertEqual(live(), before)
        self.assertEqual(file_values(tag), ("spy.pdf", 7, 9))


class PythonClassesTest(TagCase):
    def instances(self):
        gc.collect()
        return sum(isinstance(obj, C.CImageTag) for obj in gc.get_objects())

    def test_file_and_video_tags_on_an_image(self):
        file_tag = C.CFileImageTag("class.pdf", 2, 5)
        video = C.CVideoFrameTag(core.VFQ_HIGH, True, rect(3, 4, 50, 60), 800, 600)
        for tag in (file_tag, video):
            tag.set_image_id(42)
            tag.set_image_capture_distance_mode(core.ICDM_FAR)
        objects = self.instances()
        before = live()
        images = [tag_in_image(file_tag), C.CImageData(b"\x00" * 4, 2, 2, 2, core.IPF_GRAYSCALED)]
        images[1].set_image_tag(video)
        self.assertEqual(self.instances(), objects)  # the clones' Python views are gone
        self.assertEqual(live(), more(before, CImageData=2, CImageTag=2, CFileImageTag=1, CVideoFrameTag=1))
        held = [image.get_image_tag() for image in images]
        self.assertIs(type(held[0]), C.CFileImageTag)
        self.assertIs(type(held[1]), C.CVideoFrameTag)
        self.assertEqual((held[0].get_file_path(), held[0].get_page_number(), held[0].get_total_pages()),
                         ("class.pdf", 2, 5))
        region = held[1].get_crop_region()
        self.assertEqual((held[1].get_video_frame_quality(), held[1].is_cropped(),
                          (region.top, region.left, region.right, region.bottom),
                          held[1].get_original_width(), held[1].get_original_height()),
                         (core.VFQ_HIGH, True, (3, 4, 50, 60), 800, 600))
        for view in held:
            self.assertNotIn(address(view), (address(file_tag), address(video)))
            self.assertEqual((view.get_image_id(), view.get_image_capture_distance_mode()), (42, core.ICDM_FAR))
        del held, region, view, images
        self.assertEqual(live(), before)

    def test_python_clone_method_owns_its_result(self):
        for tag in (C.CFileImageTag("own.pdf", 1, 1), C.CVideoFrameTag(0, False, None, 2, 2)):
            with self.subTest(type(tag).__name__):
                before = live()
                clone = tag.clone()
                self.assertIs(type(clone), type(tag))
                self.assertTrue(owns(clone))
                self.assertNotEqual(address(clone), address(tag))
                del clone
                self.assertEqual(live(), before)


class NativeThreadTest(TagCase):
    """The SDK calling tags from a native thread of its own: the callbacks take
    the interpreter lock themselves (ctypes has given it up)."""

    def setUp(self):
        self.interval = sys.getswitchinterval()
        sys.setswitchinterval(1e-5)

    def tearDown(self):
        sys.setswitchinterval(self.interval)

    def test_get_type_on_a_native_thread(self):
        cases = {"answering 1": (Answering(1), 1), "answering 7": (Answering(7), 7),
                 "raising": (Answering(ValueError("x")), 0), "a str": (Answering("1"), 0),
                 "missing": (NoGetType(), 0), "python video tag": (C.CVideoFrameTag(0, False, None, 1, 1), 1)}
        image = tag_in_image(C.CFileImageTag("n", 1, 1))
        cases["native file tag"] = (image.get_image_tag(), 0)
        for name, (tag, expected) in cases.items():
            with self.subTest(name):
                self.assertEqual([TESTING.veltrane_tag_type_on_thread(address(tag)) for _ in range(200)],
                                 [expected] * 200)
                self.assertEqual(sys.exc_info(), (None, None, None))

    def test_clone_on_a_native_thread(self):
        refs = []
        parent = Returning(kept(lambda: Answering(1), refs))
        before = live()
        pointer = TESTING.veltrane_tag_clone_on_thread(address(parent))
        self.assertEqual(pointer, address(refs[0]()))
        self.assertFalse(owns(refs[0]()))
        self.assertEqual(TESTING.veltrane_tag_type_on_thread(pointer), 1)
        self.assertEqual(live(), more(before, CImageTag=1))
        TESTING.veltrane_delete_tag(pointer)
        self.assertEqual(live(), before)
        self.assertIsNotNone(refs[0]())
        giving_nothing = {"itself": PlainSelf(), "raising": Returning(lambda: 1 / 0),
                          "None": Returning(lambda: None)}
        before = live()
        for name, tag in giving_nothing.items():
            with self.subTest(name):
                self.assertIsNone(TESTING.veltrane_tag_clone_on_thread(address(tag)))
                self.assertEqual(sys.exc_info(), (None, None, None))
        self.assertEqual(live(), before)

    def test_native_copies_made_on_a_native_thread(self):
        sources = {"file itself": FileSelf("t.pdf", 1, 4), "file class": C.CFileImageTag("t.pdf", 1, 4),
                   "file view": Returning(lambda: core.CImageData_GetImageTag(image))}
        image = tag_in_image(C.CFileImageTag("t.pdf", 1, 4))
        before = live()
        for name, tag in sources.items():
            with self.subTest(name):
                for _ in range(200):
                    pointer = TESTING.veltrane_tag_clone_on_thread(address(tag))
                    self.assertTrue(pointer)
                    self.assertEqual(TESTING.veltrane_tag_type_on_thread(pointer), 0)
                    self.assertEqual(file_values(rt.wrap(FILE_TAG_TYPE, pointer, 2)), ("t.pdf", 1, 4))
                    TESTING.veltrane_delete_tag(pointer)
                self.assertEqual(live(), before)
        self.assertEqual(file_values(image.get_image_tag()), ("t.pdf", 1, 4))

    def test_python_threads_at_once(self):
        before = live()
        failures = []
        start = threading.Barrier(4)

        def work(index):
            own_tag = Answering(index)
            raising = Answering(LookupError(index))
            file_tag = C.CFileImageTag(f"{index}.pdf", index, 10)
            start.wait()
            for _ in range(200):
                got = (TESTING.veltrane_tag_type_on_thread(address(own_tag)),
                       TESTING.veltrane_tag_type_on_thread(address(raising)))
                pointer = TESTING.veltrane_tag_clone_on_thread(address(file_tag))
                values = file_values(rt.wrap(FILE_TAG_TYPE, pointer, 2)) if pointer else None
                TESTING.veltrane_delete_tag(pointer)
                if got != (index, 0) or values != (f"{index}.pdf", index, 10):
                    failures.append((index, got, values))

        threads = [threading.Thread(target=work, args=(i,)) for i in range(4)]
        for thread in threads:
            thread.start()
        for thread in threads:
            thread.join()
        self.assertEqual(failures, [])
        self.assertEqual(live(), before)

    def test_image_tag_type_on_a_native_thread(self):
        cases = {"no tag": (None, -1), "python tag's clone": (Returning(lambda: Answering(1)), 1),
                 "video tag": (C.CVideoFrameTag(0, False, None, 1, 1), 1),
                 "file tag": (C.CFileImageTag("f", 1, 1), 0),
                 "clone answering by raising": (Returning(lambda: Answering(OSError())), 0)}
        for name, (tag, expected) in cases.items():
            with self.subTest(name):
                image = tag_in_image(tag)
                self.assertEqual({TESTING.veltrane_image_tag_type_on_thread(address(image)) for _ in range(50)},
                                 {expected})

    def test_image_set_tag_on_a_native_thread(self):
        image = C.CImageData(b"\x01" * 6, 3, 2, 3, core.IPF_GRAYSCALED)
        before = live()
        refs = []
        python_tag = Returning(kept(lambda: Answering(1), refs))
        self.assertEqual(TESTING.veltrane_image_set_tag_on_thread(address(image), address(python_tag)), 0)
        self.assertEqual(len(refs), 1)
        held = image.get_image_tag()
        self.assertIs(type(held), C.CImageTag)
        self.assertEqual(address(held), address(refs[0]()))
        self.assertFalse(owns(refs[0]()))
        self.assertEqual(TESTING.veltrane_image_tag_type_on_thread(address(image)), 1)

        file_tag = C.CFileImageTag("thread.pdf", 2, 2)
        self.assertEqual(TESTING.veltrane_image_set_tag_on_thread(address(image), address(file_tag)), 0)
        self.assertIsNotNone(refs[0]())  # the replaced tag's Python object stays
        held = image.get_image_tag()
        self.assertIs(type(held), C.CFileImageTag)
        self.assertEqual(file_values(held), ("thread.pdf", 2, 2))
        self.assertEqual(live(), more(before, CImageTag=3, CFileImageTag=2))

        self.assertEqual(TESTING.veltrane_image_set_tag_on_thread(address(image), None), 0)
        self.assertIsNone(image.get_image_tag())
        del held, file_tag, python_tag
        self.assertEqual(live(), before)

    def test_native_objects_while_python_threads_run(self):
        image = tag_in_image(C.CFileImageTag("busy.pdf", 3, 3))
        native = image.get_image_tag()
        target = C.CImageData(b"\x02" * 6, 3, 2, 3, core.IPF_GRAYSCALED)
        stop = threading.Event()
        failures = []

        def busy(index):
            tag = Answering(index)
            own = tag_in_image(C.CVideoFrameTag(0, True, rect(index, 0, 1, 1), 4, 4))
            while not stop.is_set():
                view = core.CImageData_GetImageTag(own)
                if core.CImageTag_GetType(tag) != index or core.CVideoFrameTag_GetCropRegion(view).top != index:
                    failures.append(index)

        threads = [threading.Thread(target=busy, args=(i,)) for i in range(3)]
        for thread in threads:
            thread.start()
        try:
            for _ in range(200):
                self.assertEqual(TESTING.veltrane_image_tag_type_on_thread(address(image)), 0)
                self.assertEqual(TESTING.veltrane_tag_type_on_thread(address(native)), 0)
                self.assertEqual(TESTING.veltrane_image_set_tag_on_thread(address(target), address(native)), 0)
                self.assertEqual(TESTING.veltrane_image_tag_type_on_thread(address(target)), 0)
        finally:
            stop.set()
            for thread in threads:
                thread.join()
        self.assertEqual(failures, [])
        self.assertEqual(file_values(target.get_image_tag()), ("busy.pdf", 3, 3))


if __name__ == "__main__":
    unittest.main()
