"""The example scan prints every barcode of the sample image and of the
images it is given."""

import json
import os
import subprocess
import sys
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BUILD = os.environ.get("VELTRANE_BUILD_DIR", os.path.join(ROOT, "build"))
FIXTURES = os.path.join(BUILD, "fixtures")


def run_scan(*args):
    return subprocess.run([sys.executable, os.path.join(ROOT, "examples", "scan.py"), *args],
                          capture_output=True, text=True, env=dict(os.environ), timeout=120)


def expected_symbols(name):
    with open(os.path.join(FIXTURES, "fixtures.json")) as f:
        return json.load(f)["files"][name]["symbols"][0]


class ScanExampleTests(unittest.TestCase):
    def test_sample_image(self):
        done = run_scan()
        self.assertEqual(done.returncode, 0, done.stderr)
        lines = done.stdout.splitlines()
        symbols = expected_symbols("several.png")
        self.assertTrue(lines[0].endswith(f"several.png: {len(symbols)} barcodes"), lines[0])
        for symbol in symbols:
            with self.subTest(text=symbol["text"]):
                line = next(line for line in lines[1:] if repr(symbol["text"]) in line)
                self.assertEqual(line.split()[0], symbol["format"])
                self.assertEqual(line.count("("), 4)

    def test_named_images_and_a_missing_one(self):
        missing = os.path.join(FIXTURES, "no-such-image.png")
        done = run_scan(os.path.join(FIXTURES, "qr.jpg"), missing)
        self.assertEqual(done.returncode, 1)
        self.assertIn("'Hello, Veltrane QR'", done.stdout)
        self.assertIn(f"{missing}: ", done.stdout)


if __name__ == "__main__":
    unittest.main()
