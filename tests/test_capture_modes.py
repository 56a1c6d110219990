"""What the barcode presets read of a set of degraded images, and captures
that follow the mode lists, the scale-down threshold and the threads of one
task of a template's barcode settings, changed through
get_simplified_settings and update_settings."""

import json
import os
import unittest

from veltrane import barcode, core, router

FIXTURES = os.path.join(os.environ.get("VELTRANE_BUILD_DIR", ""), "fixtures")
P = router.CPresetTemplate
READ = P.PT_READ_BARCODES

with open(os.path.join(FIXTURES, "degraded.json")) as f:
    DEGRADED = json.load(f)["files"]


def path(name):
    return os.path.join(FIXTURES, "degraded", name) if name in DEGRADED else os.path.join(FIXTURES, name)


def padded(modes, length):
    return list(modes) + [0] * (length - len(modes))


class Case(unittest.TestCase):
    def setUp(self):
        self.router = router.COrvellaRouter()

    def change(self, template=READ, **lists):
        """Sets barcode settings of the template (mode lists padded to their
        length with skipped entries)."""
        code, message, settings = self.router.get_simplified_settings(template)
        self.assertEqual((code, message), (0, "Successful."))
        b = settings.barcode_settings
        for name, value in lists.items():
            if isinstance(value, list):
                value = padded(value, len(getattr(b, name)))
            setattr(b, name, value)
        self.assertEqual(self.router.update_settings(template, settings), (0, "Successful."))

    def found(self, name, template=READ):
        """(format, text, corners) of each barcode a capture of the file reads."""
        result = self.router.capture(path(name), template)
        self.assertEqual(result.get_error_code(), 0, result.get_error_string())
        decoded = result.get_decoded_barcodes_result()
        return [(item.get_format_string(), item.get_text(), [(p.x, p.y) for p in item.get_location().points])
                for item in (decoded.get_items() if decoded else [])]

    def reads(self, name, template=READ):
        """Whether a capture reads the symbol the degraded file holds."""
        want = (DEGRADED[name]["format"], DEGRADED[name]["text"])
        return want in [(f, t) for f, t, _ in self.found(name, template)]


class PresetTests(Case):
    def test_each_preset_reads_what_the_faster_ones_read_and_read_rate_first_clearly_more(self):
        read = {t: {name for name in DEGRADED if self.reads(name, t)}
                for t in (P.PT_READ_BARCODES_SPEED_FIRST, READ, P.PT_DEFAULT, P.PT_READ_BARCODES_READ_RATE_FIRST)}
        speed, balanced, default, rate = (read[t] for t in read)
        self.assertLessEqual(speed, balanced)
        self.assertEqual(balanced, default)
        self.assertLessEqual(balanced, rate)
        self.assertGreaterEqual(len(rate), len(balanced) + len(DEGRADED) // 4,
                                f"read-rate-first {len(rate)}, balanced {len(balanced)} of {len(DEGRADED)}")
        # The inverted images are read by the read-rate-first preset only.
        inverted = {name for name, f in DEGRADED.items() if f["degradation"].startswith("inverted")}
        self.assertFalse(inverted & balanced)
        self.assertGreaterEqual(len(inverted & rate), len(inverted) - 1)

    def test_speed_first_scans_the_whole_image_only(self):
        several = [(f, t) for f, t, _ in self.found("several.png", P.PT_READ_BARCODES_SPEED_FIRST)]
        self.assertEqual(several, [("QR_CODE", "Several: QR"), ("CODE_128", "SEVERAL-128"),
                                   ("EAN_13", "8712345123451"), ("PDF417", "Several: PDF417")])
        self.assertEqual(len(self.found("several.png")), 6)  # the clusters read too

    def test_the_presets_lists(self):
        rows = [(P.PT_READ_BARCODES_SPEED_FIRST, [core.GTM_ORIGINAL], [core.GEM_GENERAL],
                 [barcode.LM_SCAN_DIRECTLY], [barcode.DM_BASED_ON_LOC_BIN]),
                (P.PT_READ_BARCODES_READ_RATE_FIRST, [core.GTM_ORIGINAL, core.GTM_INVERTED],
                 [core.GEM_GENERAL, core.GEM_GRAY_EQUALIZE, core.GEM_GRAY_SMOOTH, core.GEM_SHARPEN_SMOOTH],
                 [barcode.LM_CONNECTED_BLOCKS, barcode.LM_SCAN_DIRECTLY, barcode.LM_STATISTICS, barcode.LM_LINES],
                 None)]
        for template, gtm, gem, lm, dm in rows:
            with self.subTest(template=template):
                b = self.router.get_simplified_settings(template)[2].barcode_settings
                self.assertEqual(list(b.grayscale_transformation_modes), padded(gtm, 8))
                self.assertEqual(list(b.grayscale_enhancement_modes), padded(gem, 8))
                self.assertEqual(list(b.localization_modes), padded(lm, 8))
                if dm:
                    self.assertEqual(list(b.deblur_modes), padded(dm, 10))


class ModeTests(Case):
    def check(self, rows, **fixed):
        """rows: (the settings to change, file, whether the capture reads it)."""
        for change, name, expected in rows:
            with self.subTest(change=change, file=name):
                self.change(**fixed, **change)
                self.assertEqual(self.reads(name), expected)

    def test_grayscale_transformations(self):
        original, inverted = core.GTM_ORIGINAL, core.GTM_INVERTED
        self.check([({"grayscale_transformation_modes": [original]}, "qr_inverted.png", False),
                    ({"grayscale_transformation_modes": [inverted]}, "qr_inverted.png", True),
                    ({"grayscale_transformation_modes": [original, inverted]}, "qr_inverted.png", True),
                    ({"grayscale_transformation_modes": [original, inverted]}, "code128_inverted.png", True),
                    ({"grayscale_transformation_modes": [inverted]}, "qr_blur1.png", False),
                    ({"grayscale_transformation_modes": [core.GTM_AUTO]}, "qr_blur1.png", True),
                    ({"grayscale_transformation_modes": []}, "qr_blur1.png", True)])  # empty: the original

    def test_grayscale_enhancements(self):
        general = core.GEM_GENERAL
        self.check([({"grayscale_enhancement_modes": [general]}, "code128_noise1.png", False),
                    ({"grayscale_enhancement_modes": [general, core.GEM_GRAY_SMOOTH]}, "code128_noise1.png", True),
                    ({"grayscale_enhancement_modes": [core.GEM_SHARPEN_SMOOTH]}, "code128_noise1.png", True),
                    ({"grayscale_enhancement_modes": [general]}, "qr_contrast2.png", False),
                    ({"grayscale_enhancement_modes": [general, core.GEM_GRAY_EQUALIZE]}, "qr_contrast2.png", True)],
                   deblur_modes=[barcode.DM_BASED_ON_LOC_BIN])

    def test_deblur_modes_on_the_clusters_left_unread(self):
        local = barcode.DM_BASED_ON_LOC_BIN
        self.check([({"deblur_modes": [local]}, "datamatrix_contrast1.png", False),
                    ({"deblur_modes": [local, barcode.DM_THRESHOLD_BINARIZATION]}, "datamatrix_contrast1.png", True),
                    ({"deblur_modes": [barcode.DM_GRAY_EQUALIZATION]}, "datamatrix_contrast1.png", True),
                    ({"deblur_modes": [barcode.DM_THRESHOLD_BINARIZATION]}, "datamatrix_noise1.png", False),
                    ({"deblur_modes": [barcode.DM_SMOOTHING]}, "datamatrix_noise1.png", True),
                    ({"deblur_modes": [barcode.DM_DEEP_ANALYSIS]}, "datamatrix_noise1.png", True)])
        # Without the clusters' own reads there is nothing to deblur.
        self.change(localization_modes=[barcode.LM_SCAN_DIRECTLY], deblur_modes=[barcode.DM_SMOOTHING])
        self.assertFalse(self.reads("datamatrix_noise1.png"))

    def test_localization_modes(self):
        matrix = [("QR_CODE", "Several: QR"), ("DATAMATRIX", "Several: DataMatrix"), ("AZTEC", "Several: Aztec"),
                  ("PDF417", "Several: PDF417")]
        scanned = [("QR_CODE", "Several: QR"), ("CODE_128", "SEVERAL-128"), ("EAN_13", "8712345123451"),
                   ("PDF417", "Several: PDF417")]
        for modes, expected in [([barcode.LM_CONNECTED_BLOCKS], matrix),
                                ([barcode.LM_SCAN_DIRECTLY], scanned),
                                ([barcode.LM_STATISTICS], scanned),
                                ([barcode.LM_CONNECTED_BLOCKS, barcode.LM_SCAN_DIRECTLY], None),
                                ([barcode.LM_AUTO], None),
                                ([], None)]:
            with self.subTest(modes=modes):
                self.change(localization_modes=modes)
                got = [(f, t) for f, t, _ in self.found("several.png")]
                if expected is None:
                    self.assertEqual(len(got), 6)
                else:
                    self.assertEqual(got, expected)

    def test_the_scale_down_threshold(self):
        full = self.found("several.png")  # 1017 x 676
        self.assertEqual(len(full), 6)
        linear = {"CODE_128", "EAN_13"}
        for threshold, expected in [(1017, 6), (600, 4), (200, 0)]:
            with self.subTest(threshold=threshold):
                self.change(scale_down_threshold=threshold)
                got = self.found("several.png")
                self.assertEqual(len(got), expected)
                if expected == 6:
                    self.assertEqual(got, full)
                if expected == 4:
                    self.assertFalse(linear & {f for f, _, _ in got})
                # Corners stay in the image's own pixels.
                corners = {(f, t): c for f, t, c in full}
                for f, t, c in got:
                    for (x, y), (fx, fy) in zip(c, corners[(f, t)]):
                        self.assertLessEqual(abs(x - fx) + abs(y - fy), 4, (f, c, corners[(f, t)]))

    def test_the_threads_of_one_task_change_no_result(self):
        names = ["several.png", "datamatrix_noise1.png", "datamatrix_contrast1.png", "qr_contrast1.png"]
        for name in names:
            results = []
            for threads in (1, 2, 8):
                self.change(max_threads_in_one_task=threads)
                results.append(self.found(name))
            with self.subTest(file=name):
                self.assertEqual(results[1], results[0])
                self.assertEqual(results[2], results[0])
                self.assertTrue(results[0])


if __name__ == "__main__":
    unittest.main()
