// The page's dialogue against the console program, side by side.
//
// Capacity: the four tables of bench/make_capacity_tables.py (5,000
// records), added to a fresh page, whose check then runs beside the run;
// the time from the first answer to the report shown (the download offered,
// its first rows in view, then its view built whole) and from each answer to the next prompt, with
// the answers given by a script in the page the moment each prompt
// appears, so that no typing and no driver's round trip is counted. Then
// the same dialogue once the check is done, and the check alone (from the
// tables chosen to its findings shown). Beside them, the native program's
// whole run over the same tables (answers piped in), and the native
// check's.
//
// Large: a 200 MiB table A (a sample table, then lines that are passed
// over) and a sample table B: the time from each answer to the next prompt,
// while the page's check reads the large table beside the run, and the time
// that check takes, against the native program and check on the same files.
//
//   node bench/page_bench.mjs PAGE NATIVE_DIR [REPEATS] [--no-large]
// (NATIVE_DIR holds tallyweave and tallyweave-check)
import {spawnSync} from 'node:child_process';
import {createRequire} from 'node:module';
import {mkdtempSync, readFileSync, rmSync, writeFileSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {dirname, join, resolve} from 'node:path';
import {fileURLToPath, pathToFileURL} from 'node:url';

const HERE = dirname(fileURLToPath(import.meta.url));
const require = createRequire(join(HERE, '../tests/web/package.json'));
const puppeteer = require('puppeteer-core');

const args = process.argv.slice(2);
const large = !args.includes('--no-large');
const [pagePath, nativeDir, repeatText] = args.filter((arg) => !arg.startsWith('--'));
if (!pagePath || !nativeDir) {
  console.error('usage: node bench/page_bench.mjs PAGE NATIVE_DIR [REPEATS] [--no-large]');
  process.exit(2);
}
const repeats = Number(repeatText ?? 5);
const PAGE_URL = pathToFileURL(resolve(pagePath)).href;
const NATIVE = join(resolve(nativeDir), 'tallyweave');
const NATIVE_CHECK = join(resolve(nativeDir), 'tallyweave-check');
const EXAMPLES = join(HERE, '../examples');

const scratch = mkdtempSync(join(tmpdir(), 'tallyweave-page-bench-'));
const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = sorted.length >> 1;
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};
const ms = (value) => `${value.toFixed(1)} ms`;
const range = (values) => `median ${ms(median(values))} (${ms(Math.min(...values))} to ` +
    `${ms(Math.max(...values))}, ${values.length} runs)`;

// Milliseconds a native command takes, with its standard input.
function timeNative(command, commandArgs, cwd, input = '') {
  const started = process.hrtime.bigint();
  const run = spawnSync(command, commandArgs, {cwd, input});
  const took = Number(process.hrtime.bigint() - started) / 1e6;
  if (run.status === null) throw new Error(`${command} did not end`);
  return {took, status: run.status};
}

// In the page: answers each prompt with the next of `replies` as soon as
// it appears, and records when each answer went and when the next prompt,
// the report's download, its first rows and its whole table appeared.
function answerInPage(replies) {
  const times = {answers: [], prompts: [], offered: null, rows: null, built: null, ended: null};
  window.twBench = times;
  let next = 0;
  const answerNow = () => {
    const input = document.querySelector('#answer');
    if (!input || input.dataset.benched) return;
    input.dataset.benched = 'yes';
    times.prompts.push(performance.now());
    if (next >= replies.length) return;
    input.value = replies[next++];
    times.answers.push(performance.now());
    input.dispatchEvent(new KeyboardEvent('keydown', {key: 'Enter', bubbles: true}));
  };
  new MutationObserver(() => {
    answerNow();
    if (times.offered === null && !document.querySelector('#report').hidden) {
      times.offered = performance.now();
    }
    if (times.rows === null && document.querySelector('#report-table .report-part tr')) {
      times.rows = performance.now();
    }
    if (times.built === null && document.querySelector('#report-table').dataset.rows) {
      times.built = performance.now();
    }
    if (times.ended === null && document.body.dataset.state === 'ended') {
      times.ended = performance.now();
    }
  }).observe(document.body, {subtree: true, childList: true, attributes: true});
  answerNow();
}

async function openPage(browser) {
  const page = await browser.newPage();
  await page.setViewport({width: 1280, height: 960});
  await page.goto(PAGE_URL);
  await page.waitForSelector('body[data-state="awaiting"]');
  return page;
}

async function addTables(page, paths) {
  const picker = await page.$('#file-picker');
  await picker.uploadFile(...paths);
  await page.waitForFunction((count) =>
    document.querySelectorAll('#file-list li').length === count, {timeout: 120000}, paths.length);
}

const checkIdle = () => !document.querySelector('#check').hasAttribute('aria-busy') &&
    document.querySelector('#check').dataset.status !== '-1';

async function capacity(browser) {
  for (const kind of ['distinct', 'four_each', 'one_four_times']) {
    const dir = join(scratch, kind);
    spawnSync('python3', [join(HERE, 'make_capacity_tables.py'), kind, dir], {stdio: 'inherit'});
    const answers = readFileSync(join(dir, 'answers'));
    const tables = ['a.csv', 'b.csv', 'c.csv', 'd.csv'];
    const replies = answers.toString('latin1').split('\n').slice(0, 5);
    const nativeRuns = [];
    const nativeChecks = [];
    const pageOffered = [];
    const pageRows = [];
    const pageBuilt = [];
    const pageAlone = [];
    const pageCheckAlone = [];
    const waits = [[], [], [], [], []];
    for (let round = 0; round < repeats; ++round) {
      rmSync(join(dir, 'a.TBL.csv'), {force: true});
      nativeRuns.push(timeNative(NATIVE, [], dir, answers).took);
      nativeChecks.push(timeNative(NATIVE_CHECK, tables, dir).took);
      rmSync(join(dir, 'a.TBL.csv'), {force: true});
      // The check of the tables just added runs beside the dialogue.
      let page = await openPage(browser);
      await addTables(page, tables.map((name) => join(dir, name)));
      await page.evaluate(answerInPage, replies);
      await page.waitForFunction(() => window.twBench.built !== null, {timeout: 60000});
      await page.waitForFunction(checkIdle, {timeout: 60000});
      const times = await page.evaluate(() => window.twBench);
      const status = await page.evaluate(() => document.body.dataset.exitStatus);
      if (status !== '0') throw new Error(`the page's run ended with ${status}`);
      pageOffered.push(times.offered - times.answers[0]);
      pageRows.push(times.rows - times.answers[0]);
      pageBuilt.push(times.built - times.answers[0]);
      times.answers.forEach((at, index) => waits[index].push(
          (times.prompts[index + 1] ?? times.offered) - at));
      await page.close();
      // The same dialogue once the check is done; the check alone, from
      // the tables chosen to its findings shown.
      page = await openPage(browser);
      const chosen = await page.evaluate(() => performance.now());
      await addTables(page, tables.map((name) => join(dir, name)));
      await page.waitForFunction(checkIdle, {timeout: 60000, polling: 'mutation'});
      pageCheckAlone.push(await page.evaluate(() => performance.now()) - chosen);
      await page.evaluate(answerInPage, replies);
      await page.waitForFunction(() => window.twBench.offered !== null, {timeout: 60000});
      const alone = await page.evaluate(() => window.twBench);
      pageAlone.push(alone.offered - alone.answers[0]);
      await page.close();
    }
    console.log(`== capacity, ${kind} (5,000 records in four tables)`);
    console.log(`  native run, whole:                        ${range(nativeRuns)}`);
    console.log(`  page, first answer to report offered:     ${range(pageOffered)}`);
    console.log(`    each answer to its next prompt (A, B, C, D, the last to the report): ` +
        waits.map((values) => ms(median(values))).join(', '));
    console.log(`  page, the same once the check is done:    ${range(pageAlone)}`);
    console.log(`  page, first answer to first rows in view: ${range(pageRows)}`);
    console.log(`  page, first answer to report table built: ${range(pageBuilt)}`);
    console.log(`  native check:                             ${range(nativeChecks)}`);
    console.log(`  page, tables chosen to check shown:       ${range(pageCheckAlone)}`);
  }
}

async function largeTable(browser) {
  const dir = join(scratch, 'large');
  spawnSync('mkdir', ['-p', dir]);
  const filler = Buffer.from('#' + 'x'.repeat(77) + '\r\n');
  const size = 200 * 1024 * 1024;
  const big = Buffer.alloc(size, filler);
  readFileSync(join(EXAMPLES, 'kokugo.csv')).copy(big);
  writeFileSync(join(dir, 'big.csv'), big);
  writeFileSync(join(dir, 'sugaku.csv'), readFileSync(join(EXAMPLES, 'sugaku.csv')));
  const replies = ['big.csv', 'sugaku.csv', '', '', ''];
  const nativeRuns = [];
  const nativeChecks = [];
  const nextPrompts = [];
  const pageChecks = [];
  for (let round = 0; round < Math.min(repeats, 3); ++round) {
    rmSync(join(dir, 'big.TBL.csv'), {force: true});
    nativeRuns.push(timeNative(NATIVE, [], dir, replies.join('\n')).took);
    nativeChecks.push(timeNative(NATIVE_CHECK, ['big.csv', 'sugaku.csv'], dir).took);
    const page = await openPage(browser);
    await addTables(page, [join(dir, 'big.csv'), join(dir, 'sugaku.csv')]);
    // The check starts as the tables come; the answers go beside it.
    const checkStarted = await page.evaluate(() => performance.now());
    await page.evaluate(answerInPage, replies.slice(0, 4));
    await page.waitForFunction(() => window.twBench.ended !== null, {timeout: 120000});
    const times = await page.evaluate(() => window.twBench);
    await page.waitForFunction(checkIdle, {timeout: 300000});
    pageChecks.push(await page.evaluate(() => performance.now()) - checkStarted);
    // Each answer to the prompt that follows it (the last, to the end).
    const waits = times.answers.map((at, index) =>
      (times.prompts[index + 1] ?? times.ended) - at);
    nextPrompts.push(...waits);
    console.log(`  round ${round + 1}: answer to next prompt ${waits.map(ms).join(', ')}`);
    await page.close();
  }
  console.log('== a 200 MiB table A and a sample table B');
  console.log(`  native run, whole:                     ${range(nativeRuns)}`);
  console.log(`  page, each answer to its next prompt:  ${range(nextPrompts)}`);
  console.log(`  native check:                          ${range(nativeChecks)}`);
  console.log(`  page, check beside the run (from the tables added): ${range(pageChecks)}`);
}

const browser = await puppeteer.launch({
  executablePath: process.env.CHROMIUM ?? '/usr/bin/chromium',
  headless: true,
  userDataDir: join(scratch, 'profile'),
  args: ['--headless', '--no-sandbox', '--disable-gpu', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync',
    '--allow-file-access-from-files', '--lang=ja-JP'],
});
try {
  await capacity(browser);
  if (large) await largeTable(browser);
} finally {
  await browser.close();
  rmSync(scratch, {recursive: true, force: true});
}
