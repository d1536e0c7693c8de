#!/usr/bin/env python3
"""Writes the small Excel 97-2003 workbooks the import tests read, and copies them as seeds of
the workbook fuzz target. Each is made here, record by record, so that a test can hold the
layouts no spreadsheet program writes: a sheet declaring far more cells than it holds, damaged
containers, numbers no day or amount can be. Run it again after changing it; the files are
committed."""
import os
import shutil
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
CORPUS = os.path.join(HERE, '..', '..', '..', 'fuzz', 'corpus', 'workbook')

FREE, END, FAT, NOSTREAM = 0xFFFFFFFF, 0xFFFFFFFE, 0xFFFFFFFD, 0xFFFFFFFF


def rec(rid, data=b''):
    return struct.pack('<HH', rid, len(data)) + data


def bof(kind):
    return rec(0x0809, struct.pack('<HHHHII', 0x0600, kind, 0, 0, 0, 6))


def wide(text):
    """A BIFF8 text with a 16-bit count and UTF-16 characters."""
    return struct.pack('<HB', len(text), 1) + text.encode('utf-16-le')


def cell(row, col, xf=15):
    return struct.pack('<HHH', row, col, xf)


def label(row, col, text):
    return rec(0x0204, cell(row, col) + wide(text))


def number(row, col, value=None, bits=None):
    raw = struct.pack('<Q', bits) if bits is not None else struct.pack('<d', value)
    return rec(0x0203, cell(row, col) + raw)


def dimensions(rows, cols):
    return rec(0x0200, struct.pack('<IIHHH', 0, rows, 0, cols, 0))


def rk_integer(v):
    return (v << 2 | 2) & 0xFFFFFFFF


def formula(row, col, result, xf=15):
    return rec(0x0006, cell(row, col, xf) + result + struct.pack('<HIH', 0, 0, 0))


def workbook_stream(sheets, globals_records=b''):
    """A workbook stream: the globals with one BOUNDSHEET per (name, records), then the sheets."""
    def boundsheet(offset, name):
        return rec(0x0085, struct.pack('<IBBBB', offset, 0, 0, len(name), 1) + name.encode('utf-16-le'))

    head_size = len(bof(5)) + len(globals_records) + 4 + sum(len(boundsheet(0, n)) for n, _ in sheets)
    body, offsets = b'', []
    for _, records in sheets:
        offsets.append(head_size + len(body))
        body += bof(0x10) + records + rec(0x000A)
    head = bof(5) + globals_records + b''.join(boundsheet(o, n) for o, (n, _) in zip(offsets, sheets)) + rec(0x000A)
    return head + body


def compound(stream):
    """A version 3 compound file with one stream in regular sectors (padded to the mini stream's
    cutoff, past the workbook's last record, so that no mini stream is needed)."""
    stream = stream + b'\0' * max(0, 4096 - len(stream))
    data_sectors = (len(stream) + 511) // 512
    dir_sector = data_sectors
    fat_sector = data_sectors + 1
    fat = [i + 1 for i in range(data_sectors - 1)] + [END, END, FAT]
    fat += [FREE] * (128 - len(fat))

    def entry(name, kind, child, start, size):
        e = bytearray(128)
        if kind:
            n = name.encode('utf-16-le')
            e[0:len(n)] = n
            struct.pack_into('<HBB', e, 64, len(n) + 2, kind, 1)
        struct.pack_into('<III', e, 68, NOSTREAM, NOSTREAM, child)
        struct.pack_into('<II', e, 116, start, size)
        return bytes(e)

    directory = (entry('Root Entry', 5, 1, END, 0) + entry('Workbook', 2, NOSTREAM, 0, len(stream)) +
                 entry('', 0, NOSTREAM, 0, 0) * 2)
    header = bytearray(512)
    header[0:8] = b'\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1'
    struct.pack_into('<HHHHH', header, 24, 0x3E, 3, 0xFFFE, 9, 6)
    struct.pack_into('<IIIIIIIII', header, 44, 1, dir_sector, 0, 4096, END, 0, END, 0, fat_sector)
    for i in range(1, 109):
        struct.pack_into('<I', header, 76 + 4 * i, FREE)
    padded = stream + b'\0' * (data_sectors * 512 - len(stream))
    return bytes(header) + padded + directory + struct.pack('<128I', *fat)


def titles(*names):
    return b''.join(label(0, c, n) for c, n in enumerate(names))


def write(name, content):
    with open(os.path.join(HERE, name), 'wb') as f:
        f.write(content)
    os.makedirs(CORPUS, exist_ok=True)
    shutil.copy(os.path.join(HERE, name), os.path.join(CORPUS, name))


def main():
    # Declares 65,536 rows and 256 columns, titles its first and last column, holds two records.
    write('declared_65536_rows.xls', compound(workbook_stream([('商品', dimensions(65536, 256) + titles('商品编号', '品名') +
                                                                label(0, 255, '备注') +
                                                                label(1, 0, 'P1') + label(1, 1, '绿茶') +
                                                                label(2, 0, 'P2') + label(2, 255, '末列'))])))

    # One sheet per value under the title of the column it goes into: numbers a date column
    # (固定资产表.购置日期) cannot take and the last ones it can, texts and a cell that are no
    # number for a number column (商品表.进价).
    nan = 0x7FF8000000000000
    day = [('日期1e20', 1e20), ('日期1e11', 1e11), ('日期inf', float('inf')), ('日期nan', None),
           ('日期-1e6', -1e6), ('日期进到10000年', 2958465.9999999995), ('日期9999年末', 2958465.5),
           ('日期1年初', -693593.0)]
    amount = [('数字nan', label(1, 1, 'nan')), ('数字inf', label(1, 1, 'inf')), ('数字-inf', label(1, 1, ' -inf')),
              ('数字NaN格', number(1, 1, bits=nan))]
    sheets = [(name, titles('资产编号', '购置日期') + label(1, 0, 'Z1') +
               (number(1, 1, value) if value is not None else number(1, 1, bits=nan))) for name, value in day]
    sheets += [(name, titles('商品编号', '进价') + label(1, 0, 'P1') + cell) for name, cell in amount]
    write('day_and_amount_numbers.xls', compound(workbook_stream(sheets)))

    # Every kind of record the reader takes, as a seed of the fuzz target only: a date format and
    # cell formats, shared strings split over a CONTINUE record, numbers packed and plain,
    # formulas with their results, truth values and errors, a chart drawn on the sheet.
    date_format = 'yyyy"年"m"月"d"日"'
    g = rec(0x0022, struct.pack('<H', 0))
    g += rec(0x041E, struct.pack('<H', 164) + wide(date_format))
    for fmt in (0, 164, 14, 22, 20):
        g += rec(0x00E0, struct.pack('<HH', 0, fmt) + b'\0' * 16)
    g += rec(0x00FC, struct.pack('<II', 3, 3) + wide('名称') + struct.pack('<HBH', 4, 9, 1) +
             '苹果'.encode('utf-16-le'))
    g += rec(0x003C, b'\0ab' + struct.pack('<HH', 0, 0) + wide('后'))
    records = rec(0x00FD, cell(0, 0) + struct.pack('<I', 0)) + rec(0x00FD, cell(0, 1) + struct.pack('<I', 2))
    records += rec(0x027E, cell(1, 0) + struct.pack('<I', rk_integer(123)))
    records += rec(0x00BD, struct.pack('<HH', 2, 0) + struct.pack('<HI', 0, rk_integer(7)) +
                   struct.pack('<HI', 4, rk_integer(45356)) + struct.pack('<H', 1))
    records += rec(0x0203, cell(3, 0, 3) + struct.pack('<d', 45356.5))
    records += rec(0x0205, cell(4, 0) + b'\x01\x00') + rec(0x0205, cell(4, 1) + b'\x07\x01')
    records += formula(5, 0, struct.pack('<d', 42.5))
    records += formula(5, 1, b'\0\0\0\0\0\0\xff\xff') + rec(0x04BC, b'\0' * 6)
    records += rec(0x0207, wide('结果'))
    records += formula(5, 2, b'\x01\0\x01\0\0\0\xff\xff') + formula(5, 3, b'\x02\0\x2a\0\0\0\xff\xff')
    records += bof(0x20) + rec(0x0203, cell(7, 0) + struct.pack('<d', 999)) + rec(0x000A)
    with open(os.path.join(CORPUS, 'every_record_kind.xls'), 'wb') as f:
        f.write(compound(workbook_stream([('数据', records), ('第二张', titles('商品编号'))], g)))

    # Numbers as column titles, as a seed of the fuzz target only: NaN, the infinities and
    # numbers beyond any integer name their columns too.
    nan = 0x7FF8000000000000
    number_titles = b''.join(number(0, c, value) for c, value in
                             enumerate([3, 2.5, 1e20, 2.0 ** 63, -2.0 ** 63, float('inf'), float('-inf')]))
    number_titles += number(0, 7, bits=nan) + b''.join(number(1, c, 1) for c in range(8))
    with open(os.path.join(CORPUS, 'number_titles.xls'), 'wb') as f:
        f.write(compound(workbook_stream([('数字', number_titles)])))

    # Damaged containers around a readable workbook: the header counts 1,000 allocation-table
    # sectors in a file of eleven, gives mini sectors of 128 bytes, or the stream runs past the
    # file's end.
    plain = compound(workbook_stream([('商品', titles('商品编号') + label(1, 0, 'P1'))]))
    directory = 512 + 8 * 512
    for name, at, fmt, value in [('damaged_allocation_count.xls', 44, '<I', 1000),
                                 ('damaged_mini_sector_size.xls', 32, '<H', 7),
                                 ('damaged_stream_size.xls', directory + 128 + 120, '<I', 1 << 30)]:
        damaged = bytearray(plain)
        struct.pack_into(fmt, damaged, at, value)
        write(name, bytes(damaged))


if __name__ == '__main__':
    main()
