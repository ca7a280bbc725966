// The page (tallyweave.html) in headless Chromium: every run is checked
// against the native console program given the same tables and answers, so
// the page must show the same console texts, end with the same status and
// offer the same report bytes (only the report's date may differ).
//
// The page's check panel is held against the native tallyweave-check in the
// same way: the same findings (its --json document), in both languages, and
// drawn from those data alone (it keeps working when they are reworded).
//
// The page is also held to what a phone, a keyboard and a screen reader
// need (axe-core finds no violation; no sideways scroll at 390 px), and to
// staying responsive while a 200 MB table is read and checked.
//
//   TW_PAGE=.../tallyweave.html TW_NATIVE=.../tallyweave
//   [TW_NATIVE_CHECK=.../tallyweave-check] [TW_SCREENSHOTS=folder]
//   node --test page_test.mjs
import assert from 'node:assert/strict';
import {spawnSync} from 'node:child_process';
import {createRequire} from 'node:module';
import {existsSync, mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync, truncateSync,
  writeFileSync}
  from 'node:fs';
import {createServer} from 'node:http';
import {tmpdir} from 'node:os';
import {basename, dirname, join, resolve} from 'node:path';
import {after, before, describe, test} from 'node:test';
import {fileURLToPath, pathToFileURL} from 'node:url';

import puppeteer from 'puppeteer-core';

const HERE = dirname(fileURLToPath(import.meta.url));
const PAGE = resolve(process.env.TW_PAGE ?? join(HERE, '../../build/wasm/tallyweave.html'));
const NATIVE = resolve(process.env.TW_NATIVE ?? join(HERE, '../../build/release/tallyweave'));
const NATIVE_CHECK = resolve(process.env.TW_NATIVE_CHECK ?? join(dirname(NATIVE), 'tallyweave-check'));
const SCREENSHOTS = process.env.TW_SCREENSHOTS;
const EXAMPLES = join(HERE, '../../examples');
const PAGE_URL = pathToFileURL(PAGE).href;

const sjis = new TextDecoder('shift_jis');
const asText = (bytes) => sjis.decode(bytes).replace(/\r\n?/g, '\n');
const sample = (name) => ({name, bytes: readFileSync(join(EXAMPLES, name))});
const table = (name, ...lines) => ({name, bytes: Buffer.from(lines.map((l) => l + '\r\n').join(''))});

// " DATE : " and the 30 bytes of the date behind it.
function maskDate(bytes) {
  const at = Buffer.from(bytes).indexOf(' DATE : ');
  if (at < 0) return Buffer.from(bytes);
  const masked = Buffer.from(bytes);
  masked.fill('#', at + 8, Math.min(at + 38, masked.length));
  return masked;
}
// Which statement reports a failure, by source file and line, is the program's choice.
const maskSourcePosition = (text) =>
  text.replace(/At line \d+ of file \S+ \(/g, 'At line <n> of file <source> (');

let browser;
let scratch;
let downloads = 0;

before(async () => {
  assert.ok(existsSync(PAGE), `no page at ${PAGE}`);
  assert.ok(existsSync(NATIVE), `no native program at ${NATIVE}`);
  assert.ok(existsSync(NATIVE_CHECK), `no native check at ${NATIVE_CHECK}`);
  scratch = mkdtempSync(join(tmpdir(), 'tallyweave-page-'));
  browser = await puppeteer.launch({
    executablePath: process.env.CHROMIUM ?? '/usr/bin/chromium',
    headless: true,
    userDataDir: join(scratch, 'profile'),
    args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
      '--disable-background-networking', '--disable-component-update', '--disable-sync',
      '--allow-file-access-from-files', '--lang=ja-JP'],
  });
});

after(async () => {
  await browser?.close();
  if (scratch) rmSync(scratch, {recursive: true, force: true});
});

// A fresh tab on the page. Every request it makes is recorded and anything
// but the page itself (and the page's own blob: downloads) is refused.
const DESKTOP = {width: 1280, height: 960};
const PHONE = {width: 390, height: 844};

async function openPage(url = PAGE_URL, viewport = DESKTOP, beforeLoad = async () => {}) {
  const page = await browser.newPage();
  await beforeLoad(page);
  await page.setViewport(viewport);
  const requests = [];
  const strays = [];
  // Script errors and refusals of the page's own policy show here.
  const problems = [];
  page.on('pageerror', (error) => problems.push(String(error)));
  page.on('console', (message) => {
    if (message.type() === 'error') problems.push(message.text());
  });
  await page.setRequestInterception(true);
  page.on('request', (request) => {
    requests.push(request.url());
    const own = request.url() === url || request.url().startsWith('blob:');
    if (own) {
      request.continue();
    } else {
      strays.push(request.url());
      request.abort();
    }
  });
  const downloadDir = join(scratch, `downloads-${++downloads}`);
  const session = await page.createCDPSession();
  await session.send('Browser.setDownloadBehavior', {behavior: 'allow', downloadPath: downloadDir});
  await page.goto(url);
  await page.waitForSelector('body[data-state="awaiting"]');
  return {page, requests, strays, problems, downloadDir};
}

async function closePage({page, strays, problems}, expectedProblems = 0) {
  await page.close();
  assert.deepEqual(strays, [], 'the page asked for something beyond itself');
  assert.equal(problems.length, expectedProblems, problems.join('\n'));
}

async function addByPicker(page, files) {
  const dir = mkdtempSync(join(scratch, 'tables-'));
  const paths = files.map(({name, bytes}) => {
    writeFileSync(join(dir, name), bytes);
    return join(dir, name);
  });
  const picker = await page.$('#file-picker');
  await picker.uploadFile(...paths);
  await waitForListed(page, files.map((file) => file.name));
}

// The browser's own drop event, with the files in its DataTransfer.
async function addByDrop(page, files) {
  const encoded = files.map(({name, bytes}) => ({name, base64: Buffer.from(bytes).toString('base64')}));
  await page.evaluate((dropped) => {
    const transfer = new DataTransfer();
    for (const {name, base64} of dropped) {
      const bytes = Uint8Array.from(atob(base64), (character) => character.charCodeAt(0));
      transfer.items.add(new File([bytes], name));
    }
    const zone = document.querySelector('#drop-zone');
    zone.dispatchEvent(new DragEvent('dragover', {dataTransfer: transfer, bubbles: true}));
    zone.dispatchEvent(new DragEvent('drop', {dataTransfer: transfer, bubbles: true}));
  }, encoded);
  await waitForListed(page, files.map((file) => file.name));
}

async function waitForListed(page, names) {
  await page.waitForFunction((wanted) => {
    const listed = [...document.querySelectorAll('#file-list li')].map((item) => item.dataset.name);
    return wanted.every((name) => listed.includes(name));
  }, {}, names);
}

// Answers the prompt the page shows: typed, or by clicking a listed file
// ({click: name}), or the end of the console input ({end: true}).
async function answer(page, reply) {
  await page.waitForSelector('body[data-state="awaiting"] #answer, body[data-state="ended"]');
  assert.equal(await page.evaluate(() => document.body.dataset.state), 'awaiting',
      `the run ended before the answer ${JSON.stringify(reply)}`);
  if (reply.click) {
    const items = await page.$$('#file-list li');
    for (const item of items) {
      if (await item.evaluate((element) => element.dataset.name) === reply.click) {
        await (await item.$('.file-name')).click();
        break;
      }
    }
  } else if (reply.end) {
    await page.focus('#answer');
    await page.keyboard.down('Control');
    await page.keyboard.press('d');
    await page.keyboard.up('Control');
  } else {
    await page.type('#answer', reply);
    await page.keyboard.press('Enter');
  }
  await page.waitForFunction(() => document.body.dataset.state !== 'awaiting' ||
      !document.querySelector('#answer')?.value);
}

async function waitForEnd(page) {
  await page.waitForSelector('body[data-state="ended"]');
  return page.evaluate(() => ({
    status: Number(document.body.dataset.exitStatus),
    stdout: [...document.querySelectorAll('#console span:not(.answer):not(.error)')]
        .map((span) => span.textContent).join(''),
    stderr: [...document.querySelectorAll('#console span.error')].map((span) => span.textContent)
        .join(''),
    report: document.querySelector('#report').hidden ? null :
        document.querySelector('#download').getAttribute('download'),
  }));
}

async function download(page, downloadDir, selector, name) {
  await page.click(selector);
  const path = join(downloadDir, name);
  const deadline = Date.now() + 10000;
  while (!existsSync(path) || readdirSync(downloadDir).some((file) => file.endsWith('.crdownload'))) {
    assert.ok(Date.now() < deadline, `${name} was not downloaded`);
    await new Promise((done) => setTimeout(done, 50));
  }
  return readFileSync(path);
}

// Text as CP932 bytes, for the console program's file names and answers:
// the Shift_JIS decoder run backwards, enough for texts whose characters
// have one code each.
const cp932 = (() => {
  const codes = new Map();
  for (let byte = 0xa1; byte <= 0xdf; ++byte) codes.set(sjis.decode(Uint8Array.of(byte)), [byte]);
  for (let lead = 0x81; lead <= 0xfc; ++lead) {
    for (let trail = 0x40; trail <= 0xfc; ++trail) {
      const text = sjis.decode(Uint8Array.of(lead, trail));
      if (text.length === 1 && !codes.has(text)) codes.set(text, [lead, trail]);
    }
  }
  const code = (c) => {
    if (c < '\x80') return [c.charCodeAt(0)];
    assert.ok(codes.has(c), `no CP932 code for ${c}`);
    return codes.get(c);
  };
  return (text) => Buffer.from([...text].flatMap(code));
})();

// The console program in a fresh directory with the same tables and answers.
function runNative(files, replies) {
  const dir = mkdtempSync(join(scratch, 'native-'));
  const path = (name) => Buffer.concat([Buffer.from(dir + '/'), cp932(name)]);
  for (const {name, bytes} of files) writeFileSync(path(name), bytes);
  let input = '';
  for (const reply of replies) {
    if (reply.end) break;
    input += (reply.click ?? reply) + '\n';
  }
  const run = spawnSync(NATIVE, [], {cwd: dir, input: cp932(input)});
  const reports = readdirSync(dir, {encoding: 'buffer'}).map((name) => sjis.decode(name))
      .filter((name) => !files.some((file) => file.name === name));
  return {
    status: run.status,
    stdout: asText(run.stdout),
    stderr: asText(run.stderr),
    report: reports.length ? {name: reports[0], bytes: readFileSync(path(reports[0]))} : null,
  };
}

// The native check in a fresh directory holding `files` (or in `dir`), on
// the tables `names` in this order: its status and its findings as data
// (--json), as the page reads them.
function checkNative(files, names, {english = false, fix = false, dir} = {}) {
  dir ??= mkdtempSync(join(scratch, 'check-'));
  for (const {name, bytes} of files) writeFileSync(Buffer.concat([Buffer.from(dir + '/'), cp932(name)]), bytes);
  const options = ['--json', ...(english ? ['--english'] : []), ...(fix ? ['--fix'] : []), '--'];
  const run = spawnSync(NATIVE_CHECK, [...options, ...names], {cwd: dir});
  return {status: run.status, findings: JSON.parse(run.stdout.toString('utf8')), dir};
}

// What the page's check panel must show of the check's findings: each
// table with its causes (kind, the kind's name as the heading, the findings
// shown with their lines, texts and details, the places of the others) and
// its counts; the causes over all tables and of the run; the verdict's
// figures (or the check's sentence on why it could not check), and the fix
// button when copies would mend something.
const WORKBOOKS = ['xlsx', 'ods', 'zip', 'xls'];
function asPanel({status, findings}) {
  const causeOf = (cause) => ({
    kind: cause.kind,
    heading: cause.kindName,
    findings: cause.shown.map((shown) => ({line: cause.scope === 'line' ? shown.line : null,
      text: shown.text, detail: shown.detail.trimEnd()})),
    more: cause.moreText.trim(),
  });
  const causes = (scope, letter = null) => findings.findings
      .filter((cause) => scope.includes(cause.scope) && (letter === null || cause.table === letter))
      .map(causeOf);
  const {summary, problem} = findings;
  return {
    status,
    verdict: problem ?? (summary.causes === 0 ? [] : [summary.causes, summary.places]),
    tables: findings.tables.map((table) => ({
      heading: [table.letter, table.name],
      causes: causes(['table', 'line'], table.letter),
      counts: table.read && !WORKBOOKS.includes(table.format) ?
        [table.lines, table.records, table.passedOver] : null,
    })),
    overAll: causes(['over-all']),
    run: summary.complete ? causes(['run']) : null,
    fix: summary.complete && summary.mendable > 0,
  };
}

// The panel as shown, in the same terms. The page's own sentences are read
// for their figures alone.
const shownCheck = (page) => page.$eval('#check', (panel) => {
  const numbers = (text) => (text.match(/\d+/g) ?? []).map(Number);
  const causeOf = (view) => ({
    kind: view.dataset.kind,
    heading: view.querySelector('h4').textContent,
    findings: [...view.querySelectorAll('li.finding')].map((item) => ({
      line: item.querySelector('.place') ? numbers(item.querySelector('.place').textContent)[0] : null,
      text: item.querySelector('.text').textContent,
      detail: item.querySelector('.detail')?.textContent ?? '',
    })),
    more: view.querySelector('.more')?.textContent ?? '',
  });
  const summary = panel.querySelector('#check-summary').textContent;
  const status = Number(panel.dataset.status);
  const parts = [...panel.querySelectorAll('#check-output .check-part')];
  const table = parts.filter((part) => part.dataset.letter);
  const run = parts.find((part) => part.classList.contains('run'));
  return {
    status,
    verdict: status === 2 ? summary : numbers(summary).slice(0, 2),
    tables: table.map((part) => ({
      heading: [part.dataset.letter, part.querySelector('h3').textContent],
      causes: [...part.querySelectorAll('.cause')].map(causeOf),
      counts: part.querySelector('.counts') ? numbers(part.querySelector('.counts').textContent) : null,
    })),
    overAll: [...panel.querySelectorAll('.over-all .cause')].map(causeOf),
    run: run ? [...run.querySelectorAll('.cause')].map(causeOf) : null,
    fix: panel.querySelector('#write-copies') !== null,
  };
});

// Waits for the check panel to show what the native check found, then
// compares, so that a difference is shown in full. The table's heading
// holds its name.
async function expectCheck(page, native) {
  const expected = asPanel(native);
  const matches = (shown) => JSON.stringify(normalized(shown, expected)) === JSON.stringify(expected);
  const deadline = Date.now() + 5000;
  let shown;
  do {
    if (!await page.$eval('#check', (panel) => panel.hasAttribute('aria-busy'))) {
      shown = await shownCheck(page);
      if (matches(shown)) return;
    }
    await new Promise((done) => setTimeout(done, 50));
  } while (Date.now() < deadline);
  assert.deepEqual(normalized(shown ?? await shownCheck(page), expected), expected);
}

// A table's heading, [letter, text], as [letter, name] when the text names it.
function normalized(shown, expected) {
  const tables = shown.tables.map((table, at) => {
    const name = expected.tables[at]?.heading[1];
    const heading = name !== undefined && table.heading[1].endsWith(name) ?
      [table.heading[0], name] : table.heading;
    return {...table, heading};
  });
  return {...shown, tables};
}

// Every sentence of the check's findings reworded, as a later check may
// word them (reversed, in brackets); ids, figures and names stay.
function reword(findings) {
  const sentences = new Set(['text', 'detail', 'kindName', 'moreText', 'problem', 'notes']);
  const walk = (value, key) => {
    if (typeof value === 'string') {
      return sentences.has(key) && value !== '' ? `[${[...value].reverse().join('')}]` : value;
    }
    if (Array.isArray(value)) return value.map((item) => walk(item, key));
    if (value === null || typeof value !== 'object') return value;
    return Object.fromEntries(Object.entries(value).map(([name, item]) => [name, walk(item, name)]));
  };
  return walk(findings, null);
}

// Put before the page's script: the findings the check's worker sends are
// reworded before the page sees them.
function rewordingWorkers(rewording) {
  const Original = window.Worker;
  window.Worker = function (url, options) {
    const worker = new Original(url, options);
    Object.defineProperty(worker, 'onmessage', {
      set(handler) {
        worker.addEventListener('message', ({data}) => handler({data: data?.type === 'checked' &&
          data.findings ? {...data, findings: rewording(data.findings)} : data}));
      },
    });
    return worker;
  };
}

// One run in the page and the same run on the console, compared. `kept`
// are tables the page holds from earlier runs.
async function runBoth(opened, {files, replies, dropped = [], kept = []}) {
  const {page, downloadDir} = opened;
  if (files.length) await addByPicker(page, files);
  if (dropped.length) await addByDrop(page, dropped);
  for (const reply of replies) await answer(page, reply);
  const shown = await waitForEnd(page);
  const expected = runNative([...kept, ...files, ...dropped], replies);
  assert.equal(shown.status, expected.status, 'exit status');
  assert.equal(shown.stdout, expected.stdout, 'console output');
  assert.equal(maskSourcePosition(shown.stderr), maskSourcePosition(expected.stderr), 'standard error');
  // Only a report written whole is offered: one cut short is not.
  const whole = expected.status === 0 ? expected.report : null;
  assert.equal(shown.report, whole?.name ?? null, 'report offered');
  let reportBytes = null;
  if (whole) {
    reportBytes = await download(page, downloadDir, '#download', expected.report.name);
    assert.ok(maskDate(reportBytes).equals(maskDate(expected.report.bytes)), 'report bytes');
  }
  return {shown, reportBytes};
}

const SAMPLES = ['kokugo.csv', 'sugaku.csv', 'eigo.csv'].map(sample);

// Tables as spreadsheets save them. A roster whose columns are in another
// order (a copy puts them in tallyweave's).
const ROSTER = {name: 'roster.csv', bytes: Buffer.concat([cp932('番号,学籍番号,氏名,得点\r\n'),
  cp932('1,j14104,山田太郎,80\r\n'), cp932('2,j14105,田中花子,70\r\n')])};
// A "Unicode text" save: UTF-16 (little-endian, with its byte order mark), tabs.
const UTF16 = {name: 'unicode.txt', bytes: Buffer.concat([Buffer.from([0xff, 0xfe]),
  Buffer.from('受験番号\t氏名\t個別記号\t得点\r\n1\t青木\t1A\t50\r\n2\t馬場\t2B\t70\r\n', 'utf16le')])};
// 3,000 pupils, hundreds of them with full-width scores, quotation marks
// or an absence word for a score: a few causes over many lines.
const MANY_CAUSES = {name: 'large.csv', bytes: Buffer.concat([cp932('受験番号,氏名,個別記号,得点\r\n'),
  ...Array.from({length: 3000}, (_, at) => {
    const number = at + 1;
    const wide = (text) => [...text].map((c) => String.fromCharCode(c.charCodeAt(0) + 0xfee0)).join('');
    const name = number % 11 === 0 ? `"生徒${number}"` : `生徒${number}`;
    const score = number % 13 === 0 ? '欠席' : number % 7 === 0 ? wide(String(40 + number % 60)) :
      String(40 + number % 60);
    return cp932(`${number},${name},${1 + number % 3}A,${score}\r\n`);
  })])};

describe('the page opened from disk', () => {
  test('merges the sample tables into the console program\'s report', async () => {
    const opened = await openPage();
    const {page} = opened;
    const {reportBytes} = await runBoth(opened, {
      files: SAMPLES,
      replies: [{click: 'kokugo.csv'}, 'sugaku.csv', 'eigo.csv', '', ''],
    });
    // The date is the browser's clock in the form the POSIX program writes.
    const date = reportBytes.toString('latin1').match(/ DATE : (.{30})/)[1];
    assert.match(date, /^[A-Z][a-z]{2} [A-Z][a-z]{2} [ 1-3]\d \d\d:\d\d:\d\d \d{4} {6}$/);
    // The report is shown as a table too, one row per line.
    const rows = await page.$$eval('#report-table tr', (trs) => trs.map((tr) => tr.textContent));
    assert.equal(rows.length, asText(reportBytes).trimEnd().split('\n').length);
    assert.ok(rows.some((row) => row.includes('山田太郎')));
    // A column of codes (1986.12.2 beside 3A) is aligned as text, a column
    // of scores as numbers.
    const aligned = await page.$$eval('#report-table td[data-column]', (cells) =>
      cells.map((cell) => `${cell.dataset.column}:${cell.textContent}:${cell.className}`));
    for (const code of ['1986.12.2', '3A']) assert.ok(aligned.includes(`個別記号:${code}:`), code);
    assert.ok(aligned.includes('A点:82.50:number'));
    await closePage(opened);
  });

  test('takes Japanese file names, typed or clicked, as CP932 like the console', async () => {
    // 表 is 95 5C: its second byte is the backslash of ASCII.
    const opened = await openPage();
    await runBoth(opened, {
      files: [{name: '国語表.csv', bytes: sample('kokugo.csv').bytes}],
      dropped: [{name: 'ｽｳｶﾞｸ.csv', bytes: sample('sugaku.csv').bytes}],
      replies: ['国語表.csv', {click: 'ｽｳｶﾞｸ.csv'}, '', ''],
    });
    // The check panel names them as a person reads them.
    await opened.page.waitForFunction(() => {
      const headings = [...document.querySelectorAll('#check-output .check-part[data-letter]')]
          .map((part) => `${part.dataset.letter} ${part.querySelector('h3').textContent}`);
      return headings.length === 2 && headings[0].startsWith('A ') && headings[0].endsWith(' 国語表.csv') &&
        headings[1].startsWith('B ') && headings[1].endsWith(' ｽｳｶﾞｸ.csv');
    }, {timeout: 5000});
    await closePage(opened);
  });

  // Each way a run can end, as the console program ends it, and the
  // closing words the page adds below the console's own (the report cut
  // short named when the run had made one).
  const ENDINGS = [
    {name: 'no dot in table A\'s name', files: [table('scores', '1,Aoki,1A,50')],
      replies: ['scores', ''], closing: /^成績ファイルか答えに問題があって実行が止まり/},
    {name: 'a missing table', files: [], replies: ['missing.csv'],
      closing: /^「missing\.csv」という成績ファイルがないので実行が止まり、統合表はできていません。/},
    {name: 'a missing table B', files: [sample('kokugo.csv')], replies: ['kokugo.csv', 'nothing.csv'],
      closing: /^「nothing\.csv」という.*書きかけの kokugo\.TBL\.csv は残していません。$/},
    {name: 'a line without three commas', files: [sample('kokugo.csv')],
      dropped: [table('bad.csv', '20001,Aoki,1A,50', '20002,Baba')],
      replies: ['kokugo.csv', 'bad.csv', ''], closing: /^成績ファイルか答えに問題があって.*kokugo\.TBL/},
    {name: 'five records for one examinee',
      files: [table('a.csv', '1,Aoki,1A,50', '2,Aoki,1A,51', '3,Aoki,1A,52'),
        table('b.csv', '4,Aoki,1A,53', '5,Aoki,1A,54')],
      replies: ['a.csv', 'b.csv', ''], closing: /^成績ファイルか答えに問題があって/},
    {name: 'the end of the console input', files: SAMPLES,
      replies: ['kokugo.csv', 'sugaku.csv', {end: true}], closing: /^実行の途中で入力を終えた（Ctrl\+D）/},
    {name: 'the report given as table B', files: [sample('kokugo.csv')],
      replies: ['kokugo.csv', 'kokugo.TBL.csv'], closing: /書きかけの kokugo\.TBL\.csv は残していません。$/},
    {name: 'the closing Return', files: SAMPLES, replies: ['kokugo.csv', 'sugaku.csv', '', ''],
      closing: /^統合表 kokugo\.TBL\.csv ができました。/},
  ];
  for (const ending of ENDINGS) {
    test(`ends on ${ending.name} as the console does, and says what to do`, async () => {
      const opened = await openPage();
      const {page} = opened;
      await page.click('[data-language="ja"]');
      const {shown} = await runBoth(opened, ending);
      assert.match(await page.$eval('#closing', (closing) => closing.textContent), ending.closing);
      // Only a whole report is listed and offered, and the focus goes to it;
      // otherwise to a new run.
      const listed = await page.$$eval('#file-list li.written', (items) =>
        items.map((item) => item.dataset.name));
      assert.deepEqual(listed, shown.report ? [shown.report] : []);
      assert.equal(await page.evaluate(() => document.activeElement.id),
          shown.report ? 'download' : 'new-run');
      assert.deepEqual(await accessibilityViolations(page), []);
      await closePage(opened);
    });
  }

  test('starts new runs without reloading, also in the middle of one', async () => {
    const opened = await openPage();
    const {page, requests} = opened;
    await runBoth(opened, {files: SAMPLES, replies: ['kokugo.csv', 'sugaku.csv', '', '']});
    await page.click('#new-run');
    // Abandoned at the prompt for table B: the next run starts clean.
    await answer(page, 'sugaku.csv');
    await page.click('#new-run');
    await page.waitForSelector('body[data-state="awaiting"] #answer');
    const rules = await page.$eval('#console', (view) => view.textContent.split('='.repeat(50)));
    assert.equal(rules.length, 3, 'one banner (two rules of equals signs) on the console');
    // The tables added earlier and the report written are still there.
    const {shown} = await runBoth(opened,
        {files: [], kept: SAMPLES, replies: ['eigo.csv', 'kokugo.csv', '', '']});
    assert.equal(shown.status, 0);
    assert.deepEqual(requests, [PAGE_URL, ...requests.slice(1).filter((u) => u.startsWith('blob:'))]);
    await closePage(opened);
  });

  test('saves the transcript and switches its own labels between languages', async () => {
    const opened = await openPage();
    const {page, downloadDir} = opened;
    await answer(page, 'missing.csv');
    await waitForEnd(page);
    const transcript = (await download(page, downloadDir, '#save-transcript',
        'tallyweave-transcript.txt')).toString('utf8');
    assert.ok(transcript.includes('試験 A の成績: missing.csv\r\n'));
    assert.ok(transcript.includes("Runtime error: File 'missing.csv' does not exist"));
    // The labels that speak of the tables count and name them as the
    // program takes them.
    const tableLabels = () => page.$$eval('.lead, #check > .hint', (labels) =>
      labels.map((label) => label.textContent));
    await page.click('[data-language="en"]');
    assert.equal(await page.$eval('#new-run', (button) => button.textContent), 'New run');
    const [lead, hint] = await tableLabels();
    assert.match(lead, /^Merges the score tables of up to four examinations into one report\./);
    assert.match(hint, / taken as A, B, C and D in the order you answer /);
    await page.click('[data-language="ja"]');
    assert.equal(await page.$eval('#new-run', (button) => button.textContent), '新しく実行');
    const [leadJa, hintJa] = await tableLabels();
    assert.match(leadJa, /^最大 4 つの試験の成績表を/);
    assert.match(hintJa, /一覧の順に A、B、C、D として点検します/);
    await closePage(opened);
  });

  test('says so when the browser cannot run the program', async () => {
    const page = await browser.newPage();
    await page.evaluateOnNewDocument(() => {
      delete window.WebAssembly;
    });
    await page.goto(PAGE_URL);
    await page.waitForSelector('body[data-state="stopped"]');
    assert.match(await page.$eval('#console .error', (line) => line.textContent),
        /The program stopped unexpectedly|プログラムが異常終了しました/);
    await page.close();
  });

  test('can fetch nothing, by its own policy', async () => {
    const opened = await openPage();
    const refused = await opened.page.evaluate(() =>
      fetch('http://127.0.0.1:9/').then(() => false, () => true));
    assert.ok(refused);
    assert.deepEqual(opened.requests, [PAGE_URL]);
    assert.match(opened.problems.join('\n'), /Content Security Policy/);
    await closePage(opened, opened.problems.length);
  });
});

describe('the table check beside the dialogue', () => {
  // A quoted comma on line 2, a full-width score on line 3 (CP932, as a
  // spreadsheet on Windows saves it).
  const PROBLEMS = {name: 'problems.csv', bytes: Buffer.concat([
    cp932('受験番号,氏名,個別記号,得点\r\n'),
    cp932('1,"青木,健",1A,50\r\n'),
    cp932('2,馬場,2B,７０\r\n'),
  ])};

  test('finds nothing in the sample tables, in the order they are answered', async () => {
    const opened = await openPage();
    const {page, requests} = opened;
    await page.click('[data-language="ja"]');
    await page.waitForFunction(() => document.querySelector('#check-summary').textContent ===
        '成績ファイルを加えると、統合の前に点検します。');
    await addByPicker(page, SAMPLES);
    // Before any answer: the added tables in list order.
    const listed = checkNative(SAMPLES, ['kokugo.csv', 'sugaku.csv', 'eigo.csv']);
    assert.equal(listed.status, 0);
    assert.equal(listed.findings.summary.causes, 0);
    await expectCheck(page, listed);
    assert.equal(await page.$eval('#check-summary', (summary) => summary.textContent),
        '指摘はありません。統合表は表の見た目どおりになります。');
    // The answers so far, then the tables not yet given.
    await answer(page, {click: 'eigo.csv'});
    await expectCheck(page, checkNative(SAMPLES, ['eigo.csv', 'kokugo.csv', 'sugaku.csv']));
    await answer(page, 'sugaku.csv');
    await expectCheck(page, checkNative(SAMPLES, ['eigo.csv', 'sugaku.csv', 'kokugo.csv']));
    // A blank for table C ends the tables: the merge takes two, and so
    // does the check; the report the run wrote is not taken for one that
    // was there before.
    await answer(page, '');
    await expectCheck(page, checkNative(SAMPLES, ['eigo.csv', 'sugaku.csv']));
    await answer(page, '');
    assert.equal((await waitForEnd(page)).status, 0);
    await expectCheck(page, checkNative(SAMPLES, ['eigo.csv', 'sugaku.csv']));
    // A new run: the tables in list order again, the report left out.
    await page.click('#new-run');
    await page.waitForSelector('body[data-state="awaiting"] #answer');
    await expectCheck(page, listed);
    assert.deepEqual(requests, [PAGE_URL]);
    await closePage(opened);
  });

  test('shows the line of each finding in both languages, as tables come and go', async () => {
    const opened = await openPage();
    const {page, requests} = opened;
    await page.click('[data-language="ja"]');
    await addByPicker(page, [sample('kokugo.csv'), PROBLEMS]);
    const files = [sample('kokugo.csv'), PROBLEMS];
    const japanese = checkNative(files, ['kokugo.csv', 'problems.csv']);
    assert.equal(japanese.status, 1);
    // Cells shifted by the quoted comma on line 2, the full-width score on line 3.
    const causes = ({findings}) => findings.findings.map((cause) =>
      [cause.table, cause.kind, cause.kindName, cause.shown.map((shown) => shown.line)]);
    assert.deepEqual(causes(japanese), [['B', 'shifted', 'ずれる欄', [2]], ['B', 'score', '得点', [3]]]);
    await expectCheck(page, japanese);
    assert.equal(await page.$eval('#check-summary', (summary) => summary.textContent),
        '指摘 2 件（2 か所）: 統合表は表の見た目どおりにはなりません。');
    await page.click('[data-language="en"]');
    const english = checkNative(files, ['kokugo.csv', 'problems.csv'], {english: true});
    assert.deepEqual(causes(english), [['B', 'shifted', 'shifted cells', [2]], ['B', 'score', 'scores', [3]]]);
    await expectCheck(page, english);
    // Removed, the table is no longer checked; added again, it comes last.
    const remove = await page.$('#file-list li[data-name="kokugo.csv"] .remove');
    await remove.click();
    await expectCheck(page, checkNative([PROBLEMS], ['problems.csv'], {english: true}));
    await addByDrop(page, [sample('kokugo.csv')]);
    await expectCheck(page, checkNative(files, ['problems.csv', 'kokugo.csv'], {english: true}));
    await page.click('[data-language="ja"]');
    await expectCheck(page, checkNative(files, ['problems.csv', 'kokugo.csv']));
    assert.deepEqual(requests, [PAGE_URL]);
    await closePage(opened);
  });

  test('after the copies: the names to answer, checked, one click each, and downloads', async () => {
    const opened = await openPage();
    const {page, requests, downloadDir} = opened;
    await page.click('[data-language="en"]');
    const files = [ROSTER, sample('sugaku.csv'), PROBLEMS];
    const names = files.map(({name}) => name);
    await addByPicker(page, files);
    const before = checkNative(files, names, {english: true});
    assert.equal(before.findings.summary.mendable, 2);
    await expectCheck(page, before);
    await page.click('#write-copies');
    // The names the native check says to answer, and the copies it writes.
    const fixed = checkNative(files, names, {english: true, fix: true});
    const {answers, copies} = fixed.findings.copies;
    assert.deepEqual(answers, ['roster.fixed.csv', 'sugaku.csv', 'problems.fixed.csv']);
    const copied = copies.map(({name}) => ({name, bytes: readFileSync(join(fixed.dir, name))}));
    await page.waitForSelector('#check-plan:not([hidden])');
    const plan = () => page.$$eval('#check-plan .plan-answer', (buttons) =>
      buttons.map((button) => [button.dataset.name, button.classList.contains('asked')]));
    assert.deepEqual(await plan(), answers.map((name, at) => [name, at === 0]));
    assert.equal(await page.evaluate(() => document.activeElement.id), 'check-plan-heading');
    // A copy stands for its table: five listed are still three to merge.
    assert.equal(await page.$eval('#table-count', (note) => note.hidden), true);
    // Exactly those are checked; nothing is left for a copy to mend, and the
    // button is gone.
    await expectCheck(page, checkNative([...files, ...copied], answers, {english: true}));
    assert.equal(await page.$('#write-copies'), null);
    assert.deepEqual(await accessibilityViolations(page), [], 'axe-core with the names to answer');
    // Each copy has a link of its own; the button downloads them all, each
    // as the native check writes it.
    assert.deepEqual(await page.$$eval('#check-plan a.copy-download', (links) =>
      links.map((link) => link.download)), copied.map(({name}) => name));
    await page.click('#download-copies');
    for (const {name, bytes} of copied) {
      const deadline = Date.now() + 10000;
      while (!existsSync(join(downloadDir, name)) ||
          readdirSync(downloadDir).some((file) => file.endsWith('.crdownload'))) {
        assert.ok(Date.now() < deadline, `${name} was not downloaded`);
        await new Promise((done) => setTimeout(done, 50));
      }
      assert.ok(readFileSync(join(downloadDir, name)).equals(bytes), name);
    }
    // One click each: the name asked for is marked, the focus goes on to the
    // next one, and after the last to the answer field.
    for (const [at, name] of answers.entries()) {
      await page.waitForFunction((wanted) =>
        document.querySelector('#check-plan .plan-answer.asked')?.dataset.name === wanted, {}, name);
      await page.click(`#check-plan .plan-answer[data-name="${name}"]`);
      const next = answers[at + 1];
      if (next) {
        assert.equal(await page.evaluate(() => document.activeElement.dataset.name), next);
      }
    }
    await page.waitForSelector('body[data-state="awaiting"] #answer');
    assert.equal(await page.evaluate(() => document.activeElement.id), 'answer');
    for (const reply of ['', '']) await answer(page, reply);
    const shown = await waitForEnd(page);
    const expected = runNative([...files, ...copied], [...answers, '', '']);
    assert.equal(shown.status, expected.status);
    assert.equal(shown.stdout, expected.stdout);
    assert.equal(shown.report, expected.report.name);
    // A new run answered with the original table: the names no longer hold,
    // the originals are checked again (their copies stand aside), and the
    // button writes the copies anew, without a word of copies that exist.
    await page.click('#new-run');
    await answer(page, 'roster.csv');
    await page.waitForSelector('#check-plan[hidden]');
    await expectCheck(page, before);
    await page.click('#write-copies');
    await page.waitForSelector('#check-plan:not([hidden])');
    assert.deepEqual(await plan(), answers.map((name) => [name, false]));
    assert.equal(await page.$('#check-actions .refused'), null);
    const listed = await page.$$eval('#file-list li', (items) => items.map((item) => item.dataset.name));
    assert.deepEqual(listed, [...names, ...copied.map(({name}) => name), expected.report.name]);
    assert.deepEqual(requests.filter((url) => !url.startsWith('blob:')), [PAGE_URL]);
    await closePage(opened);
  });

  test('draws the panel from the findings alone: reworded, its figures and buttons stay right',
      async () => {
    const opened = await openPage(PAGE_URL, DESKTOP, (page) =>
      page.evaluateOnNewDocument(`(${rewordingWorkers})(${reword})`));
    const {page} = opened;
    await page.click('[data-language="en"]');
    const files = [ROSTER, PROBLEMS];
    const names = files.map(({name}) => name);
    await addByPicker(page, files);
    const native = checkNative(files, names, {english: true});
    const reworded = {...native, findings: reword(native.findings)};
    assert.notDeepEqual(asPanel(reworded), asPanel(native));
    await expectCheck(page, reworded);
    // The verdict and the counts are the page's own words on the figures.
    assert.equal(await page.$eval('#check-summary', (summary) => summary.textContent),
        'Findings: 3 (places: 3). The report will not show what the tables seem to say.');
    assert.deepEqual(await page.$$eval('#check-output .counts', (counts) =>
      counts.map((count) => count.textContent)), [
      'lines: 3; records stored: 2; lines passed over: 1.',
      'lines: 3; records stored: 2; lines passed over: 1.',
      'In all: records 4, examinees 4.',
    ]);
    await page.click('#write-copies');
    await page.waitForSelector('#check-plan:not([hidden])');
    const fixed = checkNative(files, names, {english: true, fix: true});
    assert.deepEqual(await page.$$eval('#check-plan .plan-answer', (buttons) =>
      buttons.map((button) => button.dataset.name)), fixed.findings.copies.answers);
    assert.deepEqual(await page.$$eval('#check-plan .notes li', (notes) =>
      notes.map((note) => note.textContent)), reword(fixed.findings).copies.notes);
    await page.waitForFunction(() => !document.querySelector('#check').hasAttribute('aria-busy') &&
        document.querySelector('#check').dataset.status === '1');
    assert.equal(await page.$('#write-copies'), null);
    // A table that cannot be read: the check's own sentence is the verdict.
    await page.click('#new-run');
    await answer(page, 'missing.csv');
    await waitForEnd(page);
    const missing = checkNative([], ['missing.csv'], {english: true});
    await expectCheck(page, {...missing, findings: reword(missing.findings)});
    await closePage(opened);
  });

  test('says which table cannot be read, as the run would find it', async () => {
    const opened = await openPage();
    const {page} = opened;
    await page.click('[data-language="ja"]');
    await answer(page, 'missing.csv');
    await waitForEnd(page);
    const missing = checkNative([], ['missing.csv']);
    assert.equal(missing.status, 2);
    await expectCheck(page, missing);
    await closePage(opened);
  });
});

describe('the page from a web server', () => {
  test('runs as from disk', async () => {
    const html = readFileSync(PAGE);
    const served = [];  // what the browser asked for, favicons included
    const server = createServer((request, response) => {
      served.push(request.url);
      response.writeHead(request.url === '/tallyweave.html' ? 200 : 404,
          {'Content-Type': 'text/html; charset=utf-8'});
      response.end(request.url === '/tallyweave.html' ? html : '');
    });
    await new Promise((done) => server.listen(0, '127.0.0.1', done));
    try {
      const url = `http://127.0.0.1:${server.address().port}/${basename(PAGE)}`;
      const opened = await openPage(url);
      await runBoth(opened, {files: SAMPLES, replies: ['kokugo.csv', 'sugaku.csv', 'eigo.csv', '', '']});
      assert.deepEqual(opened.requests.filter((u) => !u.startsWith('blob:')), [url]);
      assert.deepEqual(served, ['/tallyweave.html']);
      await closePage(opened);
    } finally {
      server.close();
    }
  });
});

// axe-core's rules, run in the page as it stands; its violations, each
// with the elements it found, as text.
const AXE_SOURCE = readFileSync(createRequire(import.meta.url).resolve('axe-core/axe.min.js'), 'utf8');
async function accessibilityViolations(page) {
  if (!await page.evaluate(() => 'axe' in window)) await page.evaluate(AXE_SOURCE);
  const violations = await page.evaluate(async () =>
    (await window.axe.run(document, {resultTypes: ['violations']})).violations.map((v) =>
      `${v.id} (${v.impact}): ${v.help}: ${v.nodes.map((n) => n.target.join(' ')).join(', ')}`));
  return violations;
}

// What a phone's width must not do to the page: scroll sideways, shrink
// the console's text below 14 px, break a word of the console's banner, or
// wrap its title and rules where 52 columns of 14 px fit (from 390 px on).
const BANNER_WORDS = ['統合には', '氏名と', '個別記号を', '用います。', '受験番号は', '用いません。',
  '同姓同名を', '区別するために', '大丈夫です。', '生年月日、', '担任名などで'];
async function layoutProblems(page) {
  return page.evaluate((words) => {
    const problems = [];
    const root = document.documentElement;
    if (root.scrollWidth > window.innerWidth) {
      problems.push(`the page is ${root.scrollWidth} px wide in a ${window.innerWidth} px window`);
    }
    const fontSize = parseFloat(getComputedStyle(document.querySelector('#console')).fontSize);
    if (fontSize < 14) problems.push(`the console's text is ${fontSize} px`);
    const whole = window.innerWidth >= 390 ? ['={50}', '-{40}', '最大４つの成績を統合します'] : [];
    const pattern = new RegExp([...whole.map((text) => `^.*(${text}).*$`), ...words].join('|'), 'gm');
    const walker = document.createTreeWalker(document.querySelector('#console'),
        NodeFilter.SHOW_TEXT);
    for (let node = walker.nextNode(); node; node = walker.nextNode()) {
      for (const match of node.data.matchAll(pattern)) {
        const range = document.createRange();
        range.setStart(node, match.index);
        range.setEnd(node, match.index + match[0].length);
        const tops = new Set([...range.getClientRects()].map((rect) => Math.round(rect.top)));
        if (tops.size > 1) problems.push(`"${match[0].trim()}" wraps over ${tops.size} lines`);
      }
    }
    return problems;
  }, BANNER_WORDS);
}

// On a phone: controls smaller than a fingertip (44 px), and rows of the
// report that cannot be read in the page's width, or without the names of
// their columns.
async function touchProblems(page) {
  return page.evaluate(() => {
    const problems = [];
    const controls = document.querySelectorAll('button, input, a[href]');
    for (const control of controls) {
      const rect = control.getBoundingClientRect();
      if (rect.width === 0) continue;  // not shown
      if (rect.height < 44 || rect.width < 44) {
        problems.push(`${control.id || control.className || control.tagName} is ` +
            `${Math.round(rect.width)} × ${Math.round(rect.height)} px`);
      }
    }
    for (const row of document.querySelectorAll('#report-table tr:not(.heading):not(.columns)')) {
      const rect = row.getBoundingClientRect();
      if (rect.width > 0 && rect.right > window.innerWidth) {
        problems.push(`a report row reaches ${Math.round(rect.right)} px`);
      }
      if (rect.width > 0 && [...row.cells].some((cell) => !cell.dataset.column)) {
        problems.push('a report field without its column\'s name');
      }
    }
    return problems;
  });
}

const inView = (page, selector) => page.$eval(selector, (element) => {
  const rect = element.getBoundingClientRect();
  return rect.height > 0 && rect.top >= 0 && rect.bottom <= window.innerHeight;
});

// The focus outline of the element that has the focus, as drawn.
const focusOutline = (page) => page.evaluate(() => {
  const element = document.activeElement;
  const style = getComputedStyle(element);
  return {
    element: element.id || element.className || element.tagName,
    visible: style.outlineStyle !== 'none' && parseFloat(style.outlineWidth) >= 2,
  };
});

describe('the page for every screen and every user', () => {
  // A quoted comma on line 2 (a finding), added beside the sample tables.
  const QUOTED = {name: 'quoted.csv', bytes: Buffer.concat([
    cp932('受験番号,氏名,個別記号,得点\r\n'), cp932('1,"青木,健",1A,50\r\n')])};

  for (const [width, viewport] of [['desktop', DESKTOP], ['phone', PHONE],
    ['small phone', {width: 320, height: 640}]]) {
    for (const language of ['ja', 'en']) {
      test(`a whole run at the ${width}'s width in ${language}: no violation, nothing cut off`,
          async () => {
        const opened = await openPage(PAGE_URL, viewport);
        const {page} = opened;
        await page.click(`[data-language="${language}"]`);
        await page.focus('#answer');
        const stages = {};
        const look = async (stage) => {
          stages[stage] = {
            violations: await accessibilityViolations(page),
            layout: [...await layoutProblems(page),
              ...viewport === DESKTOP ? [] : await touchProblems(page)],
          };
          if (SCREENSHOTS && ['findings', 'end'].includes(stage)) {
            mkdirSync(SCREENSHOTS, {recursive: true});
            await page.screenshot({path: join(SCREENSHOTS,
              `tallyweave-${width.replace(' ', '-')}-${language}-${stage}.png`), fullPage: true});
          }
        };
        // The first prompt: the way to add tables and the answer field are
        // both in view, on a phone too.
        // (On the smallest phone, 640 px tall, the page scrolls to the field.)
        if (viewport.width >= 390) {
          assert.ok(await inView(page, '#file-picker'), 'the file picker is in view at the first prompt');
          assert.ok(await inView(page, '#answer'), 'the answer field is in view at the first prompt');
        }
        assert.deepEqual(await focusOutline(page), {element: 'answer', visible: true});
        // The answer field is named after the prompt it answers.
        assert.equal(await page.$eval('#answer', (input) => input.getAttribute('aria-label')),
            language === 'ja' ? '「試験 A の成績:」への答え' : 'Answer to “試験 A の成績:”');
        await look('start');
        await addByPicker(page, [...SAMPLES, QUOTED]);
        await page.waitForFunction(() => document.querySelector('#check').dataset.status === '1' &&
            !document.querySelector('#check').hasAttribute('aria-busy'));
        await look('findings');
        // The findings stand out from the counts, below the verdict.
        const back = (selector) => page.$$eval(selector, (elements) => elements.map((element) =>
          getComputedStyle(element).backgroundColor));
        const findings = await back('#check-output .cause');
        const counts = await back('#check-output .check-part[data-letter] .counts');
        assert.equal(findings.length, 1);
        assert.equal(counts.length, 4);
        assert.notEqual(findings[0], counts[0]);
        assert.ok(await page.$eval('#check-summary', (summary) => summary.getBoundingClientRect().bottom <=
            document.querySelector('#check-output').getBoundingClientRect().top));
        // Each table's remove button says which table it removes.
        const removeNames = await page.$$eval('#file-list .remove', (buttons) =>
          buttons.map((button) => button.getAttribute('aria-label')));
        assert.deepEqual(removeNames, [...SAMPLES, QUOTED].map(({name}) =>
          language === 'ja' ? `${name} を削除` : `Remove ${name}`));
        // The verdict is said again only when it changes: answers in the
        // order listed leave the tables to check as they are.
        await page.evaluate(() => {
          window.twSummaryChanges = 0;
          new MutationObserver(() => ++window.twSummaryChanges).observe(
              document.querySelector('#check-summary'), {childList: true, characterData: true, subtree: true});
        });
        await answer(page, 'kokugo.csv');
        await page.waitForSelector('body[data-state="awaiting"] #answer');
        await look('mid-run');
        assert.equal(await page.$eval('#answer', (input) => input.getAttribute('aria-label')),
            language === 'ja' ? '「試験 B の成績 :」への答え' : 'Answer to “試験 B の成績 :”');
        await answer(page, 'sugaku.csv');
        await page.waitForSelector('body[data-state="awaiting"] #answer');
        assert.match(await page.$eval('#answer', (input) => input.getAttribute('aria-label')),
            /試験 C の成績 データがなければリターンしてください :/);
        await answer(page, 'eigo.csv');
        await page.waitForSelector('body[data-state="awaiting"] #answer');
        await new Promise((done) => setTimeout(done, 300));
        assert.equal(await page.evaluate(() => window.twSummaryChanges), 0);
        // A blank for table D ends the tables: three are checked now.
        for (const reply of ['', '']) await answer(page, reply);
        await waitForEnd(page);
        await page.waitForFunction(() => document.querySelector('#report-table').dataset.rows);
        // The run's end hands the focus to the report's download.
        assert.deepEqual(await focusOutline(page), {element: 'download', visible: true});
        await look('end');
        // Every control shows the focus when reached with Tab.
        const reached = new Set();
        for (let step = 0; step < 30; ++step) {
          await page.keyboard.press('Tab');
          const outline = await focusOutline(page);
          if (outline.element === 'BODY') continue;  // past the last control
          assert.ok(outline.visible, `no visible focus on ${outline.element}`);
          reached.add(outline.element);
        }
        for (const control of ['new-run', 'download', 'file-picker', 'console', 'file-name', 'remove']) {
          assert.ok(reached.has(control), `Tab never reached ${control}: ${[...reached]}`);
        }
        for (const [stage, {violations, layout}] of Object.entries(stages)) {
          assert.deepEqual(violations, [], `axe-core at ${stage}`);
          assert.deepEqual(layout, [], `layout at ${stage}`);
        }
        await closePage(opened);
      });
    }
  }
});

describe('the check panel with findings of every kind, on every screen', () => {
  for (const [width, viewport] of [['desktop', DESKTOP], ['phone', PHONE],
    ['small phone', {width: 320, height: 640}]]) {
    for (const language of ['ja', 'en']) {
      test(`a UTF-16 table, columns in another order and many causes, then the copies, at the ` +
          `${width}'s width in ${language}`, async () => {
        const opened = await openPage(PAGE_URL, viewport);
        const {page} = opened;
        await page.click(`[data-language="${language}"]`);
        const files = [UTF16, ROSTER, MANY_CAUSES];
        await addByPicker(page, files);
        const english = language === 'en';
        await expectCheck(page, checkNative(files, files.map(({name}) => name), {english}));
        const look = async (stage) => {
          assert.deepEqual(await accessibilityViolations(page), [], `axe-core at ${stage}`);
          assert.deepEqual([...await layoutProblems(page),
            ...viewport === DESKTOP ? [] : await touchProblems(page)], [], `layout at ${stage}`);
          if (SCREENSHOTS) {
            mkdirSync(SCREENSHOTS, {recursive: true});
            await page.screenshot({path: join(SCREENSHOTS,
              `tallyweave-${width.replace(' ', '-')}-${language}-${stage}.png`), fullPage: true});
          }
        };
        await look('check-kinds');
        await page.click('#write-copies');
        await page.waitForSelector('#check-plan:not([hidden])');
        await page.waitForFunction(() => !document.querySelector('#check').hasAttribute('aria-busy'));
        await look('check-copies');
        await closePage(opened);
      });
    }
  }
});

// A real drop of `paths` (files or folders) on the drop zone, through the
// browser's own drag and drop.
async function dropPaths(page, paths) {
  const session = await page.createCDPSession();
  const box = await (await page.$('#drop-zone')).boundingBox();
  const at = {x: box.x + box.width / 2, y: box.y + box.height / 2};
  const data = {items: [], files: paths, dragOperationsMask: 1};
  for (const type of ['dragEnter', 'dragOver', 'drop']) {
    await session.send('Input.dispatchDragEvent', {type, ...at, data});
  }
  await session.detach();
}

const problemsShown = (page) => page.$$eval('#file-problem li', (items) =>
  items.map((item) => item.textContent));

describe('the page for a teacher who makes mistakes', () => {
  test('says what each wrong file is and what to do, and goes on', async () => {
    const dir = mkdtempSync(join(scratch, 'mistakes-'));
    mkdirSync(join(dir, 'myfolder'));
    writeFileSync(join(dir, 'myfolder', 'kokugo.csv'), sample('kokugo.csv').bytes);
    const workbooks = {
      // A zip, as .xlsx and .ods are; the compound file of .xls.
      'seiseki.xlsx': Buffer.from('PK\x03\x04\x14\x00\x06\x00', 'latin1'),
      'old.xls': Buffer.from([0xd0, 0xcf, 0x11, 0xe0, 0xa1, 0xb1, 0x1a, 0xe1, 0, 0]),
    };
    for (const [name, bytes] of Object.entries(workbooks)) writeFileSync(join(dir, name), bytes);
    writeFileSync(join(dir, 'empty.csv'), '');
    // Larger than the page's memory can ever hold, and sparse on disk.
    const huge = join(dir, 'huge.csv');
    writeFileSync(huge, '');
    truncateSync(huge, 2 ** 31 + 1);
    const opened = await openPage();
    const {page} = opened;
    await page.click('[data-language="ja"]');
    await dropPaths(page, [join(dir, 'myfolder'), join(dir, 'seiseki.xlsx'), join(dir, 'old.xls'),
      join(dir, 'empty.csv'), huge]);
    await waitForListed(page, ['empty.csv']);
    await page.waitForFunction(() => document.querySelectorAll('#file-problem li').length === 5);
    const problems = await problemsShown(page);
    assert.match(problems[0], /^「myfolder」はフォルダーです。/);
    assert.match(problems[1], /^「seiseki\.xlsx」は表計算ソフトのブック（\.xlsx）で、CSV ファイルではありません。.*「名前を付けて保存」→「CSV \(コンマ区切り\)」/);
    assert.match(problems[2], /^「old\.xls」は表計算ソフトのブック（\.xls）/);
    assert.match(problems[3], /^「empty\.csv」は空（0 バイト）です。/);
    assert.match(problems[4], /^「huge\.csv」（2\.1 GB）はこのページのメモリーに入りません。/);
    const listed = () => page.$$eval('#file-list li', (items) => items.map((item) => item.dataset.name));
    assert.deepEqual(await listed(), ['empty.csv']);
    assert.deepEqual(await accessibilityViolations(page), []);
    // The same name twice, and more tables than the program takes.
    await addByPicker(page, [...SAMPLES, table('rika.csv', '1,Aoki,1A,50')]);
    await addByDrop(page, [sample('kokugo.csv')]);
    assert.deepEqual(await problemsShown(page),
        ['「kokugo.csv」は一覧にある同じ名前のファイルと置き換えました。両方使うなら、一方の名前を変えてから加えてください。']);
    assert.match(await page.$eval('#table-count', (note) => note.textContent),
        /^プログラムが統合できるのは 4 つまでで、一覧には 5 つあります。/);
    await page.click('[data-language="en"]');
    assert.match(await page.$eval('#table-count', (note) => note.textContent),
        /^The program merges at most four tables; five are listed\./);
    await dropPaths(page, [join(dir, 'myfolder')]);
    await page.waitForFunction(() => /is a folder/.test(document.querySelector('#file-problem').textContent));
    assert.deepEqual(await problemsShown(page),
        ['“myfolder” is a folder. Open it and drop or choose the score tables inside it.']);
    assert.doesNotMatch(await page.evaluate(() => document.body.innerText), /network/i);
    // The page goes on: removing the empty table leaves four, and the run
    // merges them as the console does.
    await page.click('#file-list li[data-name="empty.csv"] .remove');
    assert.equal(await page.$eval('#table-count', (note) => note.hidden), true);
    // The focus goes to the next table's remove button.
    assert.equal(await page.evaluate(() => document.activeElement.closest('li')?.dataset.name), 'kokugo.csv');
    await runBoth(opened, {files: [], kept: [...SAMPLES, table('rika.csv', '1,Aoki,1A,50')],
      replies: ['kokugo.csv', 'sugaku.csv', 'eigo.csv', 'rika.csv', '']});
    assert.deepEqual(await accessibilityViolations(page), []);
    await closePage(opened);
  });

  test('asks before leaving with tables or a report not yet downloaded', async () => {
    const opened = await openPage();
    const {page, downloadDir} = opened;
    const asked = [];
    page.on('dialog', async (dialog) => {
      asked.push(dialog.type());
      await dialog.dismiss();
    });
    const reload = () => page.reload({timeout: 3000}).catch(() => {});
    // The browser asks only on a page the user has used.
    await page.click('[data-language="ja"]');
    await page.reload();
    await page.waitForSelector('body[data-state="awaiting"]');
    assert.deepEqual(asked, [], 'nothing to lose, nothing asked');
    await page.click('[data-language="ja"]');
    await addByPicker(page, [sample('kokugo.csv')]);
    await reload();
    assert.deepEqual(asked, ['beforeunload']);
    // The table removed, the report not yet downloaded is still worth a
    // question; downloaded, nothing is lost.
    for (const reply of ['kokugo.csv', 'kokugo.csv', '', '']) await answer(page, reply);
    await waitForEnd(page);
    await page.click('#file-list li[data-name="kokugo.csv"] .remove');
    await reload();
    assert.deepEqual(asked, ['beforeunload', 'beforeunload']);
    await download(page, downloadDir, '#download', 'kokugo.TBL.csv');
    await page.reload();
    await page.waitForSelector('body[data-state="awaiting"]');
    assert.deepEqual(asked, ['beforeunload', 'beforeunload']);
    await closePage(opened);
  });

  test('starts a new run with a table clicked after the run as table A', async () => {
    const opened = await openPage();
    const {page} = opened;
    await runBoth(opened, {files: SAMPLES, replies: ['kokugo.csv', 'sugaku.csv', '', '']});
    await (await page.$('#file-list li[data-name="eigo.csv"] .file-name')).click();
    await page.waitForFunction(() => /試験 A の成績: eigo\.csv\n/.test(document.querySelector('#console').textContent));
    for (const reply of ['kokugo.csv', '', '']) await answer(page, reply);
    const shown = await waitForEnd(page);
    const expected = runNative(SAMPLES, ['eigo.csv', 'kokugo.csv', '', '']);
    assert.equal(shown.status, expected.status);
    assert.equal(shown.stdout, expected.stdout);
    assert.equal(shown.report, 'eigo.TBL.csv');
    await closePage(opened);
  });
});

// The page with a worker that fails, as the page's own workers with a few
// lines put before their script: each ends its own way on a message.
const FAILING_WORKER = `
  self.addEventListener('message', ({data}) => {
    if (data === 'close') self.close();
    // Busy for good, as a check of an endless table would be.
    if (data === 'hang') for (;;) {}
    if (data === 'throw') {
      // Thrown, and then a word as if the run had ended after it.
      setTimeout(() => postMessage({type: 'ended', status: 2}), 200);
      throw new Error('thrown on purpose');
    }
  });
`;
async function openWithFailingWorkers() {
  const opened = await openPage(PAGE_URL, DESKTOP, (page) => page.evaluateOnNewDocument((prefix) => {
    const Original = window.Worker;
    window.twWorkers = {};
    // Each worker once it is ready: only then does the page watch for its end.
    window.twReady = {};
    window.Worker = function (url, options) {
      const source = document.querySelector('#worker-source').textContent;
      const worker = new Original(URL.createObjectURL(new Blob([prefix + source])), options);
      const role = options.name.split(':')[0];
      window.twWorkers[role] = worker;
      worker.addEventListener('message', ({data}) => {
        if (data?.type === 'ready') window.twReady[role] = worker;
      });
      return worker;
    };
  }, FAILING_WORKER));
  return opened;
}

describe('the page when a worker fails', () => {
  for (const how of ['close', 'throw']) {
    test(`says so once when the run's worker ends by ${how}, and keeps saying it`, async () => {
      const opened = await openWithFailingWorkers();
      const {page} = opened;
      await page.click('[data-language="en"]');
      await page.evaluate((message) => window.twWorkers.run.postMessage(message), how);
      await page.waitForSelector('body[data-state="stopped"]');
      await new Promise((done) => setTimeout(done, 500));
      assert.equal(await page.$eval('#status', (status) => status.textContent),
          'The program stopped; reload the page to start again.');
      assert.match(await page.$eval('#console .error', (line) => line.textContent),
          how === 'close' ? /The program stopped unexpectedly: the worker ended/ :
            /The program stopped unexpectedly: .*thrown on purpose/);
      assert.equal(await page.$('#answer'), null);
      assert.equal(await page.$eval('#file-progress', (progress) => progress.textContent), '');
      await closePage(opened);
    });
  }

  test('never lets the dialogue wait for the check', async () => {
    const opened = await openWithFailingWorkers();
    const {page} = opened;
    await addByPicker(page, SAMPLES);
    await page.waitForFunction(() => document.querySelector('#check').dataset.status === '0');
    // Stuck from now on: the check of the tables with a fourth one never
    // ends, and the whole dialogue goes on beside it.
    await page.evaluate(() => window.twWorkers.check.postMessage('hang'));
    const rika = table('rika.csv', '1,Aoki,1A,50');
    await runBoth(opened, {files: [rika], kept: SAMPLES,
      replies: ['kokugo.csv', 'sugaku.csv', 'eigo.csv', 'rika.csv', '']});
    assert.equal(await page.$eval('#check', (panel) => panel.getAttribute('aria-busy')), 'true');
    // A check going on for more than a second shows its progress.
    await page.waitForSelector('#check-progress:not([hidden])');
    assert.deepEqual(await accessibilityViolations(page), []);
    await closePage(opened);
  });

  test('goes on with the dialogue when the check\'s worker ends', async () => {
    const opened = await openWithFailingWorkers();
    const {page} = opened;
    await page.click('[data-language="en"]');
    await page.waitForFunction(() => window.twReady.check === window.twWorkers.check);
    await page.evaluate(() => window.twWorkers.check.postMessage('close'));
    await page.waitForFunction(() =>
      /The check stopped unexpectedly/.test(document.querySelector('#check-summary').textContent));
    await runBoth(opened, {files: SAMPLES, replies: ['kokugo.csv', 'sugaku.csv', '', '']});
    // A new worker checks the tables that came since.
    await page.waitForFunction(() => document.querySelector('#check').dataset.status === '0');
    await closePage(opened);
  });
});

// The private memory (resident, not shared with files) of the largest
// renderer process of the test's browser, in bytes. A page and its workers
// run in one renderer; the renderers are found through their parents.
function rendererMemory() {
  const browserPid = browser.process().pid;
  const parentOf = (pid) => {
    try {
      return Number(readFileSync(`/proc/${pid}/status`, 'utf8').match(/^PPid:\s+(\d+)/m)[1]);
    } catch {
      return 0;
    }
  };
  let largest = 0;
  for (const entry of readdirSync('/proc').filter((name) => /^\d+$/.test(name))) {
    let cmdline;
    try {
      cmdline = readFileSync(`/proc/${entry}/cmdline`, 'utf8');
    } catch {
      continue;
    }
    if (!cmdline.includes('--type=renderer')) continue;
    let ancestor = Number(entry);
    for (let up = 0; up < 4 && ancestor > 1 && ancestor !== browserPid; ++up) ancestor = parentOf(ancestor);
    if (ancestor !== browserPid) continue;
    try {
      const status = readFileSync(`/proc/${entry}/status`, 'utf8');
      const kib = (field) => Number(status.match(new RegExp(`^${field}:\\s+(\\d+)`, 'm'))[1]);
      largest = Math.max(largest, (kib('RssAnon') + kib('RssShmem')) * 1024);
    } catch {
      // ended meanwhile
    }
  }
  return largest;
}

describe('the page with a 200 MB table', () => {
  test('answers keys within 100 ms throughout, in less memory than two copies of the table',
      async () => {
    // The sample table A, then 200 MiB of lines that are passed over.
    const filler = Buffer.from('#' + 'x'.repeat(77) + '\r\n');
    const size = 200 * 1024 * 1024;
    const big = Buffer.alloc(size, filler);
    sample('kokugo.csv').bytes.copy(big);
    const dir = mkdtempSync(join(scratch, 'big-'));
    writeFileSync(join(dir, 'big.csv'), big);

    const opened = await openPage();
    const {page} = opened;
    // How late the page's script saw each key, from the moment the browser
    // took it in, and every task that held the page's thread for 50 ms or more.
    await page.evaluate(() => {
      window.twDelays = [];
      window.twLongTasks = [];
      addEventListener('keydown', (event) => window.twDelays.push(performance.now() - event.timeStamp),
          true);
      new PerformanceObserver((list) => {
        for (const entry of list.getEntries()) window.twLongTasks.push(entry.duration);
      }).observe({entryTypes: ['longtask']});
      // How long each answer waits for the next prompt (or the end), and
      // what the check's progress says meanwhile.
      window.twWaits = [];
      window.twProgress = [];
      let answered = null;
      addEventListener('keydown', (event) => {
        if (event.key === 'Enter' && event.target.id === 'answer') answered = performance.now();
      }, true);
      new MutationObserver(() => {
        const state = document.body.dataset.state;
        if (answered !== null && (state === 'awaiting' || state === 'ended')) {
          window.twWaits.push(performance.now() - answered);
          answered = null;
        }
        const progress = document.querySelector('#check-progress');
        if (!progress.hidden) window.twProgress.push(progress.textContent.trim());
      }).observe(document.body, {subtree: true, attributes: true, childList: true, characterData: true});
    });
    const baseline = rendererMemory();
    let peak = baseline;
    let probing = true;
    let presses = 0;
    let slowestPress = 0;
    // A key every 50 ms, and a look at the memory, until the run and the
    // check that follows it are done.
    const probe = (async () => {
      while (probing) {
        const started = Date.now();
        await page.keyboard.press('Shift');
        slowestPress = Math.max(slowestPress, Date.now() - started);
        ++presses;
        peak = Math.max(peak, rendererMemory());
        await new Promise((done) => setTimeout(done, 50));
      }
    })();
    const picker = await page.$('#file-picker');
    await picker.uploadFile(join(dir, 'big.csv'), join(EXAMPLES, 'sugaku.csv'));
    await waitForListed(page, ['big.csv', 'sugaku.csv']);
    // While the first check goes, the panel says so.
    assert.match(await page.$eval('#check-summary', (summary) => summary.textContent),
        /^(成績ファイルを点検しています…|Checking the tables…)$/);
    for (const reply of ['big.csv', 'sugaku.csv', '', '']) await answer(page, reply);
    const shown = await waitForEnd(page);
    await page.waitForFunction(() => !document.querySelector('#check').hasAttribute('aria-busy'),
        {timeout: 120000});
    probing = false;
    await probe;
    const delays = await page.evaluate(() => window.twDelays);
    const waits = await page.evaluate(() => window.twWaits);
    const progress = await page.evaluate(() => window.twProgress);
    const longTasks = await page.evaluate(() => window.twLongTasks);
    const mib = (bytes) => (bytes / 1048576).toFixed(0);
    console.log(`# 200 MiB table: ${presses} keys, slowest seen by the page after ` +
        `${Math.max(...delays).toFixed(1)} ms (a whole press from the test: ${slowestPress} ms); ` +
        `tasks of 50 ms or more on the page's thread: ${longTasks.map(Math.round).join(', ') || 'none'} ` +
        `ms; each answer to its next prompt: ${waits.map(Math.round).join(', ')} ms; ` +
        `the check's progress shown ${progress.length} times; renderer private ` +
        `memory ${mib(baseline)} MiB before, at most ${mib(peak)} MiB`);
    assert.equal(shown.status, 0);
    assert.equal(shown.report, 'big.TBL.csv');
    // The check reads the large table beside the run and says how far it
    // got (bench/page_bench.mjs times the answers beside it).
    assert.equal(waits.length, 4);
    assert.ok(progress.some((text) => /^(big\.csv を点検しています|Checking big\.csv): \d+%$/.test(text)),
        progress.join('; '));
    // The share read only grows, and goes past the first sweep.
    const percents = progress.map((text) => text.match(/(\d+)%$/)?.[1]).filter(Boolean).map(Number);
    assert.deepEqual(percents, [...percents].sort((a, b) => a - b), progress.join('; '));
    assert.ok(Math.max(...percents) > 50, progress.join('; '));
    assert.ok(delays.length >= presses * 0.9, 'the page saw the keys');
    assert.ok(Math.max(...delays) < 100, `a key waited ${Math.max(...delays)} ms`);
    assert.ok(longTasks.every((duration) => duration < 100), `tasks of ${longTasks} ms`);
    assert.ok(peak < 2 * size, `the renderer took ${mib(peak)} MiB`);
    await closePage(opened);
  });
});
