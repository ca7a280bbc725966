"""Workbooks as spreadsheets save them, for tables given where a CSV was meant.

Each writer takes the rows' cell texts and returns the bytes of a minimal
but well-formed file: .xlsx and .ods are zip archives of XML parts (the
parts a spreadsheet needs to open them), .xls a compound file (OLE2) whose
header and allocation table are those of a real one, holding a Workbook
stream that begins with a BIFF8 BOF record.
"""

import io
import struct
import zipfile
from xml.sax.saxutils import escape

FIXED_TIME = (2024, 7, 19, 8, 30, 0)   # the same bytes for the same seed


def _zip(parts, first_stored=None):
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w") as z:
        if first_stored:
            name, data = first_stored
            z.writestr(zipfile.ZipInfo(name, FIXED_TIME), data, compress_type=zipfile.ZIP_STORED)
        for name, data in parts:
            z.writestr(zipfile.ZipInfo(name, FIXED_TIME), data, compress_type=zipfile.ZIP_DEFLATED)
    return out.getvalue()


def _is_number(text):
    try:
        float(text)
        return text.strip() == text and text != ""
    except ValueError:
        return False


def _column(i):
    name = ""
    i += 1
    while i:
        i, r = divmod(i - 1, 26)
        name = chr(65 + r) + name
    return name


def xlsx(rows):
    sheet = ['<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
             '<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>']
    for r, cells in enumerate(rows, 1):
        sheet.append('<row r="%d">' % r)
        for c, text in enumerate(cells):
            ref = "%s%d" % (_column(c), r)
            if text == "":
                continue
            if _is_number(text):
                sheet.append('<c r="%s"><v>%s</v></c>' % (ref, text))
            else:
                sheet.append('<c r="%s" t="inlineStr"><is><t xml:space="preserve">%s</t></is></c>'
                             % (ref, escape(text)))
        sheet.append("</row>")
    sheet.append("</sheetData></worksheet>")
    parts = [
        ("[Content_Types].xml",
         '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
         '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
         '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
         '<Default Extension="xml" ContentType="application/xml"/>'
         '<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.'
         'spreadsheetml.sheet.main+xml"/>'
         '<Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-'
         'officedocument.spreadsheetml.worksheet+xml"/></Types>'),
        ("_rels/.rels",
         '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
         '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
         '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/'
         'officeDocument" Target="xl/workbook.xml"/></Relationships>'),
        ("xl/workbook.xml",
         '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
         '<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" '
         'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">'
         '<sheets><sheet name="Sheet1" sheetId="1" r:id="rId1"/></sheets></workbook>'),
        ("xl/_rels/workbook.xml.rels",
         '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
         '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
         '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/'
         'worksheet" Target="worksheets/sheet1.xml"/></Relationships>'),
        ("xl/worksheets/sheet1.xml", "".join(sheet)),
    ]
    return _zip([(n, d.encode("utf-8")) for n, d in parts])


def ods(rows):
    body = []
    for cells in rows:
        body.append("<table:table-row>")
        for text in cells:
            if text == "":
                body.append("<table:table-cell/>")
            elif _is_number(text):
                body.append('<table:table-cell office:value-type="float" office:value="%s"><text:p>%s'
                            '</text:p></table:table-cell>' % (text, text))
            else:
                body.append('<table:table-cell office:value-type="string"><text:p>%s</text:p>'
                            '</table:table-cell>' % escape(text))
        body.append("</table:table-row>")
    content = (
        '<?xml version="1.0" encoding="UTF-8"?>\n'
        '<office:document-content xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" '
        'xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" '
        'xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" office:version="1.2">'
        '<office:body><office:spreadsheet><table:table table:name="Sheet1">'
        + "".join(body) + "</table:table></office:spreadsheet></office:body></office:document-content>")
    manifest = (
        '<?xml version="1.0" encoding="UTF-8"?>\n'
        '<manifest:manifest xmlns:manifest="urn:oasis:names:tc:opendocument:xmlns:manifest:1.0" '
        'manifest:version="1.2">'
        '<manifest:file-entry manifest:full-path="/" manifest:version="1.2" '
        'manifest:media-type="application/vnd.oasis.opendocument.spreadsheet"/>'
        '<manifest:file-entry manifest:full-path="content.xml" manifest:media-type="text/xml"/>'
        '</manifest:manifest>')
    return _zip([("META-INF/manifest.xml", manifest.encode("utf-8")), ("content.xml", content.encode("utf-8"))],
                first_stored=("mimetype", b"application/vnd.oasis.opendocument.spreadsheet"))


OLE2_SIGNATURE = bytes.fromhex("D0CF11E0A1B11AE1")
FREE, END, FAT_SECTOR = 0xFFFFFFFF, 0xFFFFFFFE, 0xFFFFFFFD


def _directory_entry(name, kind, start, size, child=FREE):
    encoded = (name + "\0").encode("utf-16-le")
    return (encoded.ljust(64, b"\0") + struct.pack("<HBB", len(encoded), kind, 1)
            + struct.pack("<III", FREE, FREE, child) + b"\0" * 16 + b"\0" * 4 + b"\0" * 16
            + struct.pack("<IIi", start, size, 0))


def xls(rows):
    """A compound file with a Workbook stream of 4096 bytes or more (so that
    it lives in ordinary sectors): a BIFF8 BOF record, the cells as text
    records, an EOF record."""
    stream = bytearray(struct.pack("<HHHHII", 0x0809, 16, 0x0600, 0x0005, 0, 0) + b"\0" * 4)
    for cells in rows:
        text = "\t".join(cells).encode("utf-16-le")[:8000]
        stream += struct.pack("<HH", 0x0204, len(text)) + text   # a LABEL-like record
    stream += struct.pack("<HH", 0x000A, 0)
    # One sector of allocation table: at most 126 sectors of stream.
    stream = bytes(stream[:126 * 512].ljust(max(4096, -(-len(stream) // 512) * 512), b"\0"))[:126 * 512]
    sectors = len(stream) // 512
    fat = [FAT_SECTOR, END] + [2 + i + 1 for i in range(sectors - 1)] + [END]
    fat += [FREE] * (128 - len(fat))
    header = (OLE2_SIGNATURE + b"\0" * 16 + struct.pack("<HHHHH", 0x003E, 0x0003, 0xFFFE, 9, 6) + b"\0" * 6
              + struct.pack("<IIIIIIIII", 0, 1, 1, 0, 0x1000, END, 0, END, 0)
              + struct.pack("<I", 0) + struct.pack("<I", FREE) * 108)
    directory = (_directory_entry("Root Entry", 5, END, 0, child=1)
                 + _directory_entry("Workbook", 2, 2, len(stream))).ljust(512, b"\0")
    return header + struct.pack("<128I", *fat[:128]) + directory + stream


WRITERS = {"xlsx": xlsx, "ods": ods, "xls": xls}
