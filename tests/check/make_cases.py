#!/usr/bin/env python3
"""Writes the input of the table check's end-to-end cases.

    python3 tests/check/make_cases.py [--expect PROGRAM [CASE...]]

Each case directory under tests/check/cases/ gets input/ (the tables, as
Shift_JIS bytes unless the case is about another encoding) and `args` (the
arguments, one a line). The expected output (expected/ja, expected/en and
expected/status; UTF-8 unless the case names another encoding, and for
--fix the files written, under expected/files/) is the checked program's
own, reviewed by hand when a case is added or changed: --expect runs
PROGRAM (a built tallyweave-check) on the named cases, all when none is
named, and writes what it printed for review with `git diff`.
tests/check/run_case.cmake compares it byte for byte.
"""
import os
import pathlib
import shutil
import subprocess
import sys
import tempfile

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
    # The lines a person reads as pupils that tallyweave passes over or
    # reads otherwise: an absent pupil without a usable exam number, a row
    # that lacks its last cells.
    'absent_pupils': ({
        'a.csv': sjis([HEADER, '2001,池田蓮,2008/05/26,72', '2002,藤田悠真,3A,65',
                       '2003,田中陽菜,3B,80']),
        'b.csv': sjis([HEADER, '２００３,池田蓮,2008/05/26,欠席', ',藤田悠真,,欠席',
                       '２１００２,田中陽菜,']),
    }, ['a.csv', 'b.csv']),
    # A name cell with a line break typed into it, with a full-width and an
    # ASCII exam number.
    'line_break': ({
        'a.csv': sjis([HEADER, '１２３,"高橋一郎\n（転入生）",3A,80', '124,"鈴木\n花子",3A,70']),
    }, ['a.csv']),
    # Blanks a spreadsheet does not show, which split one pupil into two rows.
    'blanks': ({
        'a.csv': sjis([HEADER, '10001,佐藤颯,鈴木,96', '10002,山田花,3A,80', '10003,高橋陸,3B,70',
                       '10004,伊藤蒼,3C,60']),
        'b.csv': sjis([HEADER, '31002, 佐藤颯,鈴木,-1', '31003,山田花　,3A,75',
                       '31004,高橋陸,3B　,65']),
        'c.csv': sjis([HEADER, '41001, 伊藤蒼, 3C, 55']),
    }, ['a.csv', 'b.csv', 'c.csv']),
    # A minus sign typed with the input method on.
    'typed_minus': ({
        'a.csv': sjis([HEADER, '1,佐藤,3A,ー1', '2,鈴木,3A,－1', '3,高橋,3A,−1', '4,田中,3A,-1']),
    }, ['a.csv']),
    # Columns in another order under a header that names them.
    'columns': ({
        'a.csv': sjis(['番号,組,氏名,得点', '1,3A,佐藤,80', '2,3B,鈴木,70']),
    }, ['a.csv']),
    # A table separated by tabs.
    'tabs': ({
        'a.csv': sjis(['受験番号\t氏名\t個別記号\t得点', '1\t佐藤\t3A\t80', '2\t鈴木\t3A\t70']),
    }, ['a.csv']),
    # Ordinary exports whose report shows what the tables say: nothing to
    # find.
    'ordinary_exports': ({
        'a.csv': sjis(['受験番号,氏名,個別記号,得点(100点満点)', '20119.0,山田太郎,3A,82.5',
                       '"20120",佐藤花子,3A,"64"', '20121,ﾔｽﾐｶ ﾊｼ,3B,０', '20122,鈴木一郎,3B,+5',
                       '20123,高橋,2008/05/26　,80点', ',,受験者数,5', ',平均,,58.0'])
                 + b'20124,\x93\x63\x92\x86,3C,72\x1a',
        'b.csv': utf8(['受験番号,氏名,個別記号,得点', '1,Yamada Taro,3A,80'], bom=True),
    }, ['a.csv', 'b.csv']),
    # Corrected copies: a UTF-8 table, quotes, full-width and typed
    # numbers, blanks, a short row, tabs; what needs a judgement stays.
    'fix': ({
        'kokugo.csv': sjis([HEADER, '10001,佐藤颯,鈴木,96', '10002,池田蓮,2008/05/26,72',
                            '10003,田中陽菜,3B,80', '10004,山田花,3A,欠席']),
        'sugaku.csv': utf8([HEADER, '２０００１,"佐藤颯",鈴木,1.00E+02', '20002, 池田蓮,2008/05/26,ー1',
                            '20003,田中陽菜,3B', '20004,山田花,3A,８０'], bom=True),
        'eigo.v2.csv': sjis([HEADER, '30001\t佐藤颯\t鈴木\t55']).replace(b',', b'\t'),
    }, ['--fix', 'kokugo.csv', 'sugaku.csv', 'eigo.v2.csv']),
    # A corrected copy is never written over an existing file, and a table
    # with characters that Shift_JIS lacks is not converted (what to write in
    # a row it cannot mend is still said).
    'fix_refused': ({
        'a.csv': sjis([HEADER, '1,"佐藤",3A,80']),
        'a.fixed.csv': b'keep\r\n',
    }, ['--fix', 'a.csv']),
    'fix_unencodable': ({
        'a.csv': utf8([HEADER, '1,佐藤ⓐ,3A,80', '2,鈴木,3A,70', '3,高橋ⓑ,3A,９０']),
    }, ['--fix', 'a.csv']),
    # Only the places, for scripts.
    'places': ({
        'a.csv': sjis([HEADER, '1,"山田",3A,80', '２,佐藤,3A,70', '3,鈴木,3A,欠席']),
        'b.csv': sjis([HEADER, '4, 鈴木,3A,60']),
    }, ['--places', '--fix', 'a.csv', 'b.csv']),
    # Shift_JIS output: the program's texts encoded, a table's bytes as
    # they are, a UTF-8 table's text converted, a broken character escaped.
    'cp932_output': ({
        'a.csv': sjis(['1,X山田太郎左衛門之助右衛門,3A,欠席']),
        'b.csv': utf8(['2,山田,3A,80点']),
    }, ['--encoding=cp932', 'a.csv', 'b.csv']),
    # Wrong arguments.
    'no_tables': ({}, ['--english']),
    'unknown_option': ({}, ['--colour', 'a.csv']),
    # Tables that teachers really have, as issue examples: columns named
    # by a header in another order, a roster without scores, name first,
    # a column per subject, three cells.
    'rosters': ({
        'kokugo.csv': sjis([HEADER, '1,山田太郎,3A,80', '2,佐藤花子,3B,70']),
        'meibo.csv': sjis(['番号,学籍番号,氏名,得点', '1,j14104,山田太郎,80', '2,j14105,佐藤花子,75']),
        'shusseki.csv': sjis(['出席番号,学籍番号,氏名,フリガナ,出席有無',
                              '1,j14104,木更津　太郎,キサラヅ　タロウ,有',
                              '2,j14105,君津　花子,キミツ　ハナコ,無']),
    }, ['--fix', 'kokugo.csv', 'meibo.csv', 'shusseki.csv']),
    'name_first': ({
        'a.csv': sjis(['氏名,学籍番号,性別,得点', '田中 陽介,5656692,男,80', '山田 花子,5656693,女,75']),
        'b.csv': sjis(['名前,国語,数学,英語', '山田太郎,80,75,90', '佐藤花子,70,65,88']),
        'c.csv': sjis(['name,student_id,gender', 'Taro Yamada,1001,M', 'Hanako Sato,1002,F']),
    }, ['--fix', 'a.csv', 'b.csv', 'c.csv']),
    'three_cells': ({
        'a.csv': sjis(['学生番号,科目番号,点数'] + ['%d,16,%d' % (n, 40 + n % 60) for n in range(1, 1014)]),
        'b.csv': sjis(['1,山田太郎,80', '2,佐藤花子,欠席', '3,鈴木一郎,65']),
    }, ['--fix', 'a.csv', 'b.csv']),
    # What a spreadsheet's "Unicode text" save writes, and UTF-16 without
    # a mark; workbooks given as tables.
    'utf16': ({
        'a.txt': b'\xff\xfe' + '受験番号\t氏名\t組\t得点\r\n1\t山田太郎\t3A\t80\r\n2\t佐藤花子\t3B\t70\r\n'
                 .encode('utf-16-le'),
        'b.csv': '3,鈴木一郎,3C,65\r\n4,高橋陸,3A,50\r\n'.encode('utf-16-be'),
    }, ['--fix', 'a.txt', 'b.csv']),
    'workbook': ({
        'a.csv': sjis([HEADER, '1,山田太郎,3A,80']),
        'kokugo.xlsx': b'PK\x03\x04\x14\x00\x06\x00' + b'\x00' * 22 + b'[Content_Types].xml' +
                       b'\x00' * 40 + b'xl/workbook.xml',
        'rika.xls': b'\xd0\xcf\x11\xe0\xa1\xb1\x1a\xe1' + b'\x00' * 504,
    }, ['a.csv', 'kokugo.xlsx', 'rika.xls']),
    # Two pupils of one name and code with their own exam numbers: perhaps
    # two pupils, never advice to delete one.
    'namesakes': ({
        'a.csv': sjis([HEADER, '101,高木,3A,80', '102,高木,3A,65', '103,佐藤,3A,70']),
    }, ['a.csv']),
    # Header words a short list would not know, and column titles with digits.
    'header_words': ({
        'a.csv': sjis(['番号,なまえ,くみ,1回目', '1,山田太郎,1,80', '2,佐藤花子,2,70']),
        'b.csv': sjis(['番号,"全国・都道府県","男女別","2019年"', '1,山田太郎,1,80']),
        'c.csv': sjis(['整理,受験者氏名,所属,素点', '1,山田太郎,1,90']),
    }, ['a.csv', 'b.csv', 'c.csv']),
    # A quoted name longer than the report keeps: shown as the report will
    # hold it, quotes and the cut character included; a copy drops the quotes.
    'quoted_long_name': ({
        'a.csv': sjis(['1,"大手町ＪＡビル（地階・階層不明）",3A,80', '2,佐藤,3A,70']),
    }, ['--fix', 'a.csv']),
    # A UTF-8 table is judged as the Shift_JIS copy will be: its line of
    # 82 bytes is 58 in Shift_JIS, and its long code is cut at 10 bytes.
    'utf8_as_saved': ({
        'a.csv': sjis([HEADER, '1,山田太郎左衛門之助,あいうえおかきくけこさしすせそ,80', '2,佐藤花子,3B,70']),
        'b.csv': utf8(['1,山田太郎左衛門之助,あいうえおかきくけこさしすせそ,80', '2,佐藤花子,3B,70']),
    }, ['a.csv', 'b.csv']),
    # How a UTF-8 table is saved matters where its encoding alone changes a
    # line: a name-first table with Japanese names needs both its columns
    # and its encoding mended; a table of ASCII only separated by tabs
    # needs only its commas.
    'utf8_causes': ({
        'a.csv': utf8(['氏名,学籍番号,性別,得点', 'Suzuki Aoi,1001,女,71', 'Tanaka Ren,1002,男,63'], bom=True),
        'b.csv': utf8(['No\tName\tClass\tScore', '1001\tSuzuki Aoi\t3A\t80', '1002\tTanaka Ren\t3A\t70'],
                      bom=True),
    }, ['a.csv', 'b.csv']),
    # A character Shift_JIS writes two ways (≒ as 87 90 in a table saved by
    # an older program), and the same pupil in a UTF-8 table: the copy writes
    # it as the Shift_JIS table does, so the pupil keeps one row.
    'two_codes': ({
        'a.csv': sjis([HEADER]) + b'1,\x8e\x52\x87\x90,3A,80\r\n',
        'b.csv': utf8(['2,山≒,3A,70']),
    }, ['--fix', 'a.csv', 'b.csv']),
    # Words in a score cell: an absence, and words that are no number.
    'score_words': ({
        'a.csv': sjis(['1,山田,3A,教員', '2,佐藤,3A,ヤマダ', '3,鈴木,3A,欠', '4,田中,3A,0.253', '5,高橋,3A,－']),
    }, ['a.csv']),
    # A large table of mixed faults: each cause once, with its count.
    'big_table': ({
        'a.csv': sjis([HEADER] + [
            ('%d,生徒%d,3A,８０' if n % 5 == 0 else
             '%d,"生徒%d",3A,70' if n % 5 == 1 else
             '%d,生徒%d,3A,欠席' if n % 5 == 2 else
             '%d,生徒%d,3A' if n % 5 == 3 else '%d,生徒%d,3A,60') % (n, n)
            for n in range(1, 4001)]),
    }, ['a.csv']),
    # The findings as data for a front end.
    'json': ({
        'a.csv': sjis([HEADER, '1,"山田",3A,８０', '2,佐藤,3A,欠席']),
        'b.csv': sjis(['番号,学籍番号,氏名,得点', '1,j14104,山田,80']),
    }, ['--json', 'a.csv', 'b.csv']),
    'five_tables': ({}, ['a.csv', 'b.csv', 'c.csv', 'd.csv', 'e.csv']),
    'help': ({}, ['--help']),
    'version': ({}, ['--version']),
}


def expect(program, names):
    """Runs `program` on each case and writes its output as expected."""
    for name in names or CASES:
        case = HERE / name
        args = (case / 'args').read_text().split('\n')[:-1]
        expected = case / 'expected'
        shutil.rmtree(expected, ignore_errors=True)
        expected.mkdir()
        for language, options in (('ja', []), ('en', ['--english'])):
            with tempfile.TemporaryDirectory() as work:
                shutil.copytree(case / 'input', work, dirs_exist_ok=True)
                before = {p for p in pathlib.Path(work).rglob('*')}
                done = subprocess.run([os.path.abspath(program), '--encoding=utf8'] + options + args, cwd=work,
                                      stdout=subprocess.PIPE, stdin=subprocess.DEVNULL)
                (expected / language).write_bytes(done.stdout)
                (expected / 'status').write_text('%d\n' % done.returncode)
                written = sorted(p for p in pathlib.Path(work).rglob('*')
                                 if p not in before and p.is_file())
                for path in written:
                    target = expected / 'files' / path.relative_to(work)
                    target.parent.mkdir(parents=True, exist_ok=True)
                    target.write_bytes(path.read_bytes())
    print('wrote the expected output of %d cases' % len(names or CASES))


def main():
    if len(sys.argv) > 2 and sys.argv[1] == '--expect':
        expect(sys.argv[2], sys.argv[3:])
        return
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
