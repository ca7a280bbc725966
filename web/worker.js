// The program's side of the page, in two workers, each with a module of its
// own, so that neither a run nor the table check ever holds up the page or
// each other. The worker named 'run' runs the dialogue over tables held in
// its module's memory; the worker named 'check' checks tables that stay in
// the browser, reading each on demand, and tells the page how far it got.
//
// Each worker is named 'run:LOCK' or 'check:LOCK' (see ROLE below).
//
// Messages from the page, handled one at a time in the order sent:
//   both:  {type: 'remove', nameBytes}
//   run:   {type: 'add', id, file}      reads a table (a File) into the
//                                       module's memory under its name
//   check: {type: 'add', id, file, nameBytes, name}  a table (a File or
//                                       Blob) that stays in the browser and
//                                       is read on demand, under `nameBytes`
//                                       (`name` as the page shows it)
//          {type: 'run'}                starts a run
//          {type: 'answer', text}       the next console line as typed, or
//                                       null at the end of the console input
//          {type: 'put', nameBytes, bytes}  a file made elsewhere (a
//                                       corrected copy), under its CP932 name
//   check: {type: 'check', id, options, tables, fix}  the table check with
//                                       these arguments (strings) over
//                                       `tables` (CP932 names, A first);
//                                       `fix` comes back with its answer
// Messages to the page:
//   both:  {type: 'ready', tableLetters}, {type: 'stopped', reason},
//          {type: 'added', id, nameBytes, problem} (problem: null when the
//          table was taken, else 'name' when the name has no CP932 form,
//          'memory' when the table does not fit, 'unreadable' when the
//          browser cannot read it; nameBytes null when there is none)
//   run:   {type: 'awaiting'}, {type: 'console', stream, bytes},
//          {type: 'tableNamed', nameBytes}, {type: 'tablesEnded'},
//          {type: 'reportCreated', nameBytes},
//          {type: 'reportWritten', nameBytes, bytes}, {type: 'ended', status}
//   check: {type: 'progress', id, name, share} (the share of its reading of
//          the tables that the check has done, from 0 to 1, never less than
//          said before; name: the table being read),
//          {type: 'copy', nameBytes, bytes},
//          {type: 'checked', id, status, findings, text, fix} (findings: the
//          check's JSON document (tallyweave-check --json) as an object, or
//          null when it wrote none, as when it cannot run; text: what it said
//          to a person meanwhile)
//
// Names and answers become CP932 as a console on Windows passes typed text
// on, by the program's own conversion.
(() => {
  'use strict';
  // The worker's name: its role and the name of a lock that it holds for
  // as long as it lives, which is how the page learns that the worker
  // ended, however it ended. The lock is held before the worker says that
  // it is ready.
  const [ROLE, LOCK] = self.name.split(':');
  const locked = LOCK && self.navigator.locks ? new Promise((resolve) => {
    navigator.locks.request(LOCK, () => {
      resolve();
      return new Promise(() => {});
    });
  }) : Promise.resolve();
  // A table is read in pieces of this size, each copied into the module's
  // memory and let go: the page never holds a second copy of a table.
  const PIECE = 4 << 20;
  let module = null;
  const post = (message, transfer = []) => self.postMessage(message, transfer);

  // Bytes into the module's memory for one call.
  function withBytes(arrays, call) {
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

  // Texts one after another, each ended by a zero byte.
  const zeroEnded = (arrays) => {
    const all = new Uint8Array(arrays.reduce((size, bytes) => size + bytes.length + 1, 0));
    let at = 0;
    for (const bytes of arrays) {
      all.set(bytes, at);
      at += bytes.length + 1;
    }
    return all;
  };

  // `text` as CP932 bytes: {bytes, exact}, exact when no character became
  // '?' for want of a code.
  function typedCp932(text) {
    const utf8 = new TextEncoder().encode(text);
    const out = module._malloc(Math.max(utf8.length, 1));
    try {
      const result = withBytes([utf8], (at) => module._tw_web_typed_cp932(at, utf8.length, out));
      const size = result < 0 ? -1 - result : result;
      return {bytes: module.HEAPU8.slice(out, out + size), exact: result >= 0};
    } finally {
      module._free(out);
    }
  }

  function remove({nameBytes}) {
    withBytes([nameBytes], (name) => module._tw_web_remove_file(name, nameBytes.length));
  }

  // ---- The run's worker.
  let answerWanted = null;  // resolves the pending console read
  let pendingInput = new Uint8Array(0);
  let inputEnded = false;

  // A console read: the rest of the last answer, else the next answer.
  async function readConsole(buffer, capacity) {
    if (pendingInput.length === 0 && !inputEnded) {
      const answer = await new Promise((resolve) => {
        answerWanted = resolve;
        post({type: 'awaiting'});
      });
      if (answer === null) {
        inputEnded = true;
      } else {
        pendingInput = answer;
      }
    }
    if (pendingInput.length === 0) return 0;
    const count = Math.min(capacity, pendingInput.length);
    module.HEAPU8.set(pendingInput.subarray(0, count), buffer);
    pendingInput = pendingInput.slice(count);
    return count;
  }

  const runHooks = {
    readConsole,
    writeConsole: (stream, bytes) => post({type: 'console', stream, bytes}, [bytes.buffer]),
    tableNamed: (nameBytes) => post({type: 'tableNamed', nameBytes}, [nameBytes.buffer]),
    tablesEnded: () => post({type: 'tablesEnded'}),
    reportCreated: (nameBytes) => post({type: 'reportCreated', nameBytes}, [nameBytes.buffer]),
    reportWritten: (nameBytes, bytes) =>
      post({type: 'reportWritten', nameBytes, bytes}, [nameBytes.buffer, bytes.buffer]),
    runEnded: (status) => post({type: 'ended', status}),
  };

  function run() {
    pendingInput = new Uint8Array(0);
    inputEnded = false;
    module._tw_web_run();
  }

  // The answer as the program reads a console line: CP932, line end
  // included.
  function answer({text}) {
    const resolve = answerWanted;
    answerWanted = null;
    if (!resolve) return;
    if (text === null) {
      resolve(null);
      return;
    }
    const {bytes} = typedCp932(text);
    const line = new Uint8Array(bytes.length + 1);
    line.set(bytes);
    line[bytes.length] = 0x0a;
    resolve(line);
  }

  // The file's bytes go piece by piece into the buffer the file keeps,
  // through one piece of memory used again and again: pieces read as new
  // buffers would pile up until the next garbage collection, a second copy
  // of a large table.
  async function storeFile(file, nameBytes) {
    // The module's memory holds less than 2 GiB in all.
    const target = file.size < 2 ** 31 ? module._tw_web_stage_file(file.size) : 0;
    if (target === 0) return 'memory';
    try {
      const reader = file.stream().getReader({mode: 'byob'});
      let piece = new ArrayBuffer(PIECE);
      for (let at = 0; ;) {
        const {value, done} = await reader.read(new Uint8Array(piece));
        if (done) break;
        module.HEAPU8.set(value, target + at);
        at += value.length;
        piece = value.buffer;
      }
    } catch {
      // A folder, or a file gone or locked since it was chosen.
      module._tw_web_stage_file(0);
      return 'unreadable';
    }
    const stored = withBytes([nameBytes], (name) =>
      module._tw_web_put_staged_file(name, nameBytes.length)) === 1;
    return stored ? null : 'memory';
  }

  function put({nameBytes, bytes}) {
    const target = module._tw_web_stage_file(bytes.length);
    if (target === 0) return;
    module.HEAPU8.set(bytes, target);
    withBytes([nameBytes], (name) => module._tw_web_put_staged_file(name, nameBytes.length));
  }

  // ---- The check's worker.
  // A table stays in the browser; the check reads it a piece of this size
  // at a time, each into the same buffer, so that its small reads cost no
  // more than one read of the browser's file per piece and nothing piles up
  // until the next garbage collection.
  const WINDOW = 4 << 20;
  // How far a check has read, counted as the check reads: each table once
  // whole for how it was saved (all tables first), then each table a first
  // part for its columns and once whole for its rows, and a UTF-8 or
  // tab-separated table a third time beside its rows, at the same place.
  // The two sweeps are expected from the start; the first part, however
  // long (a table of few rows is read whole), is expected as it is read, so
  // that the share read only grows; a reading beside the rows is not
  // counted. A UTF-16 table is swept once more after its rows, which is
  // learnt only when that sweep starts: expected from then on, while the
  // share said holds until the reading passes it.
  const SWEEPS_EXPECTED = 2;
  // How often, at most, the page hears how far a check has got.
  const PROGRESS_EVERY_MS = 100;
  const outside = new Map();  // key -> {file, name}
  const outsideKeys = new Map();  // CP932 name as a string of bytes -> key
  const nameKey = (bytes) => String.fromCharCode(...bytes);
  let windowBytes = new Uint8Array(WINDOW);
  const piece = {key: null, start: 0, length: 0};  // what windowBytes holds
  let checkData = null;  // pieces of the check's JSON document
  let checkText = null;  // pieces of its text for a person
  // The check in progress: {id, done, total, share, name, posted, tables}, with
  // for each table read (by key) its readers so far, in the order they
  // began: {end, sweep, part}, each reading on from where it ended.
  let progress = null;

  function readWindow(key, position, buffer, capacity) {
    const held = outside.get(key);
    if (!held) return -1;
    if (position >= held.file.size) return 0;
    if (piece.key !== key || position < piece.start || position >= piece.start + piece.length) {
      return -2;
    }
    const from = position - piece.start;
    const count = Math.min(capacity, piece.length - from);
    module.HEAPU8.set(windowBytes.subarray(from, from + count), buffer);
    noteRead(key, held, position, count);
    return count;
  }

  async function fillWindow(key, position) {
    const held = outside.get(key);
    piece.key = null;
    if (!held) return -1;
    try {
      const reader = held.file.slice(position, position + WINDOW).stream().getReader({mode: 'byob'});
      let buffer = windowBytes.buffer;
      let length = 0;
      while (length < WINDOW) {
        const {value, done} = await reader.read(new Uint8Array(buffer, length, WINDOW - length));
        // The buffer comes back with the bytes read, also at the end.
        if (value) buffer = value.buffer;
        if (done) break;
        length += value.length;
      }
      windowBytes = new Uint8Array(buffer);
      Object.assign(piece, {key, start: position, length});
      return 0;
    } catch {
      windowBytes = new Uint8Array(WINDOW);
      return -1;
    }
  }

  // A read of `count` bytes of the table `key` at `position`: it goes on
  // from where one of the table's readers ended, or begins a new reader.
  function noteRead(key, held, position, count) {
    if (!progress) return;
    const size = held.file.size;
    let readers = progress.tables.get(key);
    if (!readers) {
      readers = [];
      progress.tables.set(key, readers);
    }
    let reader = readers.find((earlier) => earlier.end === position);
    if (!reader) {
      // The second reader reads the first part, for the columns; one that
      // begins while a sweep is going reads beside it.
      const sweeps = readers.filter((earlier) => earlier.sweep);
      const sweep = readers.length !== 1 && sweeps.every((earlier) => earlier.end >= size);
      if (sweep && sweeps.length >= SWEEPS_EXPECTED) progress.total += size;
      reader = {end: position, sweep, part: readers.length === 1};
      readers.push(reader);
    }
    reader.end = position + count;
    if (reader.part) progress.total += count;
    if (reader.sweep || reader.part) progress.done += count;
    progress.name = held.name;
    const now = performance.now();
    if (now - progress.posted < PROGRESS_EVERY_MS) return;
    progress.posted = now;
    progress.share = Math.max(progress.share, Math.min(progress.done / progress.total, 1));
    post({type: 'progress', id: progress.id, name: progress.name, share: progress.share});
  }

  const checkHooks = {
    readWindow,
    fillWindow,
    copyWritten: (nameBytes, bytes) =>
      post({type: 'copy', nameBytes, bytes}, [nameBytes.buffer, bytes.buffer]),
    checkData: (bytes) => checkData?.push(bytes),
    checkText: (bytes) => checkText?.push(bytes),
  };

  function keep({id, file, nameBytes, name}) {
    const named = withBytes([nameBytes], (name) =>
      module._tw_web_put_outside_file(name, nameBytes.length, id, file.size)) === 1;
    if (!named) {
      post({type: 'added', id, nameBytes, problem: 'memory'});
      return;
    }
    const key = nameKey(nameBytes);
    const replaced = outsideKeys.get(key);
    if (replaced !== undefined) outside.delete(replaced);
    outsideKeys.set(key, id);
    outside.set(id, {file, name});
    post({type: 'added', id, nameBytes, problem: null});
  }

  function forget(message) {
    const key = nameKey(message.nameBytes);
    outside.delete(outsideKeys.get(key));
    outsideKeys.delete(key);
    remove(message);
  }

  // The check waits for the browser while it reads a table (asyncify), so
  // it is called as a call that may finish later.
  async function check({id, options, tables, fix}) {
    const encoder = new TextEncoder();
    const optionBytes = zeroEnded(options.map((option) => encoder.encode(option)));
    const tableBytes = zeroEnded(tables);
    const total = tables.reduce((sum, name) =>
      sum + (outside.get(outsideKeys.get(nameKey(name)))?.file.size ?? 0), 0) * SWEEPS_EXPECTED;
    progress = {id, done: 0, total, share: 0, name: '', posted: performance.now(),
      tables: new Map()};
    checkData = [];
    checkText = [];
    const optionsAt = module._malloc(optionBytes.length + 1);
    const tablesAt = module._malloc(tableBytes.length + 1);
    let status;
    try {
      module.HEAPU8.set(optionBytes, optionsAt);
      module.HEAPU8.set(tableBytes, tablesAt);
      status = await module.ccall('tw_web_check', 'number', ['number', 'number', 'number', 'number'],
          [optionsAt, optionBytes.length, tablesAt, tableBytes.length], {async: true});
    } finally {
      progress = null;
      piece.key = null;
      module._free(optionsAt);
      module._free(tablesAt);
    }
    const data = utf8Text(checkData);
    const text = utf8Text(checkText);
    checkData = checkText = null;
    post({type: 'checked', id, status, findings: data === '' ? null : JSON.parse(data), text, fix});
  }

  function utf8Text(pieces) {
    const decoder = new TextDecoder('utf-8');
    return pieces.map((piece) => decoder.decode(piece, {stream: true})).join('') + decoder.decode();
  }

  // The page's name for the file becomes CP932 here, where the module is.
  async function add({id, file}) {
    const {bytes: nameBytes, exact} = typedCp932(file.name);
    const problem = exact ? await storeFile(file, nameBytes) : 'name';
    post({type: 'added', id, nameBytes: exact ? nameBytes : null, problem});
  }

  // ---- Both.
  const handlers = ROLE === 'run' ? {run, answer, add, remove, put} :
    {add: keep, remove: forget, check};

  // The module could not start, or stopped on a fault of its own: said
  // once, and nothing is done after it.
  let stopped = false;
  function stop(reason) {
    if (stopped) return;
    stopped = true;
    post({type: 'stopped', reason: String(reason?.message ?? reason)});
  }
  // A fault inside an answered console read surfaces as a promise that
  // nobody awaits.
  self.addEventListener('unhandledrejection', (event) => {
    event.preventDefault();
    stop(event.reason);
  });

  // One message at a time, in order, also when one (adding a file) waits
  // for the browser in between.
  let handled = Promise.resolve();
  self.onmessage = ({data}) => {
    handled = handled.then(async () => {
      const handler = handlers[data?.type];
      if (stopped || !handler) return;
      try {
        await handler(data);
      } catch (error) {
        stop(error);
      }
    });
  };

  const started = TallyWeave({
    page: ROLE === 'run' ? runHooks : checkHooks,
    wasmBinary: Uint8Array.from(atob(TW_WASM_BASE64), (character) => character.charCodeAt(0)),
    print: () => {},
    printErr: () => {},
    onAbort: stop,
  });
  Promise.all([started, locked]).then(([ready]) => {
    module = ready;
    const letters = module._tw_web_table_letters();
    const tableLetters = String.fromCharCode(
        ...module.HEAPU8.subarray(letters, letters + module._tw_web_table_count()));
    post({type: 'ready', tableLetters});
  }, stop);
})();
