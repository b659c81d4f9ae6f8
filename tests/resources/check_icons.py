#!/usr/bin/env python3
"""Checks the committed Windows and Linux resources of Quintar.

Usage: check_icons.py RESOURCES_DIR

Nothing on Linux loads these files, so a broken icon or manifest would only show on a
Windows machine (a blank or black icon, themed controls missing, the OS version shims
applied). The checks read the bytes the way Windows does.
"""

import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest
import xml.etree.ElementTree as ET
import zlib

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import unittest_run  # noqa: E402  (a skip exits 77, which CTest shows as skipped)

RES = None  # set from argv in main()

ICON_SIZES = (16, 32, 48)
ICON_FILES = ("quintar.ico", "quintar_small.ico")

ASM_V1 = "urn:schemas-microsoft-com:asm.v1"
# Windows reads trustInfo from either namespace; anything else is ignored without a word.
TRUST_NAMESPACES = ("urn:schemas-microsoft-com:asm.v2", "urn:schemas-microsoft-com:asm.v3")
COMPAT_V1 = "urn:schemas-microsoft-com:compatibility.v1"

SUPPORTED_OS = {
    "vista": "{e2011457-1546-43c5-a5fe-008deee3d3f0}",
    "7": "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}",
    "8": "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}",
    "8.1": "{1f676c76-80e1-4239-95bb-83d0f6d0da78}",
    "10": "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}",
}

RT_ICON, RT_GROUP_ICON, RT_MANIFEST = 3, 14, 24


def path(name):
    return os.path.join(RES, name)


def read(name):
    with open(path(name), "rb") as f:
        return f.read()


# ---- image decoding -------------------------------------------------------------------

def decode_png(data):
    """Returns (width, height, bit_depth, colour_type, alphas) of an 8-bit RGBA PNG.

    alphas is a list of rows of alpha values; None when the PNG is of another kind.
    """
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG")
    pos, ihdr, idat = 8, None, b""
    while pos < len(data):
        length, kind = struct.unpack_from(">I4s", data, pos)
        body = data[pos + 8:pos + 8 + length]
        (crc,) = struct.unpack_from(">I", data, pos + 8 + length)
        if zlib.crc32(kind + body) & 0xFFFFFFFF != crc:
            raise ValueError("bad CRC in %r chunk" % kind)
        if kind == b"IHDR":
            ihdr = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        elif kind == b"IEND":
            break
        pos += 12 + length
    if ihdr is None:
        raise ValueError("no IHDR")
    width, height, depth, ctype, _, _, interlace = ihdr
    if (depth, ctype, interlace) != (8, 6, 0):
        return width, height, depth, ctype, None
    raw = zlib.decompress(idat)
    stride = width * 4
    rows, prev, p = [], bytearray(stride), 0
    for _ in range(height):
        filt, line = raw[p], bytearray(raw[p + 1:p + 1 + stride])
        p += 1 + stride
        for i in range(stride):
            a = line[i - 4] if i >= 4 else 0
            b = prev[i]
            c = prev[i - 4] if i >= 4 else 0
            if filt == 1:
                line[i] = (line[i] + a) & 0xFF
            elif filt == 2:
                line[i] = (line[i] + b) & 0xFF
            elif filt == 3:
                line[i] = (line[i] + (a + b) // 2) & 0xFF
            elif filt == 4:
                pa, pb, pc = abs(b - c), abs(a - c), abs(a + b - 2 * c)
                pred = a if pa <= pb and pa <= pc else (b if pb <= pc else c)
                line[i] = (line[i] + pred) & 0xFF
            elif filt != 0:
                raise ValueError("bad PNG filter %d" % filt)
        rows.append(list(line[3::4]))
        prev = line
    return width, height, depth, ctype, rows


def decode_ico_bmp(payload, size):
    """Decodes a BMP icon image; returns (biBitCount, alpha rows, and-mask rows), top down."""
    hsize, w, h, planes, bits, compression = struct.unpack_from("<IiiHHI", payload, 0)
    if hsize != 40:
        raise ValueError("BITMAPINFOHEADER expected, header size %d" % hsize)
    if (w, h, planes) != (size, 2 * size, 1):
        raise ValueError("header says %dx%d planes %d for a %d px image" % (w, h, planes, size))
    if bits != 32:
        return bits, None, None
    if compression != 0:
        raise ValueError("32-bit icon image must be BI_RGB, got %d" % compression)
    mask_stride = (size + 31) // 32 * 4
    xor_at, and_at = hsize, hsize + size * size * 4
    if and_at + mask_stride * size > len(payload):
        raise ValueError("image data shorter than its header says")
    alphas, masks = [], []
    for y in range(size - 1, -1, -1):  # stored bottom up
        row = payload[xor_at + y * size * 4:xor_at + (y + 1) * size * 4]
        alphas.append(list(row[3::4]))
        m = payload[and_at + y * mask_stride:and_at + (y + 1) * mask_stride]
        masks.append([(m[x // 8] >> (7 - x % 8)) & 1 for x in range(size)])
    return bits, alphas, masks


def parse_ico(data):
    """Returns a list of dicts, one per ICONDIRENTRY, with the payload sliced out."""
    reserved, kind, count = struct.unpack_from("<HHH", data, 0)
    if (reserved, kind) != (0, 1):
        raise ValueError("not an icon file (reserved %d, type %d)" % (reserved, kind))
    entries, spans = [], []
    for i in range(count):
        w, h, colours, res, planes, bits, length, offset = struct.unpack_from(
            "<BBBBHHII", data, 6 + 16 * i)
        if offset < 6 + 16 * count or offset + length > len(data):
            raise ValueError("image %d lies outside the file" % i)
        spans.append((offset, offset + length))
        entries.append(dict(width=w or 256, height=h or 256, colours=colours, reserved=res,
                            planes=planes, bits=bits, payload=data[offset:offset + length]))
    spans.sort()
    for (_, end), (start, _) in zip(spans, spans[1:]):
        if start < end:
            raise ValueError("icon images overlap")
    return entries


def alpha_problems(alphas):
    flat = [a for row in alphas for a in row]
    problems = []
    if max(flat) < 255:
        problems.append("no fully opaque pixel")
    if min(flat) == 255:
        problems.append("no transparent pixel: alpha lost or background flattened")
    return problems


# ---- tests ----------------------------------------------------------------------------

class IconFiles(unittest.TestCase):

    def test_three_images_of_16_32_48_at_32_bpp(self):
        for name in ICON_FILES:
            entries = parse_ico(read(name))
            with self.subTest(icon=name):
                self.assertEqual(sorted((e["width"], e["height"]) for e in entries),
                                 [(s, s) for s in ICON_SIZES])
            for e in entries:
                with self.subTest(icon=name, size=e["width"]):
                    self.assertEqual(e["bits"], 32, "ICONDIRENTRY wBitCount")
                    self.assertEqual((e["colours"], e["reserved"]), (0, 0))
                    self.assertIn(e["planes"], (0, 1))
                    payload, size = e["payload"], e["width"]
                    if payload[:8] == b"\x89PNG\r\n\x1a\n":
                        w, h, depth, ctype, alphas = decode_png(payload)
                        self.assertEqual((w, h), (size, size))
                        self.assertEqual((ctype, depth), (6, 8), "PNG colour type, bit depth")
                    else:
                        bits, alphas, masks = decode_ico_bmp(payload, size)
                        self.assertEqual(bits, 32, "BITMAPINFOHEADER biBitCount")
                        # Where alpha is unused (old Windows, some copy paths) the AND mask
                        # decides: it must not punch holes in the mark nor leave the
                        # corners black.
                        wrong = [(x, y) for y in range(size) for x in range(size)
                                 if (alphas[y][x] == 255 and masks[y][x])
                                 or (alphas[y][x] == 0 and not masks[y][x])]
                        self.assertEqual(wrong, [], "AND mask disagrees with alpha")
                    self.assertEqual(alpha_problems(alphas), [])

    def test_linux_pngs(self):
        for name, size in (("quintar.png", 48), ("quintar_128.png", 128),
                           ("quintar_256.png", 256)):
            with self.subTest(png=name):
                w, h, depth, ctype, alphas = decode_png(read(name))
                # The hicolor theme files it by size: a wrong size means a wrong folder.
                self.assertEqual((w, h), (size, size))
                self.assertEqual((ctype, depth), (6, 8), "8-bit RGBA expected")
                self.assertEqual(alpha_problems(alphas), [])


class Manifest(unittest.TestCase):

    @classmethod
    def setUpClass(cls):
        cls.root = ET.parse(path("quintar.exe.manifest")).getroot()

    def test_root(self):
        self.assertEqual(self.root.tag, "{%s}assembly" % ASM_V1)
        self.assertEqual(self.root.get("manifestVersion"), "1.0")

    def test_common_controls_6(self):
        ids = self.root.findall("{0}dependency/{0}dependentAssembly/{0}assemblyIdentity"
                                .format("{%s}" % ASM_V1))
        cc = [i.attrib for i in ids if i.get("name") == "Microsoft.Windows.Common-Controls"]
        self.assertEqual(cc, [{
            "type": "win32",
            "name": "Microsoft.Windows.Common-Controls",
            "version": "6.0.0.0",
            "processorArchitecture": "*",
            "publicKeyToken": "6595b64144ccf1df",
            "language": "*",
        }])

    def test_runs_as_invoker(self):
        levels = []
        for ns in TRUST_NAMESPACES:
            levels += self.root.findall(
                "{0}trustInfo/{0}security/{0}requestedPrivileges/{0}requestedExecutionLevel"
                .format("{%s}" % ns))
        self.assertEqual([e.attrib for e in levels], [{"level": "asInvoker", "uiAccess": "false"}])

    def test_supported_os_and_max_version_tested(self):
        apps = self.root.findall("{0}compatibility/{0}application".format("{%s}" % COMPAT_V1))
        self.assertEqual(len(apps), 1, "one compatibility/application in %s" % COMPAT_V1)
        ids = [e.get("Id") for e in apps[0].findall("{%s}supportedOS" % COMPAT_V1)]
        self.assertEqual(len(ids), len(set(ids)), "duplicate supportedOS")
        for os_name, guid in SUPPORTED_OS.items():
            with self.subTest(windows=os_name):
                self.assertIn(guid, ids)
        self.assertEqual(set(ids) - set(SUPPORTED_OS.values()), set(), "unknown supportedOS")
        tested = [e.get("Id") for e in apps[0].findall("{%s}maxversiontested" % COMPAT_V1)]
        self.assertEqual(tested, ["10.0.18362.0"])


def rc_defines():
    """#define NAME VALUE lines of resource.h, including those only the RC compiler sees."""
    text = read("resource.h").decode()
    return dict(re.findall(r"^\s*#\s*define\s+(\w+)\s+(\S+)", text, re.M))


class ResourceScript(unittest.TestCase):

    def statements(self):
        """(id, type, file) of each resource statement naming a file, macros resolved."""
        text = read("quintar.rc").decode()
        text = re.sub(r"//[^\n]*|/\*.*?\*/", "", text, flags=re.S)
        defs = rc_defines()
        out = []
        for ident, kind, fname in re.findall(r'^\s*(\w+)\s+(\w+)\s+"([^"]+)"', text, re.M):
            out.append((defs.get(ident, ident), defs.get(kind, kind), fname))
        return out

    def test_statements_name_existing_files_and_ids(self):
        defs = rc_defines()
        self.assertEqual(sorted(self.statements()), sorted([
            (defs["IDI_QUINTAR"], "ICON", "quintar.ico"),
            (defs["IDI_QUINTAR_SMALL"], "ICON", "quintar_small.ico"),
            ("1", "24", "quintar.exe.manifest"),
        ]))
        self.assertNotEqual(defs["IDI_QUINTAR"], defs["IDI_QUINTAR_SMALL"])
        for _, _, fname in self.statements():
            with self.subTest(file=fname):
                self.assertTrue(os.path.isfile(path(fname)))

    def test_compiles_to_two_icon_groups_and_manifest_1(self):
        # A real resource compiler settles what the regular expressions above only guess.
        out = tempfile.mkdtemp()
        try:
            res = os.path.join(out, "quintar.res")
            rc = path("quintar.rc")
            if shutil.which("llvm-rc"):
                # llvm-rc reads any leading "/" as an option ("/check/..." is /C), so the input
                # is named relative to the resource folder.
                cmd = ["llvm-rc", "/FO", res, "/I", RES, "quintar.rc"]
            elif shutil.which("x86_64-w64-mingw32-windres"):
                cmd = ["x86_64-w64-mingw32-windres", "-I", RES, "-O", "res", "-o", res, rc]
            else:
                self.skipTest("no resource compiler (llvm-rc or mingw windres)")
            subprocess.run(cmd, check=True, cwd=RES if cmd[0] == "llvm-rc" else out)
            with open(res, "rb") as f:
                entries = parse_res(f.read())
        finally:
            shutil.rmtree(out)
        defs = rc_defines()
        groups = sorted(n for t, n, _ in entries if t == RT_GROUP_ICON)
        self.assertEqual(groups, sorted([int(defs["IDI_QUINTAR"]), int(defs["IDI_QUINTAR_SMALL"])]))
        self.assertEqual(sum(1 for t, _, _ in entries if t == RT_ICON), 2 * len(ICON_SIZES))
        manifests = [(n, body) for t, n, body in entries if t == RT_MANIFEST]
        self.assertEqual([n for n, _ in manifests], [1])
        self.assertEqual(manifests[0][1], read("quintar.exe.manifest"))


def parse_res(data):
    """(type, name, body) of each entry in a .res file; numeric ids only, names as str."""
    def name_or_id(pos):
        if struct.unpack_from("<H", data, pos)[0] == 0xFFFF:
            return struct.unpack_from("<H", data, pos + 2)[0], pos + 4
        end = pos
        while struct.unpack_from("<H", data, end)[0]:
            end += 2
        return data[pos:end].decode("utf-16-le"), end + 2

    pos, out = 0, []
    while pos + 8 <= len(data):
        size, header = struct.unpack_from("<II", data, pos)
        kind, p = name_or_id(pos + 8)
        name, _ = name_or_id(p)
        if size:  # the leading empty entry marks a 32-bit .res
            out.append((kind, name, data[pos + header:pos + header + size]))
        pos = (pos + header + size + 3) & ~3
    return out


class DesktopEntry(unittest.TestCase):

    def test_launcher_fields(self):
        section, fields = None, {}
        for line in read("quintar.desktop").decode().splitlines():
            line = line.strip()
            if line.startswith("["):
                section = line
            elif line and not line.startswith("#") and section == "[Desktop Entry]":
                key, _, value = line.partition("=")
                fields[key] = value
        self.assertEqual(fields.get("Type"), "Application")
        self.assertEqual(fields.get("Name"), "Quintar")
        self.assertEqual(fields.get("Exec", "").split()[:1], ["quintar"])
        # Icon names a theme icon: it must be the basename of the installed PNG.
        self.assertEqual(fields.get("Icon"), "quintar")
        self.assertTrue(fields.get("Categories", "").endswith(";"))


def main():
    global RES
    if len(sys.argv) < 2 or not os.path.isdir(sys.argv[1]):
        sys.exit("usage: check_icons.py RESOURCES_DIR")
    RES = os.path.abspath(sys.argv[1])
    program = unittest.main(argv=[sys.argv[0], "-v"] + sys.argv[2:], exit=False)
    sys.exit(unittest_run.exit_code(program.result))


if __name__ == "__main__":
    main()
