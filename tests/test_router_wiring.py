"""The router's wiring: its input, receivers, filters and listeners, the
references the package keeps to them, the two managers as views, template
listing and switching, and the static functions (model buffers, the freeing
of SDK texts, the thread setting)."""

import gc
import json
import unittest
import weakref

from capture_support import (CaptureCase, ListSource, Receiver, StateRecorder, address, core, router,
                             router_module, texts_of, wired)

import _veltrane_runtime_test as rt

ROUTER = "veltrane::orv::COrvellaRouter *"
CONST_ROUTER = "veltrane::orv::COrvellaRouter const *"
PRESETS = [router.CPresetTemplate.PT_DEFAULT, router.CPresetTemplate.PT_READ_BARCODES,
           router.CPresetTemplate.PT_READ_BARCODES_SPEED_FIRST, router.CPresetTemplate.PT_READ_BARCODES_READ_RATE_FIRST,
           router.CPresetTemplate.PT_READ_SINGLE_BARCODE, router.CPresetTemplate.PT_RECOGNIZE_TEXT_LINES,
           router.CPresetTemplate.PT_RECOGNIZE_NUMBERS, router.CPresetTemplate.PT_RECOGNIZE_LETTERS,
           router.CPresetTemplate.PT_RECOGNIZE_NUMBERS_AND_LETTERS,
           router.CPresetTemplate.PT_RECOGNIZE_NUMBERS_AND_UPPERCASE_LETTERS,
           router.CPresetTemplate.PT_RECOGNIZE_UPPERCASE_LETTERS, router.CPresetTemplate.PT_DETECT_DOCUMENT_BOUNDARIES,
           router.CPresetTemplate.PT_DETECT_AND_NORMALIZE_DOCUMENT, router.CPresetTemplate.PT_NORMALIZE_DOCUMENT]

# Each registration function with the type of its argument 2.
REGISTRATIONS = [
    ("SetInput", "veltrane::basic_structures::CImageSourceAdapter *"),
    ("AddImageSourceStateListener", "veltrane::orv::CImageSourceStateListener *"),
    ("RemoveImageSourceStateListener", "veltrane::orv::CImageSourceStateListener *"),
    ("AddResultReceiver", "veltrane::orv::CCapturedResultReceiver *"),
    ("RemoveResultReceiver", "veltrane::orv::CCapturedResultReceiver *"),
    ("AddResultFilter", "veltrane::orv::CCapturedResultFilter *"),
    ("RemoveResultFilter", "veltrane::orv::CCapturedResultFilter *"),
    ("AddCaptureStateListener", "veltrane::orv::CCaptureStateListener *"),
    ("RemoveCaptureStateListener", "veltrane::orv::CCaptureStateListener *"),
]


def template(name, **keys):
    return json.dumps({"templates": [dict({"name": name, "baseTemplate": "ReadBarcodes_Default"}, **keys)]})


class TextTests(CaptureCase):
    def test_registration_texts(self):
        r = router.COrvellaRouter()
        objects = {"SetInput": core.CImageSourceAdapter(), "ImageSourceStateListener": router.CImageSourceStateListener(),
                   "ResultReceiver": router.CCapturedResultReceiver(), "ResultFilter": router.CCapturedResultFilter(),
                   "CaptureStateListener": router.CCaptureStateListener()}
        for method, text in REGISTRATIONS:
            name = "COrvellaRouter_" + method
            function = getattr(router_module, name)
            own = objects[method] if method == "SetInput" else objects[method.replace("Add", "").replace("Remove", "")]
            with self.subTest(name=name):
                self.assertRaisesText(TypeError, f"{name} expected 2 arguments, got 1", function, r)
                self.assertRaisesText(TypeError, f"in method '{name}', argument 1 of type '{ROUTER}'", function,
                                      None, None)
                # Every other kind of callback object is refused.
                for other in objects.values():
                    if other is not own:
                        self.assertRaisesText(TypeError, f"in method '{name}', argument 2 of type '{text}'",
                                              function, r, other)

    def test_other_texts(self):
        m = router_module
        r = router.COrvellaRouter()
        rows = [
            (TypeError, f"in method 'COrvellaRouter_GetInput', argument 1 of type '{ROUTER}'", m.COrvellaRouter_GetInput,
             (None,)),
            (TypeError, f"in method 'COrvellaRouter_GetParameterTemplateCount', argument 1 of type '{CONST_ROUTER}'",
             m.COrvellaRouter_GetParameterTemplateCount, (core.CRect(),)),
            (TypeError, f"in method 'COrvellaRouter_GetParameterTemplateName', argument 1 of type '{CONST_ROUTER}'",
             m.COrvellaRouter_GetParameterTemplateName, (None, 0)),
            (TypeError, "in method 'COrvellaRouter_GetParameterTemplateName', argument 2 of type 'int'",
             m.COrvellaRouter_GetParameterTemplateName, (r, "0")),
            (OverflowError, "in method 'COrvellaRouter_GetParameterTemplateName', argument 2 of type 'int'",
             m.COrvellaRouter_GetParameterTemplateName, (r, 2**31)),
            (TypeError, "in method 'COrvellaRouter_SwitchCapturingTemplate', argument 2 of type 'char const *'",
             m.COrvellaRouter_SwitchCapturingTemplate, (r, 3)),
            (TypeError, f"in method 'COrvellaRouter_GetIntermediateResultManager', argument 1 of type '{ROUTER}'",
             m.COrvellaRouter_GetIntermediateResultManager, (None,)),
            (TypeError, f"in method 'COrvellaRouter_GetBufferedItemsManager', argument 1 of type '{ROUTER}'",
             m.COrvellaRouter_GetBufferedItemsManager, (core.CRect(),)),
            (TypeError, "in method 'COrvellaRouter_FreeString', argument 1 of type 'char *'",
             m.COrvellaRouter_FreeString, (5,)),
            (TypeError, "in method 'COrvellaRouter_FreeString', argument 1 of type 'char *'",
             m.COrvellaRouter_FreeString, ("a text of this module's own",)),
            (TypeError, "COrvellaRouter_AppendModelBuffer expected 3 arguments, got 2", m.COrvellaRouter_AppendModelBuffer,
             ("model", b"data")),
            (TypeError, "in method 'COrvellaRouter_AppendModelBuffer', argument 1 of type 'char const *'",
             m.COrvellaRouter_AppendModelBuffer, (b"model", b"data", 1)),
            (TypeError, "in method 'COrvellaRouter_AppendModelBuffer', argument 2 of type 'unsigned char const *'",
             m.COrvellaRouter_AppendModelBuffer, ("model", b"", 1)),
            (TypeError, "in method 'COrvellaRouter_AppendDLModelBuffer', argument 2 of type 'unsigned char const *'",
             m.COrvellaRouter_AppendDLModelBuffer, ("model", bytearray(b"data"), 1)),
            (TypeError, "in method 'COrvellaRouter_AppendDLModelBuffer', argument 2 of type 'unsigned char const *'",
             m.COrvellaRouter_AppendDLModelBuffer, ("model", None, 1)),
            (OverflowError, "in method 'COrvellaRouter_AppendDLModelBuffer', argument 3 of type 'int'",
             m.COrvellaRouter_AppendDLModelBuffer, ("model", b"data", 2**31)),
            (TypeError, "COrvellaRouter_SetGlobalIntraOpNumThreads expected 1 arguments, got 2",
             m.COrvellaRouter_SetGlobalIntraOpNumThreads, (1, 2)),
            (OverflowError, "in method 'COrvellaRouter_SetGlobalIntraOpNumThreads', argument 1 of type 'int'",
             m.COrvellaRouter_SetGlobalIntraOpNumThreads, (-2**31 - 1,)),
            (TypeError, "in method 'COrvellaRouter_SetGlobalIntraOpNumThreads', argument 1 of type 'int'",
             m.COrvellaRouter_SetGlobalIntraOpNumThreads, (1.5,)),
            (TypeError, "in method 'CBufferedItemsManager_SetMaxBufferedItems', argument 1 of type "
                        "'veltrane::orv::CBufferedItemsManager *'", m.CBufferedItemsManager_SetMaxBufferedItems,
             (r, 1)),
            (OverflowError, "in method 'CBufferedItemsManager_SetMaxBufferedItems', argument 2 of type 'int'",
             m.CBufferedItemsManager_SetMaxBufferedItems, (r.get_buffered_items_manager(), 2**31)),
            (TypeError, "in method 'CBufferedItemsManager_GetMaxBufferedItems', argument 1 of type "
                        "'veltrane::orv::CBufferedItemsManager const *'", m.CBufferedItemsManager_GetMaxBufferedItems,
             (None,)),
            (TypeError, "in method 'CBufferedItemsManager_GetBufferedCharacterItemSet', argument 1 of type "
                        "'veltrane::orv::CBufferedItemsManager const *'",
             m.CBufferedItemsManager_GetBufferedCharacterItemSet, (r.get_intermediate_result_manager(),)),
            (TypeError, "in method 'CIntermediateResultManager_GetOriginalImage', argument 2 of type 'char const *'",
             m.CIntermediateResultManager_GetOriginalImage, (r.get_intermediate_result_manager(), 1)),
            (TypeError, "in method 'delete_CIntermediateResultManager', argument 1 of type "
                        "'veltrane::orv::CIntermediateResultManager *'", m.delete_CIntermediateResultManager,
             (r.get_buffered_items_manager(),)),
        ]
        for exc, text, function, args in rows:
            with self.subTest(function=function.__name__, args=args):
                self.assertRaisesText(exc, text, function, *args)


class RegistrationTests(CaptureCase):
    def test_codes_come_back_in_the_tuple(self):
        r = router.COrvellaRouter()
        receiver = router.CCapturedResultReceiver()
        null = (core.EC_NULL_POINTER, core.get_error_string(core.EC_NULL_POINTER))
        ok = (core.EC_OK, core.get_error_string(core.EC_OK))
        for method, _ in REGISTRATIONS[1:]:
            with self.subTest(method=method):
                self.assertEqual(getattr(router_module, "COrvellaRouter_" + method)(r, None), null)
        f = router_module
        self.assertEqual(f.COrvellaRouter_RemoveResultReceiver(r, receiver), ok, "never added")
        self.assertEqual(f.COrvellaRouter_AddResultReceiver(r, receiver), ok)
        self.assertEqual(f.COrvellaRouter_AddResultReceiver(r, receiver), ok, "added twice")
        self.assertEqual(f.COrvellaRouter_RemoveResultReceiver(r, receiver), ok)
        self.assertEqual(f.COrvellaRouter_SetInput(r, None), ok)

    def test_the_input_comes_back_as_a_view(self):
        r = router.COrvellaRouter()
        self.assertIsNone(router_module.COrvellaRouter_GetInput(r))
        source = ListSource([])
        self.assertEqual(r.set_input(source)[0], core.EC_OK)
        view = router_module.COrvellaRouter_GetInput(r)
        self.assertIsNot(view, source)
        self.assertIsInstance(view, core.CImageSourceAdapter)
        self.assertEqual((address(view), view.this.own()), (address(source), 0))
        self.assertIs(r.get_input(), source)

    def test_input_refused_while_capturing(self):
        class Endless(core.CImageSourceAdapter):
            def has_next_image_to_fetch(self):
                return True

        r = wired(Endless())
        self.assertEqual(r.start_capturing("", False)[0], core.EC_OK)
        code, message = r.set_input(ListSource([]))
        self.assertEqual(code, core.EC_CALL_REJECTED_WHEN_CAPTURING)
        self.assertIsInstance(r.get_input(), Endless)
        r.stop_capturing(False, True)

    def test_the_router_keeps_what_it_is_given(self):
        # The caller's references go; the router's keep every object alive
        # while it is registered, and let it go once it has been removed and
        # no thread of the router may call it.
        r = router.COrvellaRouter()
        objects = [ListSource(["qr.png"]), Receiver(), router.CCapturedResultFilter(), StateRecorder(),
                   router.CImageSourceStateListener()]
        adds = [r.set_input, r.add_result_receiver, r.add_result_filter, r.add_capture_state_listener,
                r.add_image_source_state_listener]
        for add, obj in zip(adds, objects):
            self.assertEqual(add(obj)[0], core.EC_OK)
        watch = [weakref.ref(obj) for obj in objects]
        del objects, obj
        gc.collect()
        self.assertTrue(all(w() for w in watch))
        self.assertEqual(r.start_capturing("", True)[0], core.EC_OK)
        self.assertEqual(watch[1]().by_id(), {0: texts_of("qr.png")[0]})
        removes = [r.set_input, r.remove_result_receiver, r.remove_result_filter, r.remove_capture_state_listener,
                   r.remove_image_source_state_listener]
        for remove, w in zip(removes, watch):
            self.assertEqual(remove(None if remove == r.set_input else w())[0], core.EC_OK)
        gc.collect()
        self.assertTrue(all(w() for w in watch), "removed, but not yet known to be out of use")
        r.stop_capturing(True, True)
        gc.collect()
        self.assertEqual([w() for w in watch], [None] * 5)

    def test_a_router_lets_go_of_everything_when_it_goes(self):
        receiver = Receiver()
        watch = weakref.ref(receiver)
        r = wired(ListSource(["qr.png"]), receiver)
        r.remove_result_receiver(receiver)
        r.add_result_receiver(receiver)
        del receiver
        self.assertIsNotNone(watch())
        del r
        gc.collect()
        self.assertIsNone(watch())


class ManagerTests(CaptureCase):
    def test_managers_are_views_that_delete_destroys_nothing(self):
        r = router.COrvellaRouter()
        for get, cls in [(router_module.COrvellaRouter_GetIntermediateResultManager, router.CIntermediateResultManager),
                         (router_module.COrvellaRouter_GetBufferedItemsManager, router.CBufferedItemsManager)]:
            with self.subTest(cls=cls.__name__):
                one, two = get(r), get(r)
                self.assertIsNot(one, two)
                self.assertIsInstance(one, cls)
                self.assertEqual(address(one), address(two))
                self.assertEqual(one.this.own(), 0)
                self.assertIsNone(getattr(router_module, "delete_" + cls.__name__)(one))
                self.assertIsNone(getattr(router_module, "delete_" + cls.__name__)(None))
        items = r.get_buffered_items_manager()
        self.assertEqual(items.get_max_buffered_items(), 10)
        items.set_max_buffered_items(25)
        self.assertEqual(r.get_buffered_items_manager().get_max_buffered_items(), 25)
        self.assertIsNone(items.get_buffered_character_item_set())

    def test_original_images_by_hash_id(self):
        receiver = router.CCapturedResultReceiver()
        results = []
        receiver.on_captured_result_received = results.append
        r = wired(ListSource(["qr.png", "ean13.png"]), receiver)
        manager = r.get_intermediate_result_manager()
        self.assertIsNone(manager.get_original_image("no such image"))
        self.assertIsNone(manager.get_original_image(None))
        self.assertEqual(r.start_capturing("", True)[0], core.EC_OK)
        self.assertEqual(len(results), 2)
        for result in results:
            # The module function lends the router's image: a view that is
            # not read-only; the package's method hands out a copy of it.
            image = router_module.CIntermediateResultManager_GetOriginalImage(
                manager, result.get_original_image_hash_id())
            copy = manager.get_original_image(result.get_original_image_hash_id())
            self.assertIsInstance(image, core.CImageData)
            self.assertEqual(image.this.own(), 0)
            self.assertTrue(copy.this.own())
            expected = result.get_item(0).get_image_data()
            for got in (image, copy):
                self.assertEqual((got.get_width(), got.get_height(), got.get_bytes()),
                                 (expected.get_width(), expected.get_height(), expected.get_bytes()))
            image.set_image_tag(None)  # a view that is not read-only
            self.assertIsNone(image.get_image_tag())
        del receiver.on_captured_result_received  # the receiver held the results


class TemplateTests(CaptureCase):
    def test_listing(self):
        r = router.COrvellaRouter()
        self.assertEqual(r.get_parameter_template_count(), len(PRESETS))
        self.assertEqual(r.get_parameter_template_names(), PRESETS)
        self.assertEqual(r.init_settings(template("Extra"))[0], core.EC_OK)
        self.assertEqual(r.get_parameter_template_names(), PRESETS + ["Extra"])
        for index in (-1, len(PRESETS) + 1):
            with self.subTest(index=index):
                code, message = r.get_parameter_template_name(index)
                self.assertEqual(code, core.EC_INDEX_INVALID)
                self.assertTrue(message)

    def test_names_fill_the_whole_buffer(self):
        # The SDK is given all 1024 bytes: a name of 1024 bytes comes back
        # whole without a NUL; a longer one cut and flagged.
        r = router.COrvellaRouter()
        for length, code in [(1023, core.EC_OK), (1024, core.EC_OK), (1030, core.EC_PARAMETER_VALUE_INVALID)]:
            with self.subTest(length=length):
                r.reset_settings()
                name = "é" * (length // 2) + "x" * (length % 2)
                self.assertEqual(r.init_settings(template(name))[0], core.EC_OK)
                self.assertEqual(r.get_parameter_template_name(len(PRESETS)),
                                 (code, name if length <= 1024 else name.encode()[:1024].decode()))

    def test_switching(self):
        r = router.COrvellaRouter()
        self.assertEqual(r.switch_capturing_template("no such template")[0], core.EC_TEMPLATE_NAME_INVALID)
        self.assertEqual(r.switch_capturing_template(router.CPresetTemplate.PT_READ_BARCODES), (core.EC_OK, "Successful."))


class StaticTests(CaptureCase):
    def test_model_buffers_and_threads(self):
        ok = (core.EC_OK, core.get_error_string(core.EC_OK))
        self.assertEqual(router.COrvellaRouter.append_model_buffer("model", b"\x00\x01", 1), ok)
        self.assertEqual(router.COrvellaRouter.append_dl_model_buffer("model", b"\x02", 2), ok)
        self.assertEqual(router_module.COrvellaRouter_AppendModelBuffer(None, b"\x00", 1)[0], core.EC_NULL_POINTER)
        self.assertIsNone(router.COrvellaRouter.clear_dl_model_buffers())
        self.assertIsNone(router_module.COrvellaRouter_SetGlobalIntraOpNumThreads(True))
        with self.assertRaises(TypeError):
            router_module.COrvellaRouter_ClearDLModelBuffers(1)

    def test_free_string_hands_over_only_sdk_texts(self):
        # None is a null pointer; a text of another allocator (here the test
        # module's) goes to the SDK, which frees only its own and leaves it.
        self.assertIsNone(router_module.COrvellaRouter_FreeString(None))
        foreign = rt.char_proxy(b"not the SDK's\x00")
        self.assertIsNone(router_module.COrvellaRouter_FreeString(foreign))
        self.assertEqual(rt.as_cstring(foreign)[1], b"not the SDK's")


if __name__ == "__main__":
    unittest.main()
