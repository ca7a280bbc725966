#!/usr/bin/env python3
"""Writes the input of the table check's end-to-end cases.

    python3 tests/check/make_cases.py

Each case directory under tests/check/cases/ gets input/ (the tables, as
Shift_JIS bytes unless the case is about another encoding) and `args` (the
arguments, one a line). The expected output (expected/ja, expected/en and
expected/status; UTF-8 unless the case names another encoding) is the checked program's own, reviewed by hand when a case
is added or changed; tests/check/run_case.cmake compares it byte for byte.
"""
import os
import pathlib
import shutil

HERE = pathlib.Path(__file__).resolve().parent / 'cases'
HEADER = '受験番号,氏名,生年月日,得点'


def sjis(lines, end='\r\n'):
    return ''.join(line + end for line in lines).encode('cp932')


def utf8(lines, end='\n', bom=False):
    return (b'\xef\xbb\xbf' if bom else b'') + ''.join(line + end for line in lines).encode()


CASES = {
    # Tables that read as they look.
    'clean': ({
        'kokugo.csv': sjis([HEADER, '20119,山田太郎,1986.12.2, 82.5', '20120,佐藤はなこ,1986.8.2,-1']),
        'sugaku.csv': sjis([HEADER, '30001,山田太郎,1986.12.2,90', '30002,鈴木一郎,3A,75点']),
    }, ['kokugo.csv', 'sugaku.csv']),
    # One table saved as UTF-8 with a byte order mark, one without.
    'encoding': ({
        'a.csv': sjis([HEADER, '1,山田太郎,3A,80']),
        'b.csv': utf8([HEADER, '2,山田太郎,3A,70'], bom=True),
        'c.csv': utf8(['3,山田太郎,3A,60']),
    }, ['a.csv', 'b.csv', 'c.csv']),
    # A spreadsheet export with quoted fields, one holding a comma.
    'quotes': ({
        'a.csv': sjis([HEADER, '1,"山田太郎","3A",80', '2,"佐藤,はなこ",3B,70,5']),
    }, ['a.csv']),
    # Names over 24 bytes and codes over 10, cut inside a character, and two
    # pupils who become one after the cut.
    'long_fields': ({
        'a.csv': sjis([
            '1,山田太郎左衛門之助右衛門一,3A,80',
            '2,X山田太郎左衛門之助右衛門,3A,70',
            '3,佐藤,2015.04.01-1,60',
            '4,佐藤,2015.04.01-2,65',
            '5,鈴木,一組の鈴木さん,50',
        ]),
    }, ['a.csv']),
    # Scores as people write them and as the program reads them.
    'scores': ({
        'a.csv': sjis([
            '1,空欄,3A,', '2,欠席,3A,欠席', '3,全角,3A,８０', '4,指数,3A,1e2',
            '5,大きい,3A,100000', '6,負,3A,-100', '7,欠席者,3A,-1', '8,単位,3A,75点',
        ]),
    }, ['a.csv']),
    # Exam numbers with decimals, too wide for the report, or with letters.
    'exam_numbers': ({
        'a.csv': sjis(['20119.5,山田,3A,80', '12345678,佐藤,3A,70', 'A123,鈴木,3A,60',
                       '-1234567,高橋,3A,50']),
    }, ['a.csv']),
    # Lines that hold a score but are passed over.
    'passed_over': ({
        'a.csv': sjis([HEADER, ',山田,3A,80', '0,佐藤,3A,70', '２０１１９,鈴木,3A,60',
                       '番号なし,高橋,3A,50', '', '1,田中,3A,40']),
    }, ['a.csv']),
    # A line with too few commas stops the run.
    'malformed': ({
        'a.csv': sjis(['1,山田,3A,80', '2,佐藤 70', '3,鈴木,3A,60']),
    }, ['a.csv']),
    # The 5001st record stops the run.
    'overflow': ({
        'a.csv': ''.join('%d,N%d,C,1\n' % (n, n) for n in range(1, 2501)).encode(),
        'b.csv': ''.join('%d,M%d,C,1\n' % (n, n) for n in range(1, 2502)).encode(),
    }, ['a.csv', 'b.csv']),
    # A line longer than 80 bytes whose score is cut.
    'long_line': ({
        'a.csv': sjis(['1,山田,3A,' + ' ' * 66 + '82.5', '2,佐藤,3A,70,' + 'y' * 80,
                       '3,鈴木,' + 'z' * 71 + ',80']),
    }, ['a.csv']),
    # One examinee twice in one table, and five times over the tables.
    'duplicates': ({
        'a.csv': sjis(['1,山田,3A,80', '2,佐藤,3A,70', '3,山田,3A,85']),
        'b.csv': sjis(['4,佐藤,3A,60', '5,佐藤,3A,65']),
        'c.csv': sjis(['6,佐藤,3A,50']),
        'd.csv': sjis(['7,佐藤,3A,55']),
    }, ['a.csv', 'b.csv', 'c.csv', 'd.csv']),
    # The same file twice, and B being the report itself.
    'same_file': ({
        'a.csv': sjis(['1,山田,3A,80']),
        'a.TBL.csv': sjis(['2,佐藤,3A,70']),
    }, ['a.csv', './a.csv', 'a.TBL.csv']),
    # Table A in a folder whose name holds a dot, and as ./name.
    'report_name': ({
        'kokugo.csv': sjis(['1,山田,3A,80']),
        'v1.2/kokugo.csv': sjis(['2,佐藤,3A,70']),
    }, ['v1.2/kokugo.csv', './kokugo.csv']),
    'report_in_folder': ({
        'data/kokugo.csv': sjis(['1,山田,3A,80']),
    }, ['data/kokugo.csv']),
    'hidden_report': ({
        'kokugo.csv': sjis(['1,山田,3A,80']),
    }, ['./kokugo.csv', 'kokugo.csv']),
    # No dot in table A's name.
    'no_dot': ({
        'kokugo': sjis(['1,山田,3A,80']),
    }, ['kokugo']),
    # A table that cannot be read.
    'missing_table': ({
        'a.csv': sjis(['1,山田,3A,80']),
    }, ['a.csv', 'missing.csv']),
    # Shift_JIS output: the program's texts encoded, a table's bytes as
    # they are, a UTF-8 table's text converted, a broken character escaped.
    'cp932_output': ({
        'a.csv': sjis(['1,X山田太郎左衛門之助右衛門,3A,欠席']),
        'b.csv': utf8(['2,山田,3A,80点']),
    }, ['--encoding=cp932', 'a.csv', 'b.csv']),
    # Wrong arguments.
    'no_tables': ({}, ['--english']),
    'unknown_option': ({}, ['--colour', 'a.csv']),
    'five_tables': ({}, ['a.csv', 'b.csv', 'c.csv', 'd.csv', 'e.csv']),
    'help': ({}, ['--help']),
    'version': ({}, ['--version']),
}


def main():
    for name, (files, args) in CASES.items():
        case = HERE / name
        shutil.rmtree(case / 'input', ignore_errors=True)
        (case / 'input').mkdir(parents=True, exist_ok=True)
        for path, data in files.items():
            target = case / 'input' / path
            target.parent.mkdir(parents=True, exist_ok=True)
            target.write_bytes(data)
        # An empty input/ has no file of its own to keep it in the repository.
        if not files:
            (case / 'input' / '.keep').write_bytes(b'')
        (case / 'args').write_text(''.join(arg + '\n' for arg in args))
    print('wrote %d cases to %s' % (len(CASES), HERE))


if __name__ == '__main__':
    main()
