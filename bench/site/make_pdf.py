"""A multi-page PDF made here: pages of text in the standard Helvetica font with ruled boxes,
so that a viewer has fonts to load, text to lay out and paths to draw on every page."""

import zlib

LINES_PER_PAGE = 48


def _page_stream(number):
    ops = ["0.2 0.3 0.5 RG 1 w"]
    for row in range(6):
        ops.append("%d %d 480 80 re S" % (60, 80 + row * 110))
    ops.append("BT /F1 11 Tf 14 TL 64 760 Td")
    ops.append("(Page %d of the benchmark document) Tj T*" % number)
    for line in range(LINES_PER_PAGE):
        words = " ".join("lorem%d ipsum dolor sit amet" % ((number * 31 + line * 7 + w) % 97)
                         for w in range(3))
        ops.append("(%s) Tj T*" % words)
    ops.append("ET")
    return zlib.compress("\n".join(ops).encode("ascii"))


def make_pdf(path, pages=14):
    objects = []  # bodies, numbered from 1

    def add(body):
        objects.append(body)
        return len(objects)

    catalog = add(None)
    tree = add(None)
    font = add(b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>")
    kids = []
    for n in range(1, pages + 1):
        data = _page_stream(n)
        content = add(b"<< /Length %d /Filter /FlateDecode >>\nstream\n" % len(data) + data +
                      b"\nendstream")
        kids.append(add(b"<< /Type /Page /Parent %d 0 R /MediaBox [0 0 612 792] "
                        b"/Resources << /Font << /F1 %d 0 R >> >> /Contents %d 0 R >>"
                        % (tree, font, content)))
    objects[catalog - 1] = b"<< /Type /Catalog /Pages %d 0 R >>" % tree
    objects[tree - 1] = (b"<< /Type /Pages /Count %d /Kids [%s] >>"
                         % (pages, b" ".join(b"%d 0 R" % k for k in kids)))
    out = bytearray(b"%PDF-1.4\n")
    offsets = []
    for i, body in enumerate(objects, 1):
        offsets.append(len(out))
        out += b"%d 0 obj\n" % i + body + b"\nendobj\n"
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
    for off in offsets:
        out += b"%010d 00000 n \n" % off
    out += b"trailer\n<< /Size %d /Root %d 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (
        len(objects) + 1, catalog, xref)
    with open(path, "wb") as f:
        f.write(out)
    return path
