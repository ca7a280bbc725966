// The page around the program: it runs the console dialogue in the page,
// holds the tables the user adds and offers the report the run writes.
// Everything stays in this page: nothing is sent or fetched.
(() => {
  'use strict';
  const LABELS = {
    en: {
      lead: 'Merges the score tables of up to four examinations into one report. ' +
          'Everything stays on this computer.',
      dialogue: 'Dialogue',
      answerHint: 'Type each answer behind its prompt and press Enter, or click a table ' +
          'on the right to answer with its name. Ctrl+D ends the console input.',
      tables: 'Tables',
      dropHere: 'Drop score tables here, or choose them:',
      filesHint: 'Click a table to give its name as the answer. ' +
          'The report the run writes is added here too.',
      remove: 'Remove',
      check: 'Check of the tables',
      checkHint: 'What tallyweave-check says of the tables before the merge, taken as A, B, C ' +
          'and D in the order you answer and then in the order listed. It is checked again ' +
          'whenever a table is added or removed and after each answer.',
      checkNothing: 'Add tables to have them checked before the merge.',
      report: 'Report',
      download: 'Download {name}',
      newRun: 'New run',
      saveTranscript: 'Save transcript',
      offline: 'This page works without a network: it loads nothing and sends nothing.',
      loading: 'Loading…',
      running: 'Running…',
      awaiting: 'Waiting for your answer',
      ended: 'The run ended with exit status {status}.',
      notEncodable: '“{name}” cannot be named in Shift_JIS (code page 932); rename it first.',
      noMemory: '“{name}” does not fit in the page’s memory.',
      failed: 'The program stopped unexpectedly: {reason}',
      stopped: 'The program stopped; reload the page to start again.',
    },
    ja: {
      lead: '最大 4 つの試験の成績表を 1 つの統合表にまとめます。データはこのコンピューターの外に出ません。',
      dialogue: '対話',
      answerHint: 'プロンプトの後ろに答えを入力して Enter を押してください。右の成績ファイルを' +
          'クリックすると、その名前で答えます。Ctrl+D でコンソール入力を終えます。',
      tables: '成績ファイル',
      dropHere: '成績ファイルをここにドロップするか、選んでください:',
      filesHint: 'ファイルをクリックすると、その名前を答えにします。実行で書かれた統合表もここに加わります。',
      remove: '削除',
      check: '成績ファイルの点検',
      checkHint: '統合の前に、tallyweave-check が成績ファイルについて指摘することです。答えた順、' +
          'その後は一覧の順に A、B、C、D として点検します。ファイルを加えたり削除したりする' +
          'たびと、答えるたびに点検し直します。',
      checkNothing: '成績ファイルを加えると、統合の前に点検します。',
      report: '統合表',
      download: '{name} をダウンロード',
      newRun: '新しく実行',
      saveTranscript: '対話を保存',
      offline: 'このページはネットワークなしで動きます。何も読み込まず、何も送信しません。',
      loading: '読み込み中…',
      running: '実行中…',
      awaiting: '入力を待っています',
      ended: '終了しました（終了コード {status}）。',
      notEncodable: '「{name}」は Shift_JIS（コードページ 932）で表せない名前です。名前を変えてください。',
      noMemory: '「{name}」はページのメモリーに入りません。',
      failed: 'プログラムが異常終了しました: {reason}',
      stopped: 'プログラムが止まりました。ページを読み込み直してください。',
    },
  };

  // Text to CP932 bytes, as a Japanese Windows console passes typed text to
  // a program. The table is the browser's own Shift_JIS decoder run
  // backwards; where several codes decode to one character, the one Windows
  // writes wins (NEC row 13 and the IBM extensions before the NEC-selected
  // copies of the IBM extensions).
  const Cp932 = (() => {
    let table = null;
    const leadOrder = () => {
      const leads = [];
      for (let lead = 0x81; lead <= 0x9f; ++lead) leads.push(lead);
      for (let lead = 0xe0; lead <= 0xec; ++lead) leads.push(lead);
      for (let lead = 0xfa; lead <= 0xfc; ++lead) leads.push(lead);
      for (let lead = 0xed; lead <= 0xf9; ++lead) leads.push(lead);
      return leads;
    };
    const build = () => {
      table = new Map();
      const decoder = new TextDecoder('shift_jis');
      for (let byte = 0xa1; byte <= 0xdf; ++byte) {
        table.set(decoder.decode(Uint8Array.of(byte)), [byte]);
      }
      for (const lead of leadOrder()) {
        for (let trail = 0x40; trail <= 0xfc; ++trail) {
          if (trail === 0x7f) continue;
          const text = decoder.decode(Uint8Array.of(lead, trail));
          if (text.length === 1 && text !== '\ufffd' && !table.has(text)) {
            table.set(text, [lead, trail]);
          }
        }
      }
      // Characters that other systems use for the same glyphs.
      const aliases = [['\u00a5', '\\'], ['\u203e', '~'], ['\u2212', '\uff0d'],
        ['\u301c', '\uff5e'], ['\u2016', '\u2225'], ['\u00a2', '\uffe0'], ['\u00a3', '\uffe1'],
        ['\u00ac', '\uffe2']];
      for (const [character, same] of aliases) {
        table.set(character, same.charCodeAt(0) < 0x80 ? [same.charCodeAt(0)] : table.get(same));
      }
    };
    // {bytes, exact}: exact is false when a character had no code (it
    // becomes "?", as on the console).
    const encode = (text) => {
      if (table === null) build();
      const bytes = [];
      let exact = true;
      for (const character of text) {
        const code = character.codePointAt(0);
        if (code < 0x80) {
          bytes.push(code);
        } else if (table.has(character)) {
          bytes.push(...table.get(character));
        } else {
          bytes.push(0x3f);
          exact = false;
        }
      }
      return {bytes: Uint8Array.from(bytes), exact};
    };
    return {encode};
  })();

  const $ = (selector) => document.querySelector(selector);
  const consoleView = $('#console');
  const fileList = $('#file-list');
  const statusView = $('#status');

  let language = (navigator.language || '').toLowerCase().startsWith('ja') ? 'ja' : 'en';
  const say = (key, values = {}) =>
    LABELS[language][key].replace(/\{(\w+)\}/g, (_, name) => values[name] ?? '');

  // Everything a run shows, and what the page holds between runs.
  let moduleReady;
  const page = {
    module: null,
    ready: new Promise((resolve) => { moduleReady = resolve; }),
    files: new Map(),   // display name -> {nameBytes, written}, in list order
    checkChunks: null,  // the check's text as it comes, UTF-8
    checkScheduled: false,
    running: false,
    answerWanted: null,  // resolves the pending console read with bytes, or null at the end
    pendingInput: new Uint8Array(0),
    inputEnded: false,
    abandoning: false,
    decoders: null,
    transcript: '',
    report: null,        // {name, bytes} of the file this run wrote
    downloadUrl: null,
    lastStatus: null,
  };

  function setState(state) {
    document.body.dataset.state = state;
    const texts = {loading: say('loading'), running: say('running'), awaiting: say('awaiting'),
      ended: say('ended', {status: page.lastStatus}), stopped: say('stopped')};
    statusView.textContent = texts[state] || '';
  }

  function applyLanguage() {
    document.documentElement.lang = language;
    for (const element of document.querySelectorAll('[data-label]')) {
      element.textContent = say(element.dataset.label);
    }
    for (const button of document.querySelectorAll('[data-language]')) {
      button.setAttribute('aria-pressed', String(button.dataset.language === language));
    }
    for (const button of fileList.querySelectorAll('.remove')) {
      button.title = say('remove');
      button.setAttribute('aria-label', say('remove'));
    }
    if (page.report) $('#download').textContent = say('download', {name: page.report.name});
    setState(document.body.dataset.state);
    scheduleCheck();
  }

  // The table check, in the page's language, over the tables the run has
  // been given and (while it may ask for more) the listed tables it has not
  // been given. Done once whatever asked for it has finished, never while
  // the run itself is going.
  function scheduleCheck() {
    if (page.checkScheduled) return;
    page.checkScheduled = true;
    setTimeout(() => {
      page.checkScheduled = false;
      check();
    }, 0);
  }

  function check() {
    if (!page.module || page.stopped) return;
    const listed = [...page.files.values()].filter((file) => !file.written);
    const names = new Uint8Array(listed.reduce((size, file) => size + file.nameBytes.length + 1, 0));
    let at = 0;
    for (const {nameBytes} of listed) {
      names.set(nameBytes, at);
      at += nameBytes.length + 1;  // a zero byte ends each name
    }
    page.checkChunks = [];
    const status = withBytes([names], (pointer) =>
      page.module._tw_web_check(language === 'en' ? 1 : 0, pointer, names.length));
    const text = status < 0 ? say('checkNothing') :
        new TextDecoder('utf-8').decode(concatenate(page.checkChunks));
    page.checkChunks = null;
    $('#check-output').textContent = text;
    $('#check').dataset.status = String(status);
  }

  function concatenate(chunks) {
    const all = new Uint8Array(chunks.reduce((size, chunk) => size + chunk.length, 0));
    let at = 0;
    for (const chunk of chunks) {
      all.set(chunk, at);
      at += chunk.length;
    }
    return all;
  }

  function checkText(bytes) {
    if (page.checkChunks) page.checkChunks.push(bytes);
  }

  // Console output: the program's CP932 bytes, decoded as they arrive.
  function show(text, className) {
    if (text === '') return;
    page.transcript += text;
    const span = document.createElement('span');
    if (className) span.className = className;
    span.textContent = text;
    const input = $('#answer');
    consoleView.insertBefore(span, input ? input : null);
    consoleView.scrollTop = consoleView.scrollHeight;
  }

  function writeConsole(stream, bytes) {
    if (page.abandoning) return;
    const text = page.decoders[stream].decode(bytes, {stream: true}).replace(/\r\n?/g, '\n');
    show(text, stream === 2 ? 'error' : '');
  }

  // A console read: the rest of the last answer, else the next answer.
  async function readConsole(buffer, capacity) {
    if (page.pendingInput.length === 0 && !page.inputEnded) {
      const answer = await askForAnswer();
      if (answer === null) {
        page.inputEnded = true;
      } else {
        page.pendingInput = answer;
      }
    }
    if (page.pendingInput.length === 0) return 0;
    const count = Math.min(capacity, page.pendingInput.length);
    page.module.HEAPU8.set(page.pendingInput.subarray(0, count), buffer);
    page.pendingInput = page.pendingInput.slice(count);
    return count;
  }

  function askForAnswer() {
    return new Promise((resolve) => {
      page.answerWanted = resolve;
      const input = document.createElement('input');
      input.id = 'answer';
      input.type = 'text';
      input.autocomplete = 'off';
      input.spellcheck = false;
      input.addEventListener('keydown', (event) => {
        // The Return that ends an input method's composition is not an
        // answer (Safari reports it with key code 229 only).
        if (event.key === 'Enter' && !event.isComposing && event.keyCode !== 229) {
          event.preventDefault();
          answer(input.value);
        } else if (event.key === 'd' && event.ctrlKey && input.value === '') {
          event.preventDefault();
          endInput();
        }
      });
      consoleView.appendChild(input);
      setState('awaiting');
      // The run has taken in every answer so far.
      scheduleCheck();
      input.focus({preventScroll: true});
      consoleView.scrollTop = consoleView.scrollHeight;
    });
  }

  function takeAnswerWanted() {
    const resolve = page.answerWanted;
    page.answerWanted = null;
    const input = $('#answer');
    if (input) input.remove();
    if (resolve) setState('running');
    return resolve;
  }

  // Gives `text` as the answer: echoed behind the prompt as a console
  // would, then passed to the program as CP932 with a line end.
  function answer(text) {
    const resolve = takeAnswerWanted();
    if (!resolve) return;
    show(text + '\n', 'answer');
    const {bytes} = Cp932.encode(text);
    const line = new Uint8Array(bytes.length + 1);
    line.set(bytes);
    line[bytes.length] = 0x0a;
    resolve(line);
  }

  function endInput() {
    const resolve = takeAnswerWanted();
    if (resolve) resolve(null);
  }

  function fileWritten(nameBytes, bytes) {
    if (page.abandoning) return;
    const name = new TextDecoder('shift_jis').decode(nameBytes);
    page.report = {name, bytes};
    listFile(name, nameBytes, true);
    showReport();
  }

  function runEnded(status) {
    page.running = false;
    page.lastStatus = status;
    for (const stream of [1, 2]) writeConsole(stream, new Uint8Array(0));
    if (page.abandoning) {
      page.abandoning = false;
      startRun();
      return;
    }
    document.body.dataset.exitStatus = String(status);
    setState('ended');
    scheduleCheck();
  }

  function startRun() {
    consoleView.textContent = '';
    page.transcript = '';
    page.pendingInput = new Uint8Array(0);
    page.inputEnded = false;
    page.report = null;
    $('#report').hidden = true;
    delete document.body.dataset.exitStatus;
    page.decoders = {1: new TextDecoder('shift_jis'), 2: new TextDecoder('shift_jis')};
    page.running = true;
    setState('running');
    page.module._tw_web_run();
  }

  function newRun() {
    if (!page.module || page.stopped) return;
    if (!page.running) {
      startRun();
      return;
    }
    // The run in progress ends as at the end of the console input, unseen,
    // and the new one starts once it has closed its files.
    page.abandoning = true;
    endInput();
  }

  // The report: a download under its own name, byte for byte, and a table.
  function showReport() {
    const {name, bytes} = page.report;
    if (page.downloadUrl) URL.revokeObjectURL(page.downloadUrl);
    page.downloadUrl = URL.createObjectURL(new Blob([bytes], {type: 'application/octet-stream'}));
    const link = $('#download');
    link.href = page.downloadUrl;
    link.download = name;
    link.textContent = say('download', {name});
    const table = $('#report-table');
    table.textContent = '';
    const lines = new TextDecoder('shift_jis').decode(bytes).split('\r\n');
    if (lines[lines.length - 1] === '') lines.pop();
    const rows = lines.map((line) => line.split(','));
    const width = Math.max(...rows.map((fields) => fields.length));
    for (const fields of rows) {
      const row = table.insertRow();
      for (const field of fields) {
        const cell = row.insertCell();
        cell.textContent = field.trim();
        if (/^\s*-?[\d.]+\s*$/.test(field)) cell.className = 'number';
      }
      // The header lines are single texts across the whole table.
      if (fields.length === 1) row.cells[0].colSpan = width;
    }
    $('#report').hidden = false;
  }

  function saveTranscript() {
    const blob = new Blob(['\ufeff' + page.transcript.replace(/\n/g, '\r\n')],
        {type: 'text/plain;charset=utf-8'});
    const link = document.createElement('a');
    link.href = URL.createObjectURL(blob);
    link.download = 'tallyweave-transcript.txt';
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 60000);
  }

  // Bytes into the module's memory for one call.
  function withBytes(arrays, call) {
    const module = page.module;
    const pointers = arrays.map((bytes) => {
      const pointer = module._malloc(Math.max(bytes.length, 1));
      module.HEAPU8.set(bytes, pointer);
      return pointer;
    });
    try {
      return call(...pointers);
    } finally {
      pointers.forEach((pointer) => module._free(pointer));
    }
  }

  function showProblem(text) {
    const problem = $('#file-problem');
    problem.textContent = text;
    problem.hidden = text === '';
  }

  async function addFiles(fileObjects) {
    await page.ready;
    showProblem('');
    for (const file of fileObjects) {
      const {bytes: nameBytes, exact} = Cp932.encode(file.name);
      if (!exact) {
        showProblem(say('notEncodable', {name: file.name}));
        continue;
      }
      const bytes = new Uint8Array(await file.arrayBuffer());
      const stored = withBytes([nameBytes, bytes], (name, data) =>
        page.module._tw_web_put_file(name, nameBytes.length, data, bytes.length));
      if (!stored) {
        showProblem(say('noMemory', {name: file.name}));
        continue;
      }
      listFile(file.name, nameBytes, false);
    }
    scheduleCheck();
  }

  function listFile(name, nameBytes, written) {
    let item = [...fileList.children].find((element) => element.dataset.name === name);
    if (!item) {
      item = document.createElement('li');
      item.dataset.name = name;
      const pick = document.createElement('button');
      pick.type = 'button';
      pick.className = 'file-name';
      pick.textContent = name;
      pick.addEventListener('click', () => answer(name));
      const remove = document.createElement('button');
      remove.type = 'button';
      remove.className = 'remove';
      remove.textContent = '×';
      remove.title = say('remove');
      remove.setAttribute('aria-label', say('remove'));
      remove.addEventListener('click', () => {
        withBytes([nameBytes], (pointer) => page.module._tw_web_remove_file(pointer,
            nameBytes.length));
        item.remove();
        page.files.delete(name);
        scheduleCheck();
      });
      item.append(pick, remove);
      fileList.appendChild(item);
    }
    item.classList.toggle('written', written);
    page.files.set(name, {nameBytes, written});
  }

  function watchDrops() {
    const zone = $('#drop-zone');
    const over = (on) => (event) => {
      event.preventDefault();
      zone.classList.toggle('over', on);
    };
    document.addEventListener('dragover', over(true));
    document.addEventListener('dragleave', over(false));
    document.addEventListener('drop', (event) => {
      over(false)(event);
      if (event.dataTransfer) addFiles([...event.dataTransfer.files]);
    });
    $('#file-picker').addEventListener('change', (event) => {
      const picked = [...event.target.files];
      event.target.value = '';
      addFiles(picked);
    });
  }

  function start() {
    for (const button of document.querySelectorAll('[data-language]')) {
      button.addEventListener('click', () => {
        language = button.dataset.language;
        applyLanguage();
      });
    }
    $('#new-run').addEventListener('click', newRun);
    $('#save-transcript').addEventListener('click', saveTranscript);
    watchDrops();
    applyLanguage();
    setState('loading');
    const hooks = {readConsole, writeConsole, fileWritten, runEnded, checkText};
    TallyWeave({
      page: hooks,
      wasmBinary: Uint8Array.from(atob(TW_WASM_BASE64), (character) => character.charCodeAt(0)),
      print: () => {},
      printErr: () => {},
      onAbort: stopped,
    }).then((module) => {
      page.module = module;
      moduleReady();
      startRun();
    }, stopped);
  }

  // The module could not start (a browser without WebAssembly, say) or
  // stopped on a fault of its own: said once, on the console.
  function stopped(reason) {
    if (page.stopped) return;
    page.stopped = true;
    page.running = false;
    show('\n' + say('failed', {reason}) + '\n', 'error');
    setState('stopped');
  }

  start();
})();
