// Puts the page together: the page's markup with its style and script
// inlined, and the source of its worker (the module's script, the
// WebAssembly as base64, handed to the module as its binary so that the
// module's loader fetches nothing, and worker.js) as an inert script
// element that the page starts the worker from, under a
// Content-Security-Policy that lets the page load and send nothing.
//
//   node make_page.mjs page.html module.js tallyweave.html
// (module.wasm lies beside module.js)
import {createHash} from 'node:crypto';
import {readFileSync, writeFileSync} from 'node:fs';
import {dirname, join} from 'node:path';

const [template, modulePath, output] = process.argv.slice(2);
const here = dirname(template);
const style = readFileSync(join(here, 'page.css'), 'utf8');
const wasm = readFileSync(modulePath.replace(/\.js$/, '.wasm')).toString('base64');
const worker = [
  readFileSync(modulePath, 'utf8'),
  `const TW_WASM_BASE64 = '${wasm}';`,
  readFileSync(join(here, 'worker.js'), 'utf8'),
].join('\n');
const script = readFileSync(join(here, 'page.js'), 'utf8');

// Inline text ends at the first "</script" or "</style"; "<!--" changes how
// a script element is parsed. Neither may occur in what is inlined.
for (const [what, text, bad] of [['script', script, /<\/script|<!--/i],
  ['worker', worker, /<\/script|<!--/i], ['style', style, /<\/style/i]]) {
  if (bad.test(text)) {
    console.error(`make_page: the ${what} holds text that would end the inline element`);
    process.exit(1);
  }
}

const digest = (text) => `'sha256-${createHash('sha256').update(text, 'utf8').digest('base64')}'`;
// Only this script and this style run, and a worker that the script starts
// from the page's own text (a blob: URL); WebAssembly may be compiled;
// nothing may be fetched, connected to, framed or posted. The worker keeps
// this policy.
const policy = [
  "default-src 'none'",
  `script-src ${digest(script)} 'wasm-unsafe-eval'`,
  "worker-src blob:",
  `style-src ${digest(style)}`,
  "img-src data:",  // the page's empty icon, so that no favicon is asked for
  "connect-src 'none'",
  "base-uri 'none'",
  "form-action 'none'",
].join('; ');

const page = readFileSync(template, 'utf8')
    .replace('@CSP@', () => policy)
    .replace('@STYLE@', () => style)
    .replace('@WORKER@', () => worker)
    .replace('@SCRIPT@', () => script);
writeFileSync(output, page);
