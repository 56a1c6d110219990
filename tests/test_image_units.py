"""The nine image units and the texture detection unit: the image each
holds, handed out as one cached read-only view, replaced by copies, and
the texts of refused arguments."""

import unittest

from unit_support import IMAGE_READ_ONLY, IMAGE_UNITS, UnitCase, core, gc, live, new_core_unit, new_unit
from veltrane import _VeltraneCore as core_module

IR = "veltrane::intermediate_results::"


def image(width=4, height=3, value=7):
    return core.CImageData(bytes([value]) * (width * height), width, height, width, core.IPF_GRAYSCALED)


def shape(view):
    return (view.get_width(), view.get_height(), view.get_stride(), view.get_image_pixel_format(), view.get_bytes())


class ImageUnitTests(UnitCase):
    def test_the_image_view_is_cached_until_the_image_changes(self):
        for name in IMAGE_UNITS:
            with self.subTest(name):
                unit = new_core_unit(name)
                self.assertIsNone(unit.get_image_data())
                self.assertNotIn("_image_data", vars(unit))  # no image: the cache is left alone
                self.assertEqual(unit.set_image_data(image(value=7)), core.EC_OK)
                first = unit.get_image_data()
                self.assertIs(unit.get_image_data(), first)
                self.assertIs(type(first), core.CImageData)
                self.assertFalse(first.this.own())
                self.assertEqual(shape(first), (4, 3, 4, core.IPF_GRAYSCALED, bytes([7]) * 12))
                unit.set_image_data(image(2, 2, value=9))
                second = unit.get_image_data()
                self.assertIsNot(second, first)
                self.assertEqual(shape(second), (2, 2, 2, core.IPF_GRAYSCALED, bytes([9]) * 4))
                self.assertEqual(unit.set_image_data(None), core.EC_OK)
                self.assertIsNone(unit.get_image_data())

    def test_the_unit_keeps_a_copy(self):
        unit = new_core_unit("CBinaryImageUnit")
        given = image(value=1)
        unit.set_image_data(given)
        self.assertTrue(given.this.own())  # still the caller's
        del given
        gc.collect()
        self.assertEqual(unit.get_image_data().get_bytes(), bytes([1]) * 12)

    def test_the_view_refuses_changes(self):
        unit = new_core_unit("CGrayscaleImageUnit")
        unit.set_image_data(image())
        view = unit.get_image_data()
        self.assertRaisesText(RuntimeError, IMAGE_READ_ONLY, view.set_image_tag, None)
        self.assertIsNone(view.get_image_tag())

    def test_the_view_keeps_its_unit(self):
        unit = new_core_unit("CColourImageUnit")
        unit.set_image_data(image(value=3))
        view = unit.get_image_data()
        del unit
        gc.collect()
        self.assertEqual(view.get_bytes(), bytes([3]) * 12)
        self.assertEqual(live("CIntermediateResultUnit"), self.start["CIntermediateResultUnit"] + 1)

    def test_refused_arguments(self):
        unit = new_core_unit("CColourImageUnit")
        base = new_unit(core.IRUT_COLOUR_IMAGE)  # a colour unit, typed as the base class
        other = new_core_unit("CBinaryImageUnit")
        cases = [("CColourImageUnit_GetImageData", (base,), 1, IR + "CColourImageUnit const *"),
                 ("CColourImageUnit_GetImageData", (other,), 1, IR + "CColourImageUnit const *"),
                 ("CTextRemovedBinaryImageUnit_GetImageData", (None,), 1, IR + "CTextRemovedBinaryImageUnit const *"),
                 ("CColourImageUnit_SetImageData", (base, None), 1, IR + "CColourImageUnit *"),
                 ("CColourImageUnit_SetImageData", (unit, b"pixels"), 2,
                  "veltrane::basic_structures::CImageData const *"),
                 ("CColourImageUnit_SetImageData", (unit, core.CPoint()), 2,
                  "veltrane::basic_structures::CImageData const *")]
        for name, args, number, text in cases:
            with self.subTest(name, args=args):
                self.assertRaisesText(TypeError, f"in method '{name}', argument {number} of type '{text}'",
                                      getattr(core_module, name), *args)
        self.assertRaisesText(TypeError, "CColourImageUnit_SetImageData expected 2 arguments, got 1",
                              core_module.CColourImageUnit_SetImageData, unit)


class TextureDetectionTests(UnitCase):
    def test_spacing(self):
        unit = new_core_unit("CTextureDetectionResultUnit")
        self.assertEqual((unit.get_x_spacing(), unit.get_y_spacing()), (0, 0))
        unit.set_x_spacing(-3)
        unit.set_y_spacing(2 ** 31 - 1)
        self.assertEqual((unit.get_x_spacing(), unit.get_y_spacing()), (-3, 2 ** 31 - 1))

    def test_refused_arguments(self):
        unit = new_core_unit("CTextureDetectionResultUnit")
        text = IR + "CTextureDetectionResultUnit *"
        for name in ("CTextureDetectionResultUnit_SetXSpacing", "CTextureDetectionResultUnit_SetYSpacing"):
            for value, exc in ((2 ** 31, OverflowError), (1.5, TypeError), ("1", TypeError)):
                with self.subTest(name, value=value):
                    self.assertRaisesText(exc, f"in method '{name}', argument 2 of type 'int'",
                                          getattr(core_module, name), unit, value)
        # The getters' texts name the class without const.
        self.assertRaisesText(TypeError, f"in method 'CTextureDetectionResultUnit_GetXSpacing', argument 1 of type "
                              f"'{text}'", core_module.CTextureDetectionResultUnit_GetXSpacing,
                              new_unit(core.IRUT_TEXTURE_DETECTION_RESULT))


if __name__ == "__main__":
    unittest.main()
