// The page around the program: it shows the console dialogue, lists the
// tables the user adds and offers the report the run writes. The program
// itself runs in two workers (worker.js): one runs the dialogue, the other
// checks the tables beside it, so that the page answers clicks and keys at
// every moment and no answer ever waits for a check, whatever size of table
// is being read or checked. Everything stays in this page: nothing is sent
// or fetched.
(() => {
  'use strict';
  const LABELS = {
    en: {
      lead: 'Merges the score tables of up to {tableCount} examinations into one report. ' +
          'Everything stays on this computer.',
      language: 'Language',
      dialogue: 'Dialogue',
      answerTo: 'Answer to “{prompt}”',
      answerHint: 'Type each answer behind its prompt and press Enter, or click a table ' +
          'in the list of tables to answer with its name. Ctrl+D ends the console input.',
      tables: 'Tables',
      dropHere: 'Drop score tables here, or choose them:',
      filesHint: 'Click a table to give its name as the answer (after a run, to start a new ' +
          'one with it as table A). The report the run writes is added here too.',
      adding: 'Reading {name}…',
      remove: 'Remove {name}',
      // What the page says of a file it was given, and what to do.
      folder: '“{name}” is a folder. Open it and drop or choose the score tables inside it.',
      workbook: '“{name}” is a spreadsheet workbook ({format}), not a CSV table. Open it in ' +
          'your spreadsheet program, save it with “Save As” → “CSV (Comma delimited)” and ' +
          'add the saved file.',
      unreadable: '“{name}” could not be read. If it is a folder, add the tables inside it; ' +
          'if another program holds it or it was moved, close that program or find the file, ' +
          'and add it again.',
      tooLarge: '“{name}” ({size}) does not fit in this page’s memory. Remove tables you no ' +
          'longer need and add it again, or merge it with the console program tallyweave.',
      notEncodable: '“{name}” cannot be named in Shift_JIS (code page 932); rename it first.',
      empty: '“{name}” is empty (0 bytes): merged, it adds no examinee. If that is not what ' +
          'you meant, save the table again and add it.',
      replaced: '“{name}” replaced the file of the same name in the list. To keep both, ' +
          'rename one of them and add it again.',
      tooMany: 'The program merges at most {tableCount} tables; {count} are listed. It merges ' +
          'the ones you answer; the check looks at {tableCount}, those answered first.',
      check: 'Check of the tables',
      checkHint: 'What tallyweave-check says of the tables before the merge, taken as ' +
          '{tableLetters} in the order you answer and then in the order listed. It is checked ' +
          'again whenever the tables to check change; the dialogue never waits for it.',
      checkLines: 'What the check says, table by table',
      checkNothing: 'Add tables to have them checked before the merge.',
      checking: 'Checking the tables…',
      checkProgress: 'Checking {name}: {percent}%',
      checkStopped: 'The check stopped unexpectedly ({reason}). The dialogue goes on; the ' +
          'tables are checked again when they change.',
      fix: 'Write corrected copies',
      fixHint: 'The findings that say “--fix” need no judgement: this button writes a ' +
          'corrected copy of each table they are in (name.fixed.csv), adds it to the tables and ' +
          'says which names to answer. Findings it mends: {mendable}.',
      fixRefused: 'No corrected copy was written:',
      // The check's verdict, from its figures.
      checkClean: 'No findings: the report will show what the tables say.',
      checkFindings: 'Findings: {causes} (places: {places}). The report will not show what ' +
          'the tables seem to say.',
      stops: {
        'before-tables': 'tallyweave will stop before it reads the tables: there will be no report.',
        'opening': 'tallyweave will stop when it cannot open table {letter}, before the report ' +
            'is complete.',
        'reading': 'tallyweave will stop while it reads {name}, before the report is complete.',
        'reading-line': 'tallyweave will stop at {name}, line {line}, before the report is ' +
            'complete.',
        'merging': 'tallyweave will stop while merging, before the report is complete.',
      },
      tableHeading: 'Table {letter}: {name}',
      formats: {'utf-8': 'UTF-8', 'utf-16le': 'UTF-16 (little-endian)',
        'utf-16be': 'UTF-16 (big-endian)', 'xlsx': 'an .xlsx workbook', 'ods': 'an .ods workbook',
        'zip': 'a zip archive', 'xls': 'an .xls workbook'},
      savedAs: 'Saved as {format}.',
      savedWithTabs: 'Its values are separated by tabs.',
      tableCounts: 'lines: {lines}; records stored: {records}; lines passed over: {passedOver}.',
      atLine: 'Line {line}',
      overAll: 'Over all tables',
      theRun: 'The run',
      totals: 'In all: records {records}, examinees {examinees}.',
      reportName: 'Report: {name} (added to the list of tables on this page)',
      reportReplaces: 'A file of that name is in the list; the run replaces it.',
      // After the copies: the names to answer, one click each.
      plan: 'Answer tallyweave with these names',
      planHint: 'Click each name when the dialogue asks for its table; the table asked for now ' +
          'is marked. The check looks at these tables.',
      planAnswer: 'Table {letter}: {name}',
      planAsked: 'asked now',
      downloadCopy: 'Download {name}',
      downloadCopies: 'Download all corrected copies',
      report: 'Report',
      reportTable: 'The report as a table',
      download: 'Download {name}',
      newRun: 'New run',
      saveTranscript: 'Save transcript',
      offline: 'This page works offline: it loads nothing and sends nothing.',
      loading: 'Loading…',
      running: 'Running…',
      awaiting: 'Waiting for your answer',
      ended: 'The run ended with exit status {status}.',
      // The closing words, after the console's own.
      closingDone: 'The report {name} is ready: download it below.',
      closingInputEnded: 'You ended the input (Ctrl+D) before the run was over, so no report ' +
          'was made. Press “New run” to merge again.',
      closingMissing: 'There is no table named “{name}”, so the run stopped and no report was ' +
          'made. Add that table, or press “New run” and answer with a name from the list.',
      closingInputError: 'The run stopped at a problem in a table or an answer (the console ' +
          'says which), and no report was made. Correct it and press “New run”.',
      closingFailure: 'The program could not go on (the console says why), and no report was ' +
          'made. Press “New run” to try again.',
      closingCutShort: 'The unfinished {name} was not kept.',
      failed: 'The program stopped unexpectedly: {reason}',
      stopped: 'The program stopped; reload the page to start again.',
    },
    ja: {
      lead: '最大 {tableCount} つの試験の成績表を 1 つの統合表にまとめます。データはこのコンピューターの外に出ません。',
      language: '言語',
      dialogue: '対話',
      answerTo: '「{prompt}」への答え',
      answerHint: 'プロンプトの後ろに答えを入力して Enter を押してください。成績ファイルの一覧で' +
          'ファイルをクリックすると、その名前で答えます。Ctrl+D でコンソール入力を終えます。',
      tables: '成績ファイル',
      dropHere: '成績ファイルをここにドロップするか、選んでください:',
      filesHint: 'ファイルをクリックすると、その名前を答えにします（実行の後なら、それを A として' +
          '新しく実行します）。実行で書かれた統合表もここに加わります。',
      adding: '{name} を読み込んでいます…',
      remove: '{name} を削除',
      folder: '「{name}」はフォルダーです。フォルダーを開き、中の成績ファイルをドロップするか選んでください。',
      workbook: '「{name}」は表計算ソフトのブック（{format}）で、CSV ファイルではありません。' +
          '表計算ソフトで開いて「名前を付けて保存」→「CSV (コンマ区切り)」で保存し、保存した' +
          'ファイルを加えてください。',
      unreadable: '「{name}」を読めませんでした。フォルダーなら中の成績ファイルを加えてください。' +
          'ほかのプログラムが開いているか移動したなら、そのプログラムを閉じるかファイルを探して' +
          'から加え直してください。',
      tooLarge: '「{name}」（{size}）はこのページのメモリーに入りません。要らない成績ファイルを' +
          '削除してから加え直すか、コンソール版の tallyweave で統合してください。',
      notEncodable: '「{name}」は Shift_JIS（コードページ 932）で表せない名前です。名前を変えてください。',
      empty: '「{name}」は空（0 バイト）です。統合しても受験者は加わりません。意図したもので' +
          'なければ、保存し直してから加えてください。',
      replaced: '「{name}」は一覧にある同じ名前のファイルと置き換えました。両方使うなら、' +
          '一方の名前を変えてから加えてください。',
      tooMany: 'プログラムが統合できるのは {tableCount} つまでで、一覧には {count} つあります。' +
          '統合するのは答えたファイルで、点検するのは答えたものを先にした {tableCount} つです。',
      check: '成績ファイルの点検',
      checkHint: '統合の前に、tallyweave-check が成績ファイルについて指摘することです。答えた順、' +
          'その後は一覧の順に {tableLetters} として点検します。点検する成績ファイルが変わる' +
          'たびに点検し直します。対話は点検を待ちません。',
      checkLines: '成績ファイルごとの点検結果',
      checkNothing: '成績ファイルを加えると、統合の前に点検します。',
      checking: '成績ファイルを点検しています…',
      checkProgress: '{name} を点検しています: {percent}%',
      checkStopped: '点検が異常終了しました（{reason}）。対話は続けられます。成績ファイルが' +
          '変わると点検し直します。',
      fix: '直した写しを作る',
      fixHint: '「--fix」とある指摘は判断なしで直せます。このボタンで、その指摘のある成績ファイルを' +
          '直した写し（名前.fixed.csv）を作って成績ファイルの一覧に加え、答える名前を示します。' +
          '直る指摘: {mendable} 件。',
      fixRefused: '直した写しは作っていません:',
      checkClean: '指摘はありません。統合表は表の見た目どおりになります。',
      checkFindings: '指摘 {causes} 件（{places} か所）: 統合表は表の見た目どおりにはなりません。',
      stops: {
        'before-tables': 'tallyweave は表を読む前に止まり、統合表はできません。',
        'opening': 'tallyweave は表 {letter} を開けずに止まり、統合表は完成しません。',
        'reading': 'tallyweave は {name} を読む途中で止まり、統合表は完成しません。',
        'reading-line': 'tallyweave は {name} の {line} 行目で止まり、統合表は完成しません。',
        'merging': 'tallyweave は統合の途中で止まり、統合表は完成しません。',
      },
      tableHeading: '表 {letter}: {name}',
      formats: {'utf-8': 'UTF-8', 'utf-16le': 'UTF-16（リトルエンディアン）',
        'utf-16be': 'UTF-16（ビッグエンディアン）', 'xlsx': '.xlsx のブック', 'ods': '.ods のブック',
        'zip': 'zip 書庫', 'xls': '.xls のブック'},
      savedAs: '{format} で保存されています。',
      savedWithTabs: '値はタブで区切られています。',
      tableCounts: '{lines} 行: {records} 件を読み込み、{passedOver} 行を読み飛ばします。',
      atLine: '{line} 行目',
      overAll: '表全体',
      theRun: '実行',
      totals: '合計: {records} 件、{examinees} 人',
      reportName: '統合表: {name}（このページの成績ファイルの一覧に加わります）',
      reportReplaces: '同じ名前のファイルが一覧にあります。統合すると置き換えられます。',
      plan: 'tallyweave には次の名前を答えてください',
      planHint: '対話がその表を尋ねたら、名前をクリックしてください。いま尋ねている表に印が付きます。' +
          '点検するのもこれらの成績ファイルです。',
      planAnswer: '表 {letter}: {name}',
      planAsked: 'いま尋ねています',
      downloadCopy: '{name} をダウンロード',
      downloadCopies: '直した写しをすべてダウンロード',
      report: '統合表',
      reportTable: '統合表の内容',
      download: '{name} をダウンロード',
      newRun: '新しく実行',
      saveTranscript: '対話を保存',
      offline: 'このページはオフラインで動きます。何も読み込まず、何も送信しません。',
      loading: '読み込み中…',
      running: '実行中…',
      awaiting: '入力を待っています',
      ended: '終了しました（終了コード {status}）。',
      closingDone: '統合表 {name} ができました。下からダウンロードしてください。',
      closingInputEnded: '実行の途中で入力を終えた（Ctrl+D）ので、統合表はできていません。' +
          'もう一度統合するには「新しく実行」を押してください。',
      closingMissing: '「{name}」という成績ファイルがないので実行が止まり、統合表はできていません。' +
          'そのファイルを加えるか、「新しく実行」を押して一覧にある名前で答えてください。',
      closingInputError: '成績ファイルか答えに問題があって実行が止まり（どこかはコンソールの' +
          'とおりです）、統合表はできていません。直してから「新しく実行」を押してください。',
      closingFailure: 'プログラムが続けられなくなって実行が止まり（わけはコンソールのとおりです）、' +
          '統合表はできていません。「新しく実行」でやり直してください。',
      closingCutShort: '書きかけの {name} は残していません。',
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
  const fill = (text, values) => text.replace(/\{(\w+)\}/g, (_, name) => values[name] ?? '');
  const say = (key, values = {}) => {
    const text = LABELS[language][key];
    if (/\{table(Count|Letters)\}/.test(text) && tableLetters === null) return '';
    return fill(text, {...tableValues(), ...values});
  };
  // A label of a group (such as the formats) by the check's id.
  const sayOf = (group, id, values = {}) => fill(LABELS[language][group][id] ?? id, values);

  const sjis = new TextDecoder('shift_jis');
  // A CP932 name as a key that compares byte for byte.
  const nameKey = (bytes) => String.fromCharCode(...bytes);

  // Everything a run shows, and what the page holds between runs.
  const page = {
    runner: null,        // the run's worker (startWorker)
    checker: null,       // the check's worker
    whenReady: [],       // what waits for the run's worker to be ready
    // display name -> {nameBytes, key, written, file, version}, in list
    // order; `file` (a File or Blob) is kept for the check's worker.
    files: new Map(),
    adding: new Map(),   // id of an 'add' the run's worker has not answered -> its resolve
    nextId: 1,
    nextVersion: 1,
    running: false,
    awaiting: false,     // the run waits for an answer
    abandoning: false,
    stopped: false,
    decoders: null,
    transcript: '',
    prompt: '',          // what the console showed since the last answer
    clickedAfterRun: null,  // a table clicked after a run: table A of the next
    // What the run in progress, or the last run, told of itself.
    run: null,
    report: null,        // {name, bytes, downloaded} of the report this run wrote whole
    downloadUrl: null,
    lastStatus: null,
    reportRendering: 0,  // bumped to abandon a report table being built
  };
  const freshRun = () => ({given: [], mayAsk: true, inputEnded: false, reportCreated: null,
    reportCreatedBytes: null, reportWritten: false});
  page.run = freshRun();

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
    labelAnswer();
    if (page.report) $('#download').textContent = say('download', {name: page.report.name});
    showTableCount();
    showClosing();
    showPlan();
    setState(document.body.dataset.state);
  }

  // ---- The workers.

  // Both workers run the same script with the same module; each is told
  // apart by its name. A worker that ends, whether by a fault it reports,
  // an error it throws or without a word, is said to have stopped, once,
  // and nothing it sends afterwards is shown.
  function startWorker(role, handlers, onStop) {
    const source = new Blob([$('#worker-source').textContent], {type: 'text/javascript'});
    const url = URL.createObjectURL(source);
    // A worker gone without a word (closed, or ended by the browser) lets
    // go of a lock that it takes before it is ready and holds for as long
    // as it lives; the page then gets the lock.
    const lock = `tallyweave-${role}-${Math.random().toString(36).slice(2)}`;
    const worker = new Worker(url, {name: `${role}:${lock}`});
    const held = {worker, ready: false, ended: false};
    const end = (reason) => {
      if (held.ended) return;
      held.ended = true;
      worker.terminate();
      onStop(reason);
    };
    worker.onmessage = ({data}) => {
      if (held.ended) return;
      if (data.type === 'ready') {
        held.ready = true;
        URL.revokeObjectURL(url);
        navigator.locks?.request(lock, () => end('the worker ended'));
      }
      if (data.type === 'stopped') {
        end(data.reason);
        return;
      }
      handlers[data.type](data);
    };
    worker.onerror = (event) => {
      event.preventDefault();
      end(event.message || 'the worker failed');
    };
    return held;
  }

  const send = (message) => page.runner.worker.postMessage(message);
  // The check's worker is told of the tables once it is ready, and then of
  // every change.
  const sendCheck = (message) => {
    if (page.checker?.ready) page.checker.worker.postMessage(message);
  };
  const addToCheck = (name, file) =>
    sendCheck({type: 'add', id: file.version, file: file.file, nameBytes: file.nameBytes, name});

  // What the run's worker says.
  const fromRunner = {
    ready: ({tableLetters: letters}) => {
      tableLetters = letters;
      showLabels();
      page.whenReady.splice(0).forEach((resolve) => resolve());
      startRun();
    },
    awaiting: awaitAnswer,
    console: ({stream, bytes}) => writeConsole(stream, bytes),
    tableNamed: ({nameBytes}) => {
      page.run.given.push(nameBytes);
      requestCheck();
    },
    tablesEnded: () => {
      page.run.mayAsk = false;
      requestCheck();
    },
    reportCreated: ({nameBytes}) => reportCreated(nameBytes),
    reportWritten: ({nameBytes, bytes}) => reportWritten(nameBytes, bytes),
    ended: ({status}) => runEnded(status),
    added: ({id, nameBytes, problem}) => {
      const resolve = page.adding.get(id);
      page.adding.delete(id);
      resolve?.({nameBytes, problem});
    },
  };

  // The program could not start (a browser without WebAssembly, say) or
  // stopped on a fault of its own: said once, on the console, and kept.
  function stopped(reason) {
    if (page.stopped) return;
    page.stopped = true;
    page.running = false;
    page.awaiting = false;
    $('#answer')?.remove();
    $('#file-progress').textContent = '';
    page.adding.forEach((resolve) => resolve({nameBytes: null, problem: 'stopped'}));
    page.adding.clear();
    show('\n' + say('failed', {reason}) + '\n', 'error');
    setState('stopped');
    $('#new-run').disabled = true;
  }

  // ---- The tables.

  function showProblems(problems) {
    const view = $('#file-problem');
    view.textContent = '';
    const list = document.createElement('ul');
    for (const text of problems) {
      const item = document.createElement('li');
      item.textContent = text;
      list.appendChild(item);
    }
    view.appendChild(list);
    view.hidden = problems.length === 0;
  }

  const workerReady = () => new Promise((resolve) => {
    if (page.runner?.ready) resolve();
    else page.whenReady.push(resolve);
  });

  // A size for a person: bytes in KB, MB or GB, one decimal.
  function sizeText(bytes) {
    const units = ['bytes', 'KB', 'MB', 'GB'];
    let unit = 0;
    let value = bytes;
    while (value >= 1000 && unit < units.length - 1) {
      value /= 1000;
      ++unit;
    }
    return unit === 0 ? `${value} ${units[0]}` : `${value.toFixed(1)} ${units[unit]}`;
  }

  // A spreadsheet's workbook by its first bytes: a zip (.xlsx, .ods) or
  // the compound file of the older .xls. The form named, or null.
  const ZIP = [0x50, 0x4b, 0x03, 0x04];
  const COMPOUND = [0xd0, 0xcf, 0x11, 0xe0, 0xa1, 0xb1, 0x1a, 0xe1];
  function workbookForm(name, head) {
    const starts = (magic) => magic.every((byte, at) => head[at] === byte);
    const extension = (name.match(/\.(\w+)$/)?.[1] ?? '').toLowerCase();
    if (starts(COMPOUND)) return '.xls';
    if (!starts(ZIP)) return null;
    return ['xlsx', 'xlsm', 'ods'].includes(extension) ? '.' + extension : '.xlsx / .ods';
  }

  // What a file given to the page is, before it is read: a problem to say,
  // or null when it is to be added.
  async function firstLook(file, entry) {
    if (entry?.isDirectory) return say('folder', {name: file.name});
    let head;
    try {
      head = new Uint8Array(await file.slice(0, COMPOUND.length).arrayBuffer());
    } catch {
      return say('unreadable', {name: file.name});
    }
    const form = workbookForm(file.name, head);
    return form ? say('workbook', {name: file.name, format: form}) : null;
  }

  // Each file is read by the run's worker, straight from the browser's file
  // into the program's memory, under its name in CP932 as a Japanese
  // Windows console would pass it; the page never holds its bytes. The
  // check's worker reads it from the browser when it checks it. Whatever is
  // given, each file gets a sentence when it is not simply added, and the
  // page goes on.
  async function addFiles(given) {
    await workerReady();
    const problems = [];
    showProblems(problems);
    // The tables are checked once all of them are in.
    ++check.held;
    try {
      await addEach(given, problems);
    } finally {
      --check.held;
      requestCheck();
    }
  }

  async function addEach(given, problems) {
    for (const {file, entry} of given) {
      if (page.stopped) break;
      let problem = await firstLook(file, entry);
      if (problem === null) {
        $('#file-progress').textContent = say('adding', {name: file.name});
        const id = page.nextId++;
        const added = await new Promise((resolve) => {
          page.adding.set(id, resolve);
          send({type: 'add', id, file});
        });
        $('#file-progress').textContent = '';
        problem = {
          name: say('notEncodable', {name: file.name}),
          memory: say('tooLarge', {name: file.name, size: sizeText(file.size)}),
          unreadable: say('unreadable', {name: file.name}),
          stopped: '',
        }[added.problem] ?? null;
        if (problem === null) {
          if (page.files.has(file.name)) problems.push(say('replaced', {name: file.name}));
          if (file.size === 0) problems.push(say('empty', {name: file.name}));
          listFile(file.name, added.nameBytes, {file});
        }
      }
      if (problem) problems.push(problem);
      showProblems(problems);
    }
  }

  // Lists a file, or marks the listed file of that name anew: a table the
  // check reads (`file`), or the report a run wrote (`written`).
  function listFile(name, nameBytes, {file = null, written = false} = {}) {
    let item = [...fileList.children].find((element) => element.dataset.name === name);
    if (!item) {
      item = document.createElement('li');
      item.dataset.name = name;
      const pick = document.createElement('button');
      pick.type = 'button';
      pick.className = 'file-name';
      pick.textContent = name;
      pick.addEventListener('click', () => pickFile(name));
      const remove = document.createElement('button');
      remove.type = 'button';
      remove.className = 'remove';
      remove.textContent = '×';
      remove.title = say('remove', {name});
      remove.setAttribute('aria-label', remove.title);
      remove.addEventListener('click', () => removeFile(item));
      item.append(pick, remove);
      fileList.appendChild(item);
    }
    item.classList.toggle('written', written);
    const listed = {nameBytes, key: nameKey(nameBytes), written, file, version: page.nextVersion++};
    page.files.set(name, listed);
    sendCheck({type: 'remove', nameBytes});
    if (file) addToCheck(name, listed);
    showTableCount();
    requestCheck();
  }

  // Removed, the file goes from both workers; the focus goes to the next
  // file's remove button, else the one before, else the file picker.
  function removeFile(item) {
    const next = item.nextElementSibling ?? item.previousElementSibling;
    unlist(item.dataset.name);
    (next?.querySelector('.remove') ?? $('#file-picker')).focus();
  }

  function unlist(name) {
    const {nameBytes} = page.files.get(name);
    send({type: 'remove', nameBytes});
    sendCheck({type: 'remove', nameBytes});
    fileList.querySelector(`li[data-name="${CSS.escape(name)}"]`).remove();
    page.files.delete(name);
    showTableCount();
    requestCheck();
  }

  // A table clicked: the answer to the prompt, or, once a run has ended,
  // table A of a new run.
  function pickFile(name) {
    if (page.awaiting) {
      answer(name);
    } else if (!page.running && !page.stopped && page.runner?.ready) {
      page.clickedAfterRun = name;
      startRun();
    }
  }

  const tables = () => [...page.files.values()].filter((file) => !file.written);

  // The program takes a fixed number of tables: more listed get a word. A
  // corrected copy listed beside its table stands for it.
  function showTableCount() {
    const note = $('#table-count');
    const listed = tables();
    const keys = new Set(listed.map((file) => file.key));
    const count = listed.filter((file) => !keys.has(file.copyOf)).length;
    const over = tableLetters !== null && count > tableLetters.length;
    note.textContent = over ? say('tooMany', {count: TABLES[language].count(count)}) : '';
    note.hidden = !over;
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
      const transfer = event.dataTransfer;
      if (!transfer) return;
      // A folder is told apart from a file only through its entry, which
      // must be taken while the drop is being handled.
      const items = [...transfer.items].filter((item) => item.kind === 'file');
      const given = items.length ?
        items.map((item) => ({file: item.getAsFile(), entry: item.webkitGetAsEntry?.()}))
            .filter(({file}) => file) :
        [...transfer.files].map((file) => ({file}));
      addFiles(given);
    });
    $('#file-picker').addEventListener('change', (event) => {
      const picked = [...event.target.files].map((file) => ({file}));
      event.target.value = '';
      addFiles(picked);
    });
  }

  // ---- The table check, beside the run in a worker of its own. It checks
  // the tables the run has been given and, while the run may ask for more,
  // the listed tables it has not been given, as many as the run takes, in
  // the page's language; again only when that choice, a table in it or the
  // language changes. A check that has gone on for a while when the choice
  // changes is given up (its worker ended and started again), so that a
  // large table never keeps an out-of-date check going.
  const GIVE_UP_AFTER_MS = 1000;
  const SHOW_PROGRESS_AFTER_MS = 1000;
  const check = {
    id: 0,
    inFlight: null,    // {id, key, started, fix}
    held: 0,           // while files are being added, no check starts
    shownKey: null,    // the choice whose findings are shown
    shown: null,       // the findings shown: {status, findings}, or null for a notice
    // The names to answer after corrected copies were written:
    // {names (A first), notes (what the check said of the copies) and their
    // language, run (the run in progress when they were written), urls
    // (download links of the copies, by name)}.
    plan: null,
    refused: null,     // why the last fix wrote no copy, said once
    toAnswer: false,   // the last name of the plan was answered: the answer field is next
    fixing: [],        // the tables a fix copies, A first
    setAside: [],      // copies the page made, kept from the check during a fix
    progressTimer: 0,
  };

  // The plan while it holds: each of its names is a listed table, and the
  // run has answered nothing else (the run in progress when it was made
  // aside). Dropped once it no longer holds.
  function planInForce() {
    const {plan} = check;
    if (!plan) return null;
    const files = plan.names.map((name) => page.files.get(name));
    const listed = files.every((file) => file && !file.written);
    const followed = page.run === plan.run || page.run.given.every((bytes, at) =>
      at < files.length && nameKey(bytes) === files[at]?.key);
    if (listed && followed) return files;
    dropPlan();
    return null;
  }

  function chosenTables() {
    const {given, mayAsk} = page.run;
    const count = tableLetters?.length ?? 0;
    const plan = planInForce();
    // The names to answer, until the run ends its tables short of them.
    if (plan && (mayAsk || page.run === check.plan.run)) return plan.map((file) => file.nameBytes);
    const chosen = given.slice(0, count);
    if (mayAsk && chosen.length < count) {
      // A table and a corrected copy of it stand for one another: one of
      // them is enough.
      const byKey = new Map(tables().map((file) => [file.key, file]));
      const keys = new Set();
      const take = (key) => {
        keys.add(key);
        const copyOf = byKey.get(key)?.copyOf;
        if (copyOf) keys.add(copyOf);
      };
      chosen.forEach((name) => take(nameKey(name)));
      for (const file of tables()) {
        if (chosen.length === count) break;
        if (keys.has(file.key) || keys.has(file.copyOf)) continue;
        take(file.key);
        chosen.push(file.nameBytes);
      }
    }
    return chosen;
  }

  // What a check over `chosen` depends on: the names, the very files under
  // them and the language.
  function checkKey(chosen) {
    const versions = new Map(tables().map((file) => [file.key, file.version]));
    return JSON.stringify([language, chosen.map((name) => [nameKey(name),
      versions.get(nameKey(name)) ?? 0])]);
  }

  function requestCheck() {
    if (!page.checker?.ready || check.held > 0) return;
    const chosen = chosenTables();
    const key = checkKey(chosen);
    if (check.inFlight) {
      // Otherwise it is asked for again once this one is done.
      if (check.inFlight.key !== key && !check.inFlight.fix &&
          performance.now() - check.inFlight.started > GIVE_UP_AFTER_MS) {
        restartChecker();
      }
      return;
    }
    if (key === check.shownKey) return;
    if (chosen.length === 0) {
      check.shownKey = key;
      showCheckNotice(-1, say('checkNothing'));
      return;
    }
    startCheck(chosen, key, false);
  }

  function startCheck(chosen, key, fix) {
    // The check's own arguments; the page's choice of tables follows them.
    const options = language === 'en' ? ['--english'] : [];
    if (fix) options.push('--fix');
    check.inFlight = {id: ++check.id, key, started: performance.now(), fix};
    $('#check').setAttribute('aria-busy', 'true');
    // Until a first check has said anything, the panel says that one is going.
    if (check.shownKey === null || $('#check').dataset.status === '-1') {
      showSummary(say('checking'));
    }
    clearTimeout(check.progressTimer);
    check.progressTimer = setTimeout(() => {
      const progress = $('#check-progress');
      const text = progress.querySelector('span');
      if (text.textContent === '') text.textContent = say('checking');
      progress.hidden = false;
    }, SHOW_PROGRESS_AFTER_MS);
    sendCheck({type: 'check', id: check.inFlight.id, options, tables: chosen, fix});
  }

  function checkDone() {
    check.inFlight = null;
    clearTimeout(check.progressTimer);
    const progress = $('#check-progress');
    progress.hidden = true;
    progress.querySelector('progress').value = 0;
    progress.querySelector('span').textContent = '';
    $('#check').removeAttribute('aria-busy');
  }

  function checkProgress({id, name, share}) {
    if (check.inFlight?.id !== id) return;
    const view = $('#check-progress');
    view.querySelector('progress').value = share;
    view.querySelector('span').textContent =
      say('checkProgress', {name, percent: Math.floor(100 * share)});
  }

  // The check's answer: its findings (the JSON document of
  // tallyweave-check --json), or its words when it wrote none.
  function checked({id, status, findings, text, fix}) {
    if (check.inFlight?.id !== id) return;
    const {key} = check.inFlight;
    checkDone();
    if (fix) {
      fixDone(findings, text);
      return;
    }
    // What a check says of a choice that has changed meanwhile is not shown.
    if (key === checkKey(chosenTables())) {
      check.shownKey = key;
      if (findings) {
        showFindings(status, findings);
      } else {
        showCheckNotice(2, text.trim() || say('checkStopped', {reason: status}));
      }
    }
    requestCheck();
  }

  // The button beside the findings: the check writes its corrected copies,
  // which join the tables, and the names to answer are shown. Copies the
  // page made before are kept from the check meanwhile, so that it writes
  // them anew rather than refusing to write over them.
  function writeCopies() {
    if (!page.checker?.ready || check.inFlight) return;
    const chosen = chosenTables();
    const keys = new Set(chosen.map(nameKey));
    check.setAside = [...page.files].filter(([, file]) => file.copyOf && !keys.has(file.key));
    for (const [, file] of check.setAside) sendCheck({type: 'remove', nameBytes: file.nameBytes});
    check.fixing = chosen;
    $('#write-copies').disabled = true;
    startCheck(chosen, checkKey(chosen), true);
  }

  function fixDone(findings, text) {
    for (const [name, file] of check.setAside) {
      if (page.files.get(name) === file) addToCheck(name, file);
    }
    check.setAside = [];
    const copies = findings?.copies;
    const notes = copies ? copies.notes : [text.trim()];
    if (copies?.written) {
      dropPlan();
      check.plan = {names: copies.answers, notes, language, run: page.run, urls: new Map()};
      for (const {table, name} of copies.copies) {
        const listed = page.files.get(name);
        if (!listed) continue;
        listed.copyOf = nameKey(check.fixing[tableLetters.indexOf(table)]);
        check.plan.urls.set(name, URL.createObjectURL(listed.file));
      }
      showTableCount();
      showPlan({focus: true});
    } else {
      check.refused = notes;
    }
    check.shownKey = null;
    showCheckActions();
    requestCheck();
  }

  function dropPlan() {
    if (!check.plan) return;
    for (const url of check.plan.urls.values()) URL.revokeObjectURL(url);
    check.plan = null;
    showPlan();
  }

  // A corrected copy: the run's worker gets its bytes, the list its name;
  // the check's worker has it already.
  function copyWritten({nameBytes, bytes}) {
    const name = sjis.decode(nameBytes);
    const file = new Blob([bytes]);
    send({type: 'put', nameBytes, bytes});
    listFile(name, nameBytes, {file});
  }

  function startChecker() {
    page.checker = startWorker('check', {
      ready: () => {
        for (const [name, file] of page.files) {
          if (!file.written) addToCheck(name, file);
        }
        requestCheck();
      },
      progress: checkProgress,
      copy: copyWritten,
      added: () => {},
      checked,
    }, checkerStopped);
  }

  function restartChecker() {
    page.checker.ended = true;
    page.checker.worker.terminate();
    checkDone();
    startChecker();
  }

  // The check's worker failed: the panel says so, and a new worker checks
  // the tables once they change. The dialogue is not concerned.
  function checkerStopped(reason) {
    check.shownKey = check.inFlight?.key ?? check.shownKey;
    check.setAside = [];
    checkDone();
    showCheckNotice(2, say('checkStopped', {reason}));
    startChecker();
  }

  function showSummary(text) {
    const summary = $('#check-summary');
    // Said again only when it changes, so that a screen reader announces a
    // new verdict and not every check.
    if (summary.textContent !== text) summary.textContent = text;
  }

  // ---- The check panel, drawn from the check's findings as data: its
  // texts are shown as they are, everything else (the verdict, the counts,
  // the places, the button) comes from its figures and ids.

  const element = (tag, className, text) => {
    const made = document.createElement(tag);
    if (className) made.className = className;
    if (text !== undefined) made.textContent = text;
    return made;
  };

  // A word of the page's own instead of findings: none yet, or none to be had.
  function showCheckNotice(status, text) {
    check.shown = null;
    $('#check').dataset.status = String(status);
    showSummary(text);
    const output = $('#check-output');
    output.textContent = '';
    output.hidden = true;
    showCheckActions();
  }

  function showFindings(status, findings) {
    check.shown = {status, findings};
    $('#check').dataset.status = String(status);
    showSummary(verdict(findings));
    const output = $('#check-output');
    output.textContent = '';
    const causes = findings.findings;
    for (const table of findings.tables) {
      const part = tablePart(table);
      for (const cause of causes) {
        if (cause.table === table.letter && ['table', 'line'].includes(cause.scope)) {
          part.insertBefore(causeView(cause), part.querySelector('.counts'));
        }
      }
      output.appendChild(part);
    }
    const overAll = causes.filter((cause) => cause.scope === 'over-all');
    if (overAll.length > 0) {
      const part = element('section', 'check-part over-all');
      part.appendChild(element('h3', '', say('overAll')));
      for (const cause of overAll) part.appendChild(causeView(cause));
      output.appendChild(part);
    }
    if (findings.summary.complete) output.appendChild(runPart(findings));
    output.hidden = false;
    showCheckActions();
  }

  // The verdict: why the tables cannot be checked, or what the findings
  // add up to and where tallyweave stops.
  function verdict({problem, summary, tables}) {
    if (problem !== null) return problem;
    if (summary.causes === 0) return say('checkClean');
    const words = [say('checkFindings', summary)];
    if (summary.stops !== 'none') {
      const name = tables.find((table) => table.letter === summary.stopTable)?.name ?? '';
      const id = summary.stops === 'reading' && summary.stopLine > 0 ? 'reading-line' : summary.stops;
      words.push(sayOf('stops', id, {letter: summary.stopTable, name, line: summary.stopLine}));
    }
    return words.join(' ');
  }

  // A table: its name, how it was saved, and its counts (its causes are put
  // in before the counts).
  function tablePart(table) {
    const part = element('section', 'check-part');
    part.dataset.letter = table.letter;
    part.appendChild(element('h3', '', say('tableHeading', table)));
    if (table.format !== 'shift-jis') {
      part.appendChild(element('p', 'format',
          say('savedAs', {format: sayOf('formats', table.format)})));
    }
    if (table.tabs) part.appendChild(element('p', 'format', say('savedWithTabs')));
    const workbook = ['xlsx', 'ods', 'zip', 'xls'].includes(table.format);
    if (table.read && !workbook) part.appendChild(element('p', 'counts', say('tableCounts', table)));
    return part;
  }

  // One cause: its kind's name as a heading, the findings shown of it, each
  // at its place with its detail, and the places of the others.
  function causeView(cause) {
    const view = element('div', 'cause');
    view.dataset.kind = cause.kind;
    view.dataset.cause = String(cause.cause);
    view.appendChild(element('h4', '', cause.kindName));
    const list = element('ul', 'findings');
    for (const shown of cause.shown) {
      const item = element('li', 'finding');
      if (cause.scope === 'line') item.appendChild(element('span', 'place', say('atLine', shown)));
      item.appendChild(element('span', 'text', shown.text));
      if (shown.detail !== '') item.appendChild(element('span', 'detail', shown.detail.trimEnd()));
      list.appendChild(item);
    }
    view.appendChild(list);
    if (cause.moreText !== '') view.appendChild(element('p', 'more', cause.moreText.trim()));
    return view;
  }

  // The run over the tables: the report it writes, its causes and totals.
  function runPart({report, findings, summary}) {
    const part = element('section', 'check-part run');
    part.appendChild(element('h3', '', say('theRun')));
    if (report.formed) {
      part.appendChild(element('p', 'report-name', say('reportName', report)));
      if (report.replaces) part.appendChild(element('p', 'report-name', say('reportReplaces')));
    }
    for (const cause of findings) {
      if (cause.scope === 'run') part.appendChild(causeView(cause));
    }
    part.appendChild(element('p', 'counts', say('totals', summary)));
    return part;
  }

  // The fix button, when a copy would mend something, and why the last fix
  // wrote no copy, which then takes the focus after the button.
  function showCheckActions() {
    const actions = $('#check-actions');
    const hadFocus = actions.contains(document.activeElement);
    actions.textContent = '';
    if (check.refused) {
      const refused = element('div', 'refused');
      refused.tabIndex = -1;
      refused.setAttribute('role', 'status');
      refused.append(element('p', '', say('fixRefused')), notesList(check.refused));
      check.refused = null;
      actions.appendChild(refused);
      if (hadFocus || document.activeElement === document.body) refused.focus();
    }
    const summary = check.shown?.findings.summary;
    if (!summary || !summary.complete || !(summary.mendable > 0)) return;
    const button = element('button', '', say('fix'));
    button.type = 'button';
    button.id = 'write-copies';
    button.addEventListener('click', writeCopies);
    actions.append(button, element('p', 'hint', say('fixHint', summary)));
  }

  const notesList = (notes) => {
    const list = element('ul', 'notes');
    for (const note of notes) list.appendChild(element('li', '', note));
    return list;
  };

  // The names to answer after the copies: what the check said of them, one
  // button for each name, the table the dialogue asks for now marked, and
  // the copies to download. The focus goes to its heading right after the
  // button.
  function showPlan({focus = false} = {}) {
    const view = $('#check-plan');
    const hadFocus = view.contains(document.activeElement);
    view.textContent = '';
    const {plan} = check;
    view.hidden = !plan;
    if (!plan) {
      if (hadFocus) $('#file-picker').focus();
      return;
    }
    const heading = element('h3', '', say('plan'));
    heading.id = 'check-plan-heading';
    heading.tabIndex = -1;
    view.append(heading, element('p', 'hint', say('planHint')));
    const list = element('ol', 'plan-names');
    plan.names.forEach((name, at) => {
      const item = element('li');
      const button = element('button', 'plan-answer');
      button.type = 'button';
      button.dataset.name = name;
      button.addEventListener('click', () => answerFromPlan(at));
      item.appendChild(button);
      list.appendChild(item);
    });
    view.appendChild(list);
    const links = [...plan.urls].map(([name, url]) => {
      const link = element('a', 'copy-download', say('downloadCopy', {name}));
      link.href = url;
      link.download = name;
      return link;
    });
    const downloads = element('p', 'copy-downloads');
    downloads.append(...links);
    if (links.length > 1) {
      const all = element('button', '', say('downloadCopies'));
      all.type = 'button';
      all.id = 'download-copies';
      all.addEventListener('click', () => {
        for (const link of downloads.querySelectorAll('a')) link.click();
      });
      downloads.appendChild(all);
    }
    // What the check said of the copies, in the language it was said in.
    if (plan.language === language) view.appendChild(notesList(plan.notes));
    if (links.length > 0) view.appendChild(downloads);
    markAsked();
    if (focus || hadFocus) heading.focus();
  }

  // Which name of the plan the dialogue asks for now: the next one, while
  // the names given so far are the plan's; else -1.
  function planStep() {
    const {plan} = check;
    const {given, mayAsk} = page.run;
    if (!plan || !page.awaiting || !mayAsk || given.length >= plan.names.length) return -1;
    const keys = plan.names.map((name) => page.files.get(name)?.key);
    return given.every((bytes, at) => nameKey(bytes) === keys[at]) ? given.length : -1;
  }

  // The plan's name for the table the dialogue asks for now.
  function markAsked() {
    const at = planStep();
    for (const [index, button] of $('#check-plan').querySelectorAll('.plan-answer').entries()) {
      const asked = index === at;
      const name = say('planAnswer', {letter: tableLetters[index], name: button.dataset.name});
      button.textContent = asked ? `${name} (${say('planAsked')})` : name;
      button.classList.toggle('asked', asked);
      if (asked) {
        button.setAttribute('aria-current', 'step');
      } else {
        button.removeAttribute('aria-current');
      }
    }
  }

  // A name of the plan clicked: the answer to the prompt, or, for table A
  // when the dialogue asks for another table, table A of a new run. The
  // focus goes on to the next name, after the last to the answer field.
  function answerFromPlan(at) {
    const {names} = check.plan;
    if (page.awaiting && page.run.mayAsk && (at === planStep() || at > 0)) {
      answer(names[at]);
    } else if (at === 0 && page.runner?.ready && !page.stopped) {
      page.clickedAfterRun = names[0];
      if (page.running) {
        newRun();
      } else {
        startRun();
      }
    } else {
      return;
    }
    const next = $('#check-plan').querySelectorAll('.plan-answer')[at + 1];
    if (next) {
      next.focus();
    } else {
      check.toAnswer = true;
    }
  }


  // ---- The run.

  // Console output: the program's CP932 bytes, decoded as they arrive.
  function show(text, className) {
    if (text === '') return;
    page.transcript += text;
    page.prompt += text;
    const span = document.createElement('span');
    if (className) span.className = className;
    span.textContent = text;
    const input = $('#answer');
    consoleView.insertBefore(span, input ? input : null);
    consoleView.scrollTop = consoleView.scrollHeight;
  }

  function writeConsole(stream, bytes) {
    if (page.abandoning || page.stopped) return;
    const text = page.decoders[stream].decode(bytes, {stream: true}).replace(/\r\n?/g, '\n');
    show(text, stream === 2 ? 'error' : '');
  }

  // The answer field is named after the prompt it answers: the last
  // paragraph the console showed before it, on one line.
  function labelAnswer() {
    const input = $('#answer');
    if (!input) return;
    const paragraphs = page.prompt.split(/\n\s*\n/).map((text) => text.replace(/\s+/g, ' ').trim())
        .filter((text) => text !== '');
    const prompt = paragraphs[paragraphs.length - 1] ?? '';
    input.setAttribute('aria-label', say('answerTo', {prompt}));
  }

  // The run waits for an answer: a field behind the prompt takes it.
  function awaitAnswer() {
    if (page.stopped) return;
    page.awaiting = true;
    const input = document.createElement('input');
    input.id = 'answer';
    input.type = 'text';
    input.autocomplete = 'off';
    input.spellcheck = false;
    input.setAttribute('autocapitalize', 'off');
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
    labelAnswer();
    setState('awaiting');
    markAsked();
    // A user answering from the plan stays there until its last name.
    if (!$('#check-plan').contains(document.activeElement) || check.toAnswer) {
      input.focus({preventScroll: true});
    }
    check.toAnswer = false;
    consoleView.scrollTop = consoleView.scrollHeight;
    if (page.clickedAfterRun !== null) {
      const name = page.clickedAfterRun;
      page.clickedAfterRun = null;
      answer(name);
    }
  }

  // True when the run was waiting for an answer, which it now gets.
  function takeAwaiting() {
    if (!page.awaiting) return false;
    page.awaiting = false;
    $('#answer')?.remove();
    setState('running');
    markAsked();
    return true;
  }

  // Gives `text` as the answer: echoed behind the prompt as a console
  // would, then passed to the program, which reads it as CP932 with a line
  // end.
  function answer(text) {
    if (!takeAwaiting()) return;
    show(text + '\n', 'answer');
    page.prompt = '';
    send({type: 'answer', text});
  }

  function endInput() {
    if (!takeAwaiting()) return;
    page.run.inputEnded = true;
    send({type: 'answer', text: null});
  }

  // The report the run opened replaces any listed file of that name: the
  // check no longer sees a table there.
  function reportCreated(nameBytes) {
    if (page.abandoning) return;
    page.run.reportCreated = sjis.decode(nameBytes);
    page.run.reportCreatedBytes = nameBytes;
    const listed = page.files.get(page.run.reportCreated);
    if (listed && !listed.written) {
      listFile(page.run.reportCreated, nameBytes, {written: true});
    }
  }

  function reportWritten(nameBytes, bytes) {
    if (page.abandoning) return;
    const name = sjis.decode(nameBytes);
    page.run.reportWritten = true;
    page.report = {name, bytes, downloaded: false};
    listFile(name, nameBytes, {written: true});
    showReport();
  }

  // A report cut short is not offered: it leaves the list and the run's
  // files, so that nothing half-made stays behind.
  function dropCutShortReport() {
    const name = page.run.reportCreated;
    if (name === null || page.run.reportWritten) return;
    if (page.files.has(name)) {
      unlist(name);
    } else {
      send({type: 'remove', nameBytes: page.run.reportCreatedBytes});
    }
  }

  function runEnded(status) {
    if (page.stopped) return;
    page.running = false;
    page.lastStatus = status;
    page.run.mayAsk = false;
    dropCutShortReport();
    for (const stream of [1, 2]) writeConsole(stream, new Uint8Array(0));
    if (page.abandoning) {
      page.abandoning = false;
      startRun();
      return;
    }
    document.body.dataset.exitStatus = String(status);
    setState('ended');
    showClosing();
    requestCheck();
    // Where a keyboard user goes next: the report, else a new run.
    (page.report ? $('#download') : $('#new-run')).focus();
  }

  // The closing words: what happened and what to do next, in a teacher's
  // words, below the console's own.
  function closingWords() {
    if (page.running || page.lastStatus === null || page.stopped) return '';
    if (page.report) return say('closingDone', {name: page.report.name});
    const last = page.run.given[page.run.given.length - 1];
    const lastName = last ? sjis.decode(last) : null;
    const missing = last && ![...page.files.values()].some((file) => file.key === nameKey(last));
    let words;
    if (page.run.inputEnded) {
      words = say('closingInputEnded');
    } else if (missing && page.lastStatus !== 0) {
      words = say('closingMissing', {name: lastName});
    } else if (page.lastStatus === 1) {
      words = say('closingInputError');
    } else {
      words = say('closingFailure');
    }
    const cut = page.run.reportCreated;
    return cut ? `${words} ${say('closingCutShort', {name: cut})}` : words;
  }

  function showClosing() {
    const closing = $('#closing');
    const words = closingWords();
    closing.textContent = words;
    closing.hidden = words === '';
    closing.classList.toggle('unfinished', words !== '' && !page.report);
  }

  function startRun() {
    consoleView.textContent = '';
    page.transcript = '';
    page.prompt = '';
    page.report = null;
    page.run = freshRun();
    page.lastStatus = null;
    ++page.reportRendering;
    $('#report').hidden = true;
    showClosing();
    delete document.body.dataset.exitStatus;
    page.decoders = {1: new TextDecoder('shift_jis'), 2: new TextDecoder('shift_jis')};
    page.running = true;
    setState('running');
    requestCheck();
    send({type: 'run'});
  }

  function newRun() {
    if (!page.runner?.ready || page.stopped) return;
    if (!page.running) {
      startRun();
      return;
    }
    // The run in progress ends as at the end of the console input, unseen,
    // and the new one starts once it has closed its files.
    page.abandoning = true;
    endInput();
  }

  // The report: a download under its own name, byte for byte, and a view
  // of it as tables: its heading lines, then its rows in parts of a few
  // hundred, built a part at a time so that a report at capacity never
  // holds up the page, each part laid out only when it comes into view
  // (a table of thousands of rows laid out whole takes seconds). The parts
  // share their columns' widths. A column is aligned as numbers only when
  // every one of its fields is a number, so that codes such as 1986.12.2
  // and 3A line up alike; on a narrow screen each row is shown on its own,
  // each field under the name of its column.
  const ROWS_PER_PART = 200;
  const NUMBER = /^-?\d+(\.\d+)?$/;
  // Columns a field takes in a console font: two for a full-width character.
  function columnsOf(text) {
    let columns = 0;
    for (let at = 0; at < text.length; ++at) {
      const code = text.charCodeAt(at);
      columns += code > 0xff && (code < 0xff61 || code > 0xff9f) ? 2 : 1;
    }
    return columns;
  }

  // The download first, the view of the report right after.
  function showReport() {
    const {name, bytes} = page.report;
    if (page.downloadUrl) URL.revokeObjectURL(page.downloadUrl);
    page.downloadUrl = URL.createObjectURL(new Blob([bytes], {type: 'application/octet-stream'}));
    const link = $('#download');
    link.href = page.downloadUrl;
    link.download = name;
    link.textContent = say('download', {name});
    const view = $('#report-table');
    view.textContent = '';
    delete view.dataset.rows;
    $('#report').hidden = false;
    const rendering = ++page.reportRendering;
    setTimeout(() => {
      if (rendering === page.reportRendering) showReportView(bytes, view, rendering);
    }, 0);
  }

  function showReportView(bytes, view, rendering) {
    const lines = sjis.decode(bytes).split('\r\n');
    if (lines[lines.length - 1] === '') lines.pop();
    const rows = lines.map((line) => line.split(',').map((field) => field.trim()));
    const width = Math.max(...rows.map((fields) => fields.length));
    // The first row as wide as the table names the columns; the lines
    // before it are the heading.
    const first = rows.findIndex((fields) => fields.length === width && width > 1);
    const header = first < 0 ? [] : rows[first];
    const body = first < 0 ? [] : rows.slice(first);
    const numeric = header.map((_, column) =>
      body.slice(1).every((fields) => fields.length !== width || NUMBER.test(fields[column])));
    const widths = header.map((_, column) => Math.max(...body.map((fields) =>
      columnsOf(fields[column] ?? ''))));
    const part = (className) => {
      const wrapper = document.createElement('div');
      wrapper.className = className;
      const table = document.createElement('table');
      wrapper.appendChild(table);
      view.appendChild(wrapper);
      return table;
    };
    const heading = part('report-heading');
    for (const fields of first < 0 ? rows : rows.slice(0, first)) {
      heading.insertRow().insertCell().textContent = fields.join(',');
      heading.rows[heading.rows.length - 1].className = 'heading';
    }
    const addPart = (from) => {
      if (rendering !== page.reportRendering) return;
      const table = part('report-part');
      const columns = document.createElement('colgroup');
      for (const columnWidth of widths) {
        const column = document.createElement('col');
        column.style.width = `calc(${columnWidth + 1}ch + 0.8rem)`;
        columns.appendChild(column);
      }
      table.appendChild(columns);
      for (const fields of body.slice(from, from + ROWS_PER_PART)) {
        const row = table.insertRow();
        if (fields === header) row.className = 'columns';
        fields.forEach((field, column) => {
          const cell = row.insertCell();
          cell.textContent = field;
          if (fields.length === width && fields !== header) {
            cell.dataset.column = header[column];
            if (numeric[column]) cell.className = 'number';
          }
        });
      }
      if (from + ROWS_PER_PART < body.length) {
        setTimeout(() => addPart(from + ROWS_PER_PART), 0);
      } else {
        view.dataset.rows = String(rows.length);
      }
    };
    if (body.length > 0) {
      addPart(0);
    } else {
      view.dataset.rows = String(rows.length);
    }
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

  // Leaving the page loses the tables and the report: the browser asks
  // first while there are tables or a report not yet downloaded.
  function guardLeaving() {
    addEventListener('beforeunload', (event) => {
      const unsaved = page.report && !page.report.downloaded;
      if (tables().length === 0 && !unsaved) return;
      event.preventDefault();
      event.returnValue = '';
    });
    $('#download').addEventListener('click', () => {
      if (page.report) page.report.downloaded = true;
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
    guardLeaving();
    applyLanguage();
    showCheckNotice(-1, say('checkNothing'));
    setState('loading');
    try {
      // A browser without WebAssembly gets no further than this.
      if (typeof WebAssembly !== 'object') throw new Error('WebAssembly is not available');
      page.runner = startWorker('run', fromRunner, stopped);
      startChecker();
    } catch (error) {
      stopped(error.message ?? error);
    }
  }

  start();
})();
