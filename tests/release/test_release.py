"""Tests of the release path: the check of the publisher's files, the CD image's fixed bytes, and
Authenticode signing with a throw-away certificate authority."""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

CHECKOUT = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(CHECKOUT / "tests" / "e2e"))
from test_medium import HIDDEN, SECTOR, image_files  # noqa: E402

RELEASE = CHECKOUT / "scripts" / "release"
WRITE_IMAGE = CHECKOUT / "tools" / "release" / "write-image"
AUTHENTICODE = CHECKOUT / "tools" / "release" / "authenticode"
# A Windows program of the test build to sign (any PE file will do).
SAMPLE_PROGRAM = Path(os.environ["ZENLO_SAMPLE_PROGRAM"])
EPOCH = 1765000000  # 2025-12-06 05:46:40 UTC
CONTENT_FILES = ["Support/MSVBVM60.DL_", "Support/RICHTX32.OC_", "Support/myodbc3.dl_",
                 "Support/myodbc3.li_", "Support/myodbc3d.dl_", "tools/mdac_typ.exe",
                 "tools/PostInstall.exe", "DBServer/setup.exe", "DBServer/data1.cab",
                 "Source/Items.FR_", "Source/Items.MYI"]


def run(command, **environment):
    return subprocess.run([str(part) for part in command], capture_output=True, text=True,
                          env={**os.environ, **environment})


class ScratchCase(unittest.TestCase):
    def setUp(self):
        self.folder = Path(tempfile.mkdtemp(prefix="zenlo-release-"))
        self.addCleanup(shutil.rmtree, self.folder, ignore_errors=True)

    def write(self, relative, text="data\r\n"):
        path = self.folder / relative
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_text(text)
        return path


class ContentCheckTest(ScratchCase):
    """The publisher's folder is checked before anything is built or written."""

    def test_each_fault_is_listed_and_nothing_is_written(self):
        def remove(relative):
            return lambda content: (content / relative).unlink()

        def rename(old, new):
            return lambda content: (content / old).rename(content / new)

        def only_hidden_and_folder_in_source(content):
            for path in (content / "Source").iterdir():
                path.unlink()
            (content / "Source" / ".notes").write_text("x")
            (content / "Source" / "Backup").mkdir()

        def folder_for_file(content):
            (content / "Support/myodbc3.li_").unlink()
            (content / "Support/myodbc3.li_").mkdir()

        rows = [
            ("a file missing", [remove("tools/mdac_typ.exe")], ["missing: tools\\mdac_typ.exe"]),
            # Windows names: another letter case is the same file, so only the missing one counts.
            ("other letter case", [rename("Support", "SUPPORT"),
                                   rename("tools/PostInstall.exe", "tools/postinstall.EXE"),
                                   remove("DBServer/setup.exe")], ["missing: DBServer\\setup.exe"]),
            ("two files missing", [remove("Support/RICHTX32.OC_"), remove("Support/myodbc3d.dl_")],
             ["missing: Support\\RICHTX32.OC_", "missing: Support\\myodbc3d.dl_"]),
            ("no database file", [only_hidden_and_folder_in_source],
             ["missing: Source\\ with the product database files"]),
            ("a folder for a file", [folder_for_file], ["not a readable file: Support\\myodbc3.li_"]),
            ("something else", [lambda content: (content / "autorun.inf").write_text("x")],
             ["not part of the medium: autorun.inf (it takes only Support tools DBServer Source)"]),
        ]
        for name, changes, expected in rows:
            with self.subTest(name):
                content = self.folder / name / "content"
                for relative in CONTENT_FILES:
                    self.write(Path(name) / "content" / relative)
                for change in changes:
                    change(content)
                out = self.folder / name / "out"
                result = run([RELEASE, out, content])
                self.assertEqual(result.returncode, 1, result.stderr)
                problems = [line.strip() for line in result.stderr.splitlines()[1:]]
                self.assertEqual(problems, expected)
                self.assertEqual(sorted(p.name for p in out.parent.iterdir()), ["content"])

    def test_signing_needs_both_the_certificate_and_its_password(self):
        certificate = self.write("signer.p12")
        for settings in ({"ZENLO_SIGN_PKCS12": str(certificate)},
                         {"ZENLO_SIGN_PASSWORD_FILE": str(self.write("password"))}):
            with self.subTest(settings):
                result = run([RELEASE, self.folder / "out"], **settings)
                self.assertEqual(result.returncode, 1)
                self.assertIn("must name the readable", result.stderr)
                self.assertFalse((self.folder / "out").exists())


class ImageTest(ScratchCase):
    """The CD image is the same bytes from the same files: another folder, time zone or clock."""

    def medium(self, name):
        for relative in ["setup.exe", "Zenlo Server.exe", "Source/Items.FR_", "Source/.notes"]:
            self.write(Path(name) / relative, relative)
        return self.folder / name

    def write_image(self, medium, zone):
        image = medium.with_suffix(".iso")
        result = run([WRITE_IMAGE, medium, image, "ZENLO28SERVER"], SOURCE_DATE_EPOCH=str(EPOCH),
                     TZ=zone)
        self.assertEqual(result.returncode, 0, result.stderr)
        return image

    def test_two_images_are_the_same_bytes_with_the_fixed_dates(self):
        first = self.write_image(self.medium("first"), "UTC")
        second = self.write_image(self.medium("a second medium"), "Asia/Tokyo")
        self.assertEqual(first.read_bytes(), second.read_bytes())
        descriptor = first.read_bytes()[16 * SECTOR:17 * SECTOR]
        for offset in (813, 830, 864):  # created, modified, effective
            self.assertEqual(descriptor[offset:offset + 17], b"2025120605464000\0")

    def test_dot_files_are_hidden_in_both_name_trees(self):
        trees = image_files(self.write_image(self.medium("medium"), "UTC"))
        self.assertTrue(trees["joliet"]["Source/.notes"] & HIDDEN)
        self.assertFalse(trees["joliet"]["Source/Items.FR_"] & HIDDEN)
        hidden = [path for path, flags in trees["iso9660"].items() if flags & HIDDEN]
        self.assertEqual(len(hidden), 1, trees["iso9660"])


class SigningTest(ScratchCase):
    """Signing with a throw-away authority: the signature verifies against it, and only it."""

    PASSWORD = "correct horse battery staple"

    def openssl(self, *arguments):
        result = run(["openssl", *arguments])
        self.assertEqual(result.returncode, 0, result.stderr)

    def authority(self, name):
        key, certificate = self.folder / f"{name}.key", self.folder / f"{name}.pem"
        self.openssl("req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out",
                     certificate, "-days", "2", "-subj", f"/CN={name}",
                     "-addext", "basicConstraints=critical,CA:TRUE",
                     "-addext", "keyUsage=critical,keyCertSign,cRLSign")
        return key, certificate

    def signer(self, authority, name):
        """A code-signing certificate of `authority` with its key, as the publisher's PKCS#12."""
        authority_key, authority_certificate = authority
        key, request = self.folder / f"{name}.key", self.folder / f"{name}.csr"
        certificate, pkcs12 = self.folder / f"{name}.pem", self.folder / f"{name}.p12"
        self.openssl("req", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", request,
                     "-subj", f"/CN={name}")
        extensions = self.write(f"{name}.ext", "basicConstraints=CA:FALSE\n"
                                "keyUsage=critical,digitalSignature\n"
                                "extendedKeyUsage=codeSigning\n")
        self.openssl("x509", "-req", "-in", request, "-CA", authority_certificate, "-CAkey",
                     authority_key, "-CAcreateserial", "-days", "1", "-extfile", extensions,
                     "-out", certificate)
        self.openssl("pkcs12", "-export", "-inkey", key, "-in", certificate, "-certfile",
                     authority_certificate, "-passout", f"file:{self.password_file}",
                     "-out", pkcs12)
        return pkcs12

    def setUp(self):
        super().setUp()
        self.password_file = self.write("password", self.PASSWORD + "\n")
        self.test_authority = self.authority("Throw-away test authority")
        self.pkcs12 = self.signer(self.test_authority, "Throw-away test publisher")

    def sign(self, name, pkcs12=None, password_file=None):
        signed = self.folder / name
        result = run([AUTHENTICODE, "sign", SAMPLE_PROGRAM, signed],
                     ZENLO_SIGN_PKCS12=str(pkcs12 or self.pkcs12),
                     ZENLO_SIGN_PASSWORD_FILE=str(password_file or self.password_file),
                     SOURCE_DATE_EPOCH=str(EPOCH))
        self.assertNotIn(self.PASSWORD, result.stdout + result.stderr)
        self.assertNotIn("PRIVATE KEY", result.stdout + result.stderr)
        return signed, result

    def verifies(self, program):
        return run([AUTHENTICODE, "verify", program],
                   ZENLO_SIGN_CAFILE=str(self.test_authority[1])).returncode == 0

    def test_signed_program_verifies_and_a_changed_byte_does_not(self):
        signed, result = self.sign("signed.exe")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertTrue(self.verifies(signed))
        self.assertEqual(signed.stat().st_mode, SAMPLE_PROGRAM.stat().st_mode)
        changed = bytearray(signed.read_bytes())
        changed[len(changed) // 3] ^= 0x01  # in the program's code, which the signature covers
        tampered = self.folder / "tampered.exe"
        tampered.write_bytes(changed)
        self.assertFalse(self.verifies(tampered))

    def test_signing_twice_gives_the_same_bytes(self):
        first, _ = self.sign("first.exe")
        second, _ = self.sign("second.exe")
        self.assertEqual(first.read_bytes(), second.read_bytes())

    def test_a_stranger_authority_does_not_verify(self):
        stranger = self.signer(self.authority("Another authority"), "Another publisher")
        signed, result = self.sign("stranger.exe", pkcs12=stranger)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertFalse(self.verifies(signed))

    def test_a_wrong_password_fails_without_showing_it(self):
        wrong = self.write("wrong-password", "not the password\n")
        signed, result = self.sign("unsigned.exe", password_file=wrong)
        self.assertNotEqual(result.returncode, 0)
        self.assertNotIn("not the password", result.stdout + result.stderr)
        self.assertFalse(signed.exists())


if __name__ == "__main__":
    unittest.main()
