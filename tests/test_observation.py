"""Observation parameters and the core module's abstract intermediate-result
receiver, called by the stand-in on a thread of its own: what it hands to
Python, the read-only extra information, and the texts of refused
arguments."""

import threading
import unittest

from unit_support import (INFO_READ_ONLY, UnitCase, core, core_module, gc, live, new_core_unit, new_unit, receive_task,
                          receive_unit)

PARAMS = "veltrane::intermediate_results::CObservationParameters"


class Recording(core.CAbstractIntermediateResultReceiver):
    """Records what each call is given, read during the call."""

    def __init__(self):
        super().__init__()
        self.calls = []

    def on_unit_result_received(self, unit, info):
        self.calls.append(("unit", type(unit), unit.this.own(), unit.get_type(), threading.get_ident(),
                           read_info(info)))

    def on_task_results_received(self, result, info):
        self.calls.append(("task", type(result), result.this.own(), result.get_count(), threading.get_ident(),
                           read_info(info)))


def read_info(info):
    return (info.task_name, info.target_roi_def_name, info.is_section_level_result, info.section_type)


class Raising(core.CAbstractIntermediateResultReceiver):
    def __init__(self):
        super().__init__()
        self.calls = 0

    def on_unit_result_received(self, unit, info):
        self.calls += 1
        raise ValueError("dropped")


class ParametersTests(UnitCase):
    def setUp(self):
        super().setUp()
        self.receiver = core.CAbstractIntermediateResultReceiver()
        self.parameters = self.receiver.get_observation_parameters()

    def tearDown(self):
        del self.receiver, self.parameters
        super().tearDown()

    def test_unit_types(self):
        p = self.parameters
        self.assertEqual(p.get_observed_result_unit_types(), core.IRUT_ALL)  # 2**64 - 1, not -1
        self.assertEqual(p.get_observed_result_unit_types(), 18446744073709551615)
        p.set_observed_result_unit_types(core.IRUT_CONTOURS | core.IRUT_BINARY_IMAGE)
        self.assertEqual(p.get_observed_result_unit_types(), core.IRUT_CONTOURS | core.IRUT_BINARY_IMAGE)
        self.assertEqual([p.is_result_unit_type_observed(t) for t in
                          (core.IRUT_CONTOURS, core.IRUT_CONTOURS | core.IRUT_BINARY_IMAGE, core.IRUT_TEXT_ZONES,
                           core.IRUT_NULL)], [True, True, False, False])
        p.set_observed_result_unit_types(core.IRUT_ALL)
        p.set_result_unit_types_only_for_input(core.IRUT_GRAYSCALE_IMAGE | (1 << 63))
        self.assertEqual(p.get_result_unit_types_only_for_input(), core.IRUT_GRAYSCALE_IMAGE | (1 << 63))
        self.assertEqual((p.is_result_unit_type_only_for_input(1 << 63), p.is_result_unit_type_only_for_input(1)),
                         (True, False))

    def test_tasks(self):
        p = self.parameters
        self.assertTrue(p.is_task_observed("anything"))  # until a task is added
        p.add_observed_task("task-a")
        p.add_observed_task(None)  # a null name, which the SDK ignores
        self.assertEqual((p.is_task_observed("task-a"), p.is_task_observed("task-b")), (True, False))
        p.remove_observed_task("task-a")
        self.assertTrue(p.is_task_observed("task-b"))

    def test_two_views_of_the_receivers_own_parameters(self):
        again = self.receiver.get_observation_parameters()
        self.assertIsNot(again, self.parameters)
        self.assertEqual(int(again.this), int(self.parameters.this))
        self.assertFalse(again.this.own())
        again.set_observed_result_unit_types(core.IRUT_NULL)
        del again
        gc.collect()
        self.assertEqual(self.parameters.get_observed_result_unit_types(), core.IRUT_NULL)

    def test_deleting_a_view_destroys_nothing(self):
        # The receiver still uses its parameters: only what a proxy owns is destroyed.
        core_module.delete_CObservationParameters(self.parameters)
        self.assertIsNone(core_module.delete_CObservationParameters(None))
        self.parameters.set_observed_result_unit_types(core.IRUT_CONTOURS)
        self.assertEqual(self.receiver.get_observation_parameters().get_observed_result_unit_types(),
                         core.IRUT_CONTOURS)

    def test_refused_arguments(self):
        p, f = self.parameters, core_module
        cases = [
            (OverflowError, "CObservationParameters_SetObservedResultUnitTypes", (p, -1), 2, "unsigned long long"),
            (OverflowError, "CObservationParameters_SetResultUnitTypesOnlyForInput", (p, 2 ** 64), 2,
             "unsigned long long"),
            (TypeError, "CObservationParameters_IsResultUnitTypeObserved", (p, 1.0), 2, "IntermediateResultUnitType"),
            (TypeError, "CObservationParameters_IsResultUnitTypeOnlyForInput", (p, "1"), 2,
             "IntermediateResultUnitType"),
            (TypeError, "CObservationParameters_AddObservedTask", (p, 5), 2, "char const *"),
            (TypeError, "CObservationParameters_IsTaskObserved", (p, b"task"), 2, "char const *"),
            (TypeError, "CObservationParameters_GetObservedResultUnitTypes", (None,), 1, PARAMS + " const *"),
            (TypeError, "CObservationParameters_SetObservedResultUnitTypes", (self.receiver, 1), 1, PARAMS + " *"),
            (TypeError, "delete_CObservationParameters", (self.receiver,), 1, PARAMS + " *"),
            (TypeError, "CAbstractIntermediateResultReceiver_GetObservationParameters", (p,), 1,
             "veltrane::intermediate_results::CAbstractIntermediateResultReceiver *"),
        ]
        for exc, name, args, number, text in cases:
            with self.subTest(name, args=args[1:]):
                self.assertRaisesText(exc, f"in method '{name}', argument {number} of type '{text}'",
                                      getattr(f, name), *args)
        self.assertEqual(p.get_observed_result_unit_types(), core.IRUT_ALL)
        self.assertRaisesText(TypeError, "new_CAbstractIntermediateResultReceiver expected 1 arguments, got 0",
                              f.new_CAbstractIntermediateResultReceiver)


class AbstractReceiverTests(UnitCase):
    def test_a_unit_comes_as_a_view_of_the_base_class(self):
        receiver = Recording()
        for name in ("CContoursUnit", "CGrayscaleImageUnit"):
            receive_unit(receiver, new_core_unit(name), b"task-one")
        receive_unit(receiver, new_unit(1 << 50), None)
        main = threading.get_ident()
        self.assertEqual([call[:4] for call in receiver.calls],
                         [("unit", core.CIntermediateResultUnit, False, core.IRUT_CONTOURS),
                          ("unit", core.CIntermediateResultUnit, False, core.IRUT_GRAYSCALE_IMAGE),
                          ("unit", core.CIntermediateResultUnit, False, 1 << 50)])
        self.assertTrue(all(call[4] != main for call in receiver.calls))  # the stand-in's own thread
        self.assertEqual([call[5] for call in receiver.calls],
                         [("task-one", "roi-test", True, core.ST_REGION_PREDETECTION)] * 2 +
                         [(None, "roi-test", True, core.ST_REGION_PREDETECTION)])

    def test_a_task_result_comes_as_a_view(self):
        receiver = Recording()
        receive_task(receiver, new_core_unit("CTextZonesUnit"))
        [(kind, cls, owned, count, _, info)] = receiver.calls
        self.assertEqual((kind, cls, owned, count, info[0]),
                         ("task", core.CIntermediateResult, False, 1, "task-test"))

    def test_the_extra_information_is_read_only(self):
        tried = []

        class Writing(core.CAbstractIntermediateResultReceiver):
            def on_unit_result_received(self, unit, info):
                for field, value in (("task_name", "changed"), ("target_roi_def_name", None),
                                     ("is_section_level_result", False), ("section_type", 0)):
                    try:
                        setattr(info, field, value)
                    except RuntimeError as error:
                        tried.append(str(error))
                tried.append(read_info(info))

        receiver = Writing()
        receive_unit(receiver, new_unit(core.IRUT_CONTOURS))
        self.assertEqual(tried, [INFO_READ_ONLY] * 4 + [("task-test", "roi-test", True, core.ST_REGION_PREDETECTION)])
        # A record of one's own is not read-only.
        own = core.IntermediateResultExtraInfo()
        own.task_name, own.section_type = "mine", core.ST_BARCODE_DECODING
        self.assertEqual((own.task_name, own.section_type), ("mine", core.ST_BARCODE_DECODING))

    def test_missing_and_raising_methods(self):
        bare = core.CAbstractIntermediateResultReceiver()  # methods that do nothing
        receive_unit(bare, new_unit(core.IRUT_CONTOURS))
        receive_task(bare, new_unit(core.IRUT_CONTOURS))
        target = object()  # an object without the methods; it must outlive its receiver
        plain = core_module.new_CAbstractIntermediateResultReceiver(target)
        receive_unit(plain, new_unit(core.IRUT_CONTOURS))
        receive_task(plain, new_unit(core.IRUT_CONTOURS))
        core_module.delete_CAbstractIntermediateResultReceiver(plain)
        raising = Raising()
        for _ in range(2):
            receive_unit(raising, new_unit(core.IRUT_CONTOURS))
        self.assertEqual(raising.calls, 2)  # each call made, its exception dropped

    def test_the_receiver_dies_with_its_object(self):
        receiver = Recording()
        proxy = receiver.this
        self.assertTrue(proxy.own())
        del receiver, proxy
        gc.collect()
        self.assertIsNone(core_module.delete_CAbstractIntermediateResultReceiver(None))


if __name__ == "__main__":
    unittest.main()
