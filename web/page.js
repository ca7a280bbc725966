// The page around the program: it shows the console dialogue, lists the
// tables the user adds and offers the report the run writes. The program
// itself runs in a worker (worker.js), so the page answers clicks and keys
// at every moment, whatever size of table is being read or checked.
// Everything stays in this page: nothing is sent or fetched.
(() => {
  'use strict';
  const LABELS = {
    en: {
      lead: 'Merges the score tables of up to {tableCount} examinations into one report. ' +
          'Everything stays on this computer.',
      language: 'Language',
      dialogue: 'Dialogue',
      answer: 'Answer',
      answerHint: 'Type each answer behind its prompt and press Enter, or click a table ' +
          'in the list of tables to answer with its name. Ctrl+D ends the console input.',
      tables: 'Tables',
      dropHere: 'Drop score tables here, or choose them:',
      filesHint: 'Click a table to give its name as the answer. ' +
          'The report the run writes is added here too.',
      adding: 'Reading {name}…',
      remove: 'Remove {name}',
      check: 'Check of the tables',
      checkHint: 'What tallyweave-check says of the tables before the merge, taken as ' +
          '{tableLetters} in the order you answer and then in the order listed. It is checked ' +
          'again whenever a table is added or removed and after each answer.',
      checkLines: 'What the check says, table by table',
      checkNothing: 'Add tables to have them checked before the merge.',
      checking: 'Checking the tables…',
      fix: 'Write corrected copies',
      fixHint: 'Adds a corrected copy of each table whose findings need no judgement to the ' +
          'tables (name.fixed.csv); answer the copies in place of the tables.',
      fixed: 'Corrected copies added to the tables: {names}. Answer them in place of the ' +
          'tables they copy.',
      // The check speaks of its command-line option; here a button does it.
      fixPhrases: [[' (--fix does this)', ' (the button below does this)'],
        ['tallyweave-check --fix writes corrected copies', 'the button below writes corrected copies']],
      // The check speaks of a console program run in a folder; the page's
      // report goes to its own list.
      reportFolder: [' (written in the folder tallyweave starts in)',
        ' (added to the list of tables on this page)'],
      report: 'Report',
      reportTable: 'The report as a table',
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
      lead: '最大 {tableCount} つの試験の成績表を 1 つの統合表にまとめます。データはこのコンピューターの外に出ません。',
      language: '言語',
      dialogue: '対話',
      answer: '答え',
      answerHint: 'プロンプトの後ろに答えを入力して Enter を押してください。成績ファイルの一覧で' +
          'ファイルをクリックすると、その名前で答えます。Ctrl+D でコンソール入力を終えます。',
      tables: '成績ファイル',
      dropHere: '成績ファイルをここにドロップするか、選んでください:',
      filesHint: 'ファイルをクリックすると、その名前を答えにします。実行で書かれた統合表もここに加わります。',
      adding: '{name} を読み込んでいます…',
      remove: '{name} を削除',
      check: '成績ファイルの点検',
      checkHint: '統合の前に、tallyweave-check が成績ファイルについて指摘することです。答えた順、' +
          'その後は一覧の順に {tableLetters} として点検します。ファイルを加えたり削除したりする' +
          'たびと、答えるたびに点検し直します。',
      checkLines: '成績ファイルごとの点検結果',
      checkNothing: '成績ファイルを加えると、統合の前に点検します。',
      checking: '成績ファイルを点検しています…',
      fix: '直した写しを作る',
      fixHint: '判断なしで直せる指摘のある成績ファイルを直した写し（名前.fixed.csv）を作り、' +
          '成績ファイルの一覧に加えます。元のファイルの代わりに写しを答えてください。',
      fixed: '直した写しを成績ファイルに加えました: {names}。元のファイルの代わりに答えてください。',
      fixPhrases: [['（--fix で直せます）', '（下のボタンで直せます）'],
        ['tallyweave-check --fix で直した写しを書けます', '下のボタンで直した写しを作れます']],
      reportFolder: ['（tallyweave を起動するフォルダーに書かれます）',
        '（このページの成績ファイルの一覧に加わります）'],
      report: '統合表',
      reportTable: '統合表の内容',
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

  const $ = (selector) => document.querySelector(selector);
  const consoleView = $('#console');
  const fileList = $('#file-list');
  const statusView = $('#status');

  let language = (navigator.language || '').toLowerCase().startsWith('ja') ? 'ja' : 'en';

  // The tables the program takes, as the worker learns their letters from
  // it: how the labels count and list them in each language.
  let tableLetters = null;
  const TABLES = {
    en: {
      count: (count) => ['no', 'one', 'two', 'three', 'four', 'five', 'six', 'seven', 'eight',
        'nine', 'ten'][count] ?? String(count),
      list: (letters) => letters.length < 2 ? letters.join('') :
        letters.slice(0, -1).join(', ') + ' and ' + letters[letters.length - 1],
    },
    ja: {count: String, list: (letters) => letters.join('、')},
  };
  const tableValues = () => tableLetters === null ? {} : {
    tableCount: TABLES[language].count(tableLetters.length),
    tableLetters: TABLES[language].list([...tableLetters]),
  };
  // A label that speaks of the tables waits until their letters are known.
  const say = (key, values = {}) => {
    const all = {...tableValues(), ...values};
    const text = LABELS[language][key];
    if (/\{table(Count|Letters)\}/.test(text) && tableLetters === null) return '';
    return text.replace(/\{(\w+)\}/g, (_, name) => all[name] ?? '');
  };

  // Everything a run shows, and what the page holds between runs.
  const page = {
    worker: null,
    ready: false,
    whenReady: [],       // what waits for the worker to be ready
    files: new Map(),    // display name -> {nameBytes, written}, in list order
    adding: new Map(),   // id of an 'add' the worker has not answered -> its resolve
    nextId: 1,
    check: {inFlight: false, again: false, id: 0, copies: null, fixed: null},
    running: false,
    awaiting: false,     // the run waits for an answer
    abandoning: false,
    stopped: false,
    decoders: null,
    transcript: '',
    report: null,        // {name, bytes} of the file this run wrote
    downloadUrl: null,
    lastStatus: null,
    reportRendering: 0,  // bumped to abandon a report table being built
  };

  const send = (message) => page.worker.postMessage(message);

  function setState(state) {
    document.body.dataset.state = state;
    const texts = {loading: say('loading'), running: say('running'), awaiting: say('awaiting'),
      ended: say('ended', {status: page.lastStatus}), stopped: say('stopped')};
    statusView.textContent = texts[state] || '';
  }

  function applyLanguage() {
    showLabels();
    requestCheck();
  }

  function showLabels() {
    document.documentElement.lang = language;
    for (const element of document.querySelectorAll('[data-label]')) {
      const text = say(element.dataset.label);
      if (element.dataset.labelFor) {
        element.setAttribute(element.dataset.labelFor, text);
      } else {
        element.textContent = text;
      }
    }
    for (const button of document.querySelectorAll('[data-language]')) {
      button.setAttribute('aria-pressed', String(button.dataset.language === language));
    }
    for (const item of fileList.children) {
      const remove = item.querySelector('.remove');
      remove.title = say('remove', {name: item.dataset.name});
      remove.setAttribute('aria-label', remove.title);
    }
    $('#answer')?.setAttribute('aria-label', say('answer'));
    if (page.report) $('#download').textContent = say('download', {name: page.report.name});
    setState(document.body.dataset.state);
  }

  // The table check, in the page's language, over the tables the run has
  // been given and (while it may ask for more) the listed tables it has not
  // been given. The worker does it between the run's steps; one check at a
  // time, and a check asked for while one is going is done once after it.
  function requestCheck() {
    if (!page.ready || page.stopped) return;
    if (page.check.inFlight) {
      page.check.again = true;
      return;
    }
    page.check.inFlight = true;
    page.check.again = false;
    $('#check').setAttribute('aria-busy', 'true');
    sendCheck(false);
  }

  function sendCheck(fix) {
    const listed = [...page.files.values()].filter((file) => !file.written)
        .map((file) => file.nameBytes);
    // The check's own arguments; the page's choice of tables follows them.
    const options = language === 'en' ? ['--english'] : [];
    if (fix) options.push('--fix');
    send({type: 'check', id: ++page.check.id, options, listed, fix});
  }

  // The button beside the findings: the check writes its corrected copies,
  // which join the tables, and checks again.
  function writeCopies() {
    if (!page.ready || page.stopped || page.check.inFlight) return;
    page.check.inFlight = true;
    page.check.copies = [];
    $('#check').setAttribute('aria-busy', 'true');
    sendCheck(true);
  }

  function copyWritten({nameBytes}) {
    const name = new TextDecoder('shift_jis').decode(nameBytes);
    listFile(name, nameBytes, false);
    page.check.copies?.push(name);
  }

  function checked({status, text, fix, fixable}) {
    page.check.inFlight = false;
    if (fix) {
      // What the fix says: the copies added, or why none was written (the
      // check's own lines after its verdict).
      const copies = page.check.copies ?? [];
      page.check.copies = null;
      const why = text.replace(/\n$/, '').split('\n').slice(-1)[0];
      page.check.fixed = copies.length > 0 ? say('fixed', {names: copies.join(', ')}) : why;
      requestCheck();
      return;
    }
    if (page.check.again) {
      requestCheck();  // what this check says is already out of date
      return;
    }
    $('#check').removeAttribute('aria-busy');
    showCheck(status, status < 0 ? say('checkNothing') : text, fixable);
  }

  // The fix button, when a copy would mend something, and what the last
  // fix did.
  function showCheckActions(status, fixable) {
    const actions = $('#check-actions');
    actions.textContent = '';
    if (page.check.fixed) {
      const done = document.createElement('p');
      done.className = 'fixed';
      done.setAttribute('role', 'status');
      done.textContent = page.check.fixed;
      actions.appendChild(done);
      page.check.fixed = null;
    }
    if (status !== 1 || !(fixable > 0)) return;
    const button = document.createElement('button');
    button.type = 'button';
    button.id = 'write-copies';
    button.textContent = say('fix');
    button.addEventListener('click', writeCopies);
    const hint = document.createElement('p');
    hint.className = 'hint';
    hint.textContent = say('fixHint');
    actions.append(button, hint);
  }

  // The check's verdict first, then its lines in order, the findings
  // marked apart from the tables' counts.
  const COUNT_LINE = /^ {2}(\d+ 行: \d+ 件を読み込み|lines: \d+; records stored: )/;
  function showCheck(status, text, fixable = 0) {
    const [folderText, pageText] = LABELS[language].reportFolder;
    let shown = text.replace(folderText, pageText);
    for (const [option, button] of LABELS[language].fixPhrases) shown = shown.split(option).join(button);
    const lines = shown.replace(/\n$/, '').split('\n');
    const verdict = lines.pop();
    $('#check').dataset.status = String(status);
    $('#check-summary').textContent = verdict;
    const output = $('#check-output');
    output.textContent = '';
    for (const line of lines) {
      const shown = document.createElement('span');
      shown.textContent = line + '\n';
      shown.className = COUNT_LINE.test(line) ? 'counts' :
          /^ {2}/.test(line) ? 'finding' : 'heading';
      output.appendChild(shown);
    }
    output.hidden = lines.length === 0;
    showCheckActions(status, fixable);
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

  // The run waits for an answer: a field behind the prompt takes it.
  function awaitAnswer() {
    page.awaiting = true;
    const input = document.createElement('input');
    input.id = 'answer';
    input.type = 'text';
    input.autocomplete = 'off';
    input.spellcheck = false;
    input.setAttribute('aria-label', say('answer'));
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
    requestCheck();
    input.focus({preventScroll: true});
    consoleView.scrollTop = consoleView.scrollHeight;
  }

  // True when the run was waiting for an answer, which it now gets.
  function takeAwaiting() {
    if (!page.awaiting) return false;
    page.awaiting = false;
    $('#answer')?.remove();
    setState('running');
    return true;
  }

  // Gives `text` as the answer: echoed behind the prompt as a console
  // would, then passed to the program, which reads it as CP932 with a line
  // end.
  function answer(text) {
    if (!takeAwaiting()) return;
    show(text + '\n', 'answer');
    send({type: 'answer', text});
  }

  function endInput() {
    if (takeAwaiting()) send({type: 'answer', text: null});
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
    requestCheck();
    // Where a keyboard user goes next: the report, else a new run.
    (page.report ? $('#download') : $('#new-run')).focus();
  }

  function startRun() {
    consoleView.textContent = '';
    page.transcript = '';
    page.report = null;
    ++page.reportRendering;
    $('#report').hidden = true;
    delete document.body.dataset.exitStatus;
    page.decoders = {1: new TextDecoder('shift_jis'), 2: new TextDecoder('shift_jis')};
    page.running = true;
    setState('running');
    send({type: 'run'});
  }

  function newRun() {
    if (!page.ready || page.stopped) return;
    if (!page.running) {
      startRun();
      return;
    }
    // The run in progress ends as at the end of the console input, unseen,
    // and the new one starts once it has closed its files.
    page.abandoning = true;
    endInput();
  }

  // The report: a download under its own name, byte for byte, and a table,
  // built a slice of rows at a time so that a report at capacity never
  // holds up the page.
  const ROWS_PER_SLICE = 200;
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
    const rendering = ++page.reportRendering;
    const addRows = (from) => {
      if (rendering !== page.reportRendering) return;
      for (const fields of rows.slice(from, from + ROWS_PER_SLICE)) {
        const row = table.insertRow();
        for (const field of fields) {
          const cell = row.insertCell();
          cell.textContent = field.trim();
          if (/^\s*-?[\d.]+\s*$/.test(field)) cell.className = 'number';
        }
        // The header lines are single texts across the whole table.
        if (fields.length === 1) row.cells[0].colSpan = width;
      }
      if (from + ROWS_PER_SLICE < rows.length) {
        setTimeout(() => addRows(from + ROWS_PER_SLICE), 0);
      } else {
        table.dataset.rows = String(rows.length);
      }
    };
    delete table.dataset.rows;
    addRows(0);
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

  function showProblem(text) {
    const problem = $('#file-problem');
    problem.textContent = text;
    problem.hidden = text === '';
  }

  const workerReady = () => new Promise((resolve) => {
    if (page.ready) resolve();
    else page.whenReady.push(resolve);
  });

  // Each file is read by the worker, straight from the browser's file into
  // the program's memory, under its name in CP932 as a Japanese Windows
  // console would pass it; the page never holds its bytes.
  async function addFiles(fileObjects) {
    await workerReady();
    showProblem('');
    for (const file of fileObjects) {
      $('#file-progress').textContent = say('adding', {name: file.name});
      const id = page.nextId++;
      const {nameBytes, stored} = await new Promise((resolve) => {
        page.adding.set(id, resolve);
        send({type: 'add', id, file});
      });
      $('#file-progress').textContent = '';
      if (nameBytes === null) {
        showProblem(say('notEncodable', {name: file.name}));
        continue;
      }
      if (!stored) {
        showProblem(say('noMemory', {name: file.name}));
        continue;
      }
      listFile(file.name, nameBytes, false);
    }
    requestCheck();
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
      remove.title = say('remove', {name});
      remove.setAttribute('aria-label', remove.title);
      remove.addEventListener('click', () => {
        send({type: 'remove', nameBytes});
        item.remove();
        page.files.delete(name);
        requestCheck();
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

  // What the worker says.
  const fromWorker = {
    ready: ({tableLetters: letters}) => {
      page.ready = true;
      tableLetters = letters;
      showLabels();
      page.whenReady.splice(0).forEach((resolve) => resolve());
      startRun();
    },
    stopped: ({reason}) => stopped(reason),
    awaiting: awaitAnswer,
    console: ({stream, bytes}) => writeConsole(stream, bytes),
    written: ({nameBytes, bytes}) => fileWritten(nameBytes, bytes),
    copy: copyWritten,
    ended: ({status}) => runEnded(status),
    added: ({id, nameBytes, stored}) => {
      const resolve = page.adding.get(id);
      page.adding.delete(id);
      resolve?.({nameBytes, stored});
    },
    checked,
  };

  function startWorker() {
    // A browser without WebAssembly gets no further than this.
    if (typeof WebAssembly !== 'object') throw new Error('WebAssembly is not available');
    const source = new Blob([$('#worker-source').textContent], {type: 'text/javascript'});
    const url = URL.createObjectURL(source);
    page.worker = new Worker(url);
    page.whenReady.push(() => URL.revokeObjectURL(url));
    page.worker.onmessage = ({data}) => fromWorker[data.type](data);
    page.worker.onerror = (event) => {
      event.preventDefault();
      stopped(event.message || 'the worker failed');
    };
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
    showCheck(-1, say('checkNothing'));
    setState('loading');
    try {
      startWorker();
    } catch (error) {
      stopped(error);
    }
  }

  // The program could not start (a browser without WebAssembly, say) or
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
