#!/usr/bin/env python3
"""The command line of depositors-sample: its defaults, its refusals with status 2, that it
never replaces a file without --force, and the bytes it writes, pinned.

Usage: command_line.py [EMULATOR...] DEPOSITORS_SAMPLE
Every path handed to the tool is relative, so the test also runs under an emulator."""
import hashlib
import os
import pathlib
import re
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1]))
from support.records import RECORD_SIZE  # noqa: E402

TOOL = sys.argv[1:]


def run(*arguments):
    return subprocess.run(TOOL + list(arguments), capture_output=True, text=True, timeout=120)


def read(path):
    with open(path, "rb") as file:
        return file.read()


# SHA-256 of files written by the tool: measurements and examples rely on the default output, so
# a change to it is made on purpose and shown here. Every platform must write the same bytes, so
# these also hold for a Windows build.
PINNED_FILES = [
    ([], "091dfb38c62a45d41a90407454fe61489c6e01dcf2d99a6a14c7ba38dde7f274"),
    (["--spread", "even"], "091dfb38c62a45d41a90407454fe61489c6e01dcf2d99a6a14c7ba38dde7f274"),
    (["--records", "20000", "--lawyers", "1000", "--seed", "7"],
     "ae48a09c2fab3bbd9e27ff8af726fff7716de2907a1edd73f7530e1dfff6161c"),
    (["--records", "250", "--lawyers", "1000", "--seed", "0"],
     "5e699ed1c7c34d018a5344a1ade7dfda055b4c6b56f38bfa1eb97d53bb527230"),
    (["--records", "20000", "--lawyers", "1000", "--seed", "7", "--spread=skewed"],
     "bb2932e629ae0a655ca01107993e91f3bd2599c59bcd3f9161bf3ddf7d9f70e7"),
]


class CommandLine(unittest.TestCase):
    def setUp(self):
        self.directory = tempfile.TemporaryDirectory(prefix="depositors-sample-cli-")
        self.addCleanup(self.directory.cleanup)
        self.original = os.getcwd()
        os.chdir(self.directory.name)
        self.addCleanup(os.chdir, self.original)

    def test_defaults_write_4000_records_to_base3_dat(self):
        result = run()
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(len(read("BASE3.DAT")), 4000 * RECORD_SIZE)

    def test_options_reach_the_generator(self):
        for arguments, path, size in [
            (["--records", "0", "--output", "empty.dat"], "empty.dat", 0),
            (["--records=1", "--output=one.dat"], "one.dat", RECORD_SIZE),
            (["--records", "250", "--lawyers", "1000", "--seed", "0", "--output", "s0.dat"],
             "s0.dat", 250 * RECORD_SIZE),
            (["--output", "s1.dat", "--records", "250", "--lawyers", "1000", "--seed", "1"],
             "s1.dat", 250 * RECORD_SIZE),
            (["--records", "250", "--lawyers", "1000", "--seed", "1", "--output", "again.dat"],
             "again.dat", 250 * RECORD_SIZE),
        ]:
            with self.subTest(arguments=arguments):
                result = run(*arguments)
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertEqual(len(read(path)), size)
        self.assertEqual(read("s1.dat"), read("again.dat"))
        self.assertNotEqual(read("s0.dat"), read("s1.dat"))

    def test_the_same_options_write_the_pinned_bytes(self):
        for arguments, digest in PINNED_FILES:
            with self.subTest(arguments=arguments):
                result = run(*arguments, "--output", "pinned.dat", "--force")
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertEqual(hashlib.sha256(read("pinned.dat")).hexdigest(), digest)

    def test_help_describes_the_options(self):
        result = run("--help")
        self.assertEqual(result.returncode, 0)
        for option in ["--records N", "--lawyers L", "--seed S", "--force", "--output PATH",
                       "--spread even", "--spread skewed", "1/(r + L/40)"]:
            self.assertIn(option, result.stdout)
        self.assertFalse(os.path.exists("BASE3.DAT"))

    def test_version_names_the_tool_and_the_projects_version(self):
        for arguments in [["--version"], ["--records", "5", "--version"]]:
            with self.subTest(arguments=arguments):
                result = run(*arguments)
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertEqual(result.stdout,
                                 f"depositors-sample {os.environ['DEPOSITORS_VERSION']}\n")
                self.assertEqual(result.stderr, "")
                self.assertFalse(os.path.exists("BASE3.DAT"))
        self.assertIn("--version", run("--help").stdout)

    @unittest.skipUnless(os.path.exists("/dev/full") and len(TOOL) == 1,
                         "needs /dev/full and the tool run natively")
    def test_help_and_version_that_cannot_be_written_say_so(self):
        for argument in ["--help", "--version"]:
            with self.subTest(argument=argument), open("/dev/full", "w") as full:
                result = subprocess.run(TOOL + [argument], stdout=full, stderr=subprocess.PIPE,
                                        text=True, timeout=120)
                self.assertEqual(result.returncode, 2)
                self.assertRegex(result.stderr,
                                 r"^depositors-sample: cannot write to standard output: .+\n$")

    def test_bad_options_and_values_give_status_2_and_write_nothing(self):
        for arguments in [
            ["--records", "x"],
            ["--records", "-1"],
            ["--records", "+5"],
            ["--records", " 5"],
            ["--records", "5x"],
            ["--records", "2147483648"],
            ["--records"],
            ["--lawyers", "0"],
            ["--lawyers", "99999999"],
            ["--seed", "18446744073709551616"],
            ["--seed", "1.5"],
            ["--spread", "uneven"],
            ["--spread", "Skewed"],
            ["--spread="],
            ["--spread"],
            ["--output", ""],
            ["--force=yes"],
            ["--bogus"],
            ["-r", "5"],
            ["BASE3.DAT"],
        ]:
            with self.subTest(arguments=arguments):
                result = run(*arguments)
                self.assertEqual(result.returncode, 2)
                self.assertTrue(result.stderr.startswith("depositors-sample: "), result.stderr)
                self.assertEqual(result.stdout, "")
                self.assertFalse(os.path.exists("BASE3.DAT"))

    def test_each_kind_of_mistake_is_named_exactly(self):
        lawyers = re.search(r"number of distinct lawyers, 1 to (\d+)", run("--help").stdout)[1]
        for arguments, problem in [
            (["--records"], "option '--records' needs a value"),
            (["--force=yes"], "option '--force' takes no value"),
            (["--bogus=1"], "option '--bogus' takes no value"),
            (["--bogus"], "unknown option '--bogus'"),
            (["-h=1"], "unknown option '-h=1'"),
            (["BASE3.DAT"], "unexpected argument 'BASE3.DAT'"),
            (["--records", "--force"],
             "--records needs a whole number from 0 to 2147483647, not '--force'"),
            (["--lawyers=0"], f"--lawyers needs a whole number from 1 to {lawyers}, not '0'"),
            (["--seed", "-1"],
             "--seed needs a whole number from 0 to 18446744073709551615, not '-1'"),
            (["--spread", "Skewed"], "--spread needs 'even' or 'skewed', not 'Skewed'"),
            (["--output="], "--output needs a file name"),
            (["--help", "--records", "x", "--bogus"],
             "--records needs a whole number from 0 to 2147483647, not 'x'"),
            (["--version=1"], "option '--version' takes no value"),
        ]:
            with self.subTest(arguments=arguments):
                result = run(*arguments)
                self.assertEqual(result.returncode, 2)
                self.assertEqual(result.stderr, f"depositors-sample: {problem}\n"
                                                "Try 'depositors-sample --help'.\n")

    def test_an_existing_file_is_kept_unless_forced(self):
        with open("BASE3.DAT", "wb") as file:
            file.write(b"keep")
        result = run("--records", "3")
        self.assertEqual(result.returncode, 2)
        self.assertIn("--force", result.stderr)
        self.assertEqual(read("BASE3.DAT"), b"keep")

        result = run("--records", "3", "--force")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(len(read("BASE3.DAT")), 3 * RECORD_SIZE)

    def test_unwritable_paths_give_status_2(self):
        os.mkdir("folder")
        for arguments in [["--output", "missing/BASE3.DAT"], ["--output", "folder", "--force"]]:
            with self.subTest(arguments=arguments):
                result = run(*arguments)
                self.assertEqual(result.returncode, 2)
                self.assertIn("cannot write", result.stderr)
        self.assertTrue(os.path.isdir("folder"))


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0]])
