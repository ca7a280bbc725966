// The program's side of the page, in a worker of its own: the module runs
// here, so that reading a large table, a run and the table check never
// hold up the page, which stays free to answer clicks and keys.
//
// Messages from the page, handled one at a time in the order sent:
//   {type: 'run'}                       starts a run
//   {type: 'answer', text}              the next console line as typed, or
//                                       null at the end of the console input
//   {type: 'add', id, file}             reads `file` (a File) into the
//                                       module's memory under its name
//   {type: 'remove', nameBytes}
//   {type: 'check', id, options, listed, fix}  the table check with these
//                                       arguments (strings) over the tables
//                                       of the run and the `listed` names;
//                                       `fix` comes back with its answer
// Messages to the page:
//   {type: 'ready', tableLetters}, {type: 'stopped', reason},
//   {type: 'awaiting'}, {type: 'console', stream, bytes},
//   {type: 'written', nameBytes, bytes}, {type: 'copy', nameBytes},
//   {type: 'ended', status}, {type: 'added', id, nameBytes, stored}
//   (nameBytes null when the name has no CP932 form),
//   {type: 'checked', id, status, text, fix, fixable} (fixable: the
//   findings that corrected copies mend)
//
// Names and answers become CP932 as a console on Windows passes typed text
// on, by the program's own conversion.
(() => {
  'use strict';
  // A table is read in pieces of this size, each copied into the module's
  // memory and let go: the page never holds a second copy of a table.
  const PIECE = 4 << 20;
  let module = null;
  let answerWanted = null;  // resolves the pending console read
  let pendingInput = new Uint8Array(0);
  let inputEnded = false;
  let checkChunks = null;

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

  const hooks = {
    readConsole,
    writeConsole: (stream, bytes) => post({type: 'console', stream, bytes}, [bytes.buffer]),
    // The run's report; a corrected copy of a table, which stays here with
    // the tables.
    fileWritten: (nameBytes, bytes) =>
      post({type: 'written', nameBytes, bytes}, [nameBytes.buffer, bytes.buffer]),
    copyWritten: (nameBytes) => post({type: 'copy', nameBytes}, [nameBytes.buffer]),
    runEnded: (status) => post({type: 'ended', status}),
    checkText: (bytes) => {
      if (checkChunks) checkChunks.push(bytes);
    },
  };

  function run() {
    pendingInput = new Uint8Array(0);
    inputEnded = false;
    module._tw_web_run();
  }

  // The answer as the program reads a console line: CP932, line end
  // included.
  function answer(text) {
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
  async function add({id, file}) {
    const {bytes: nameBytes, exact} = typedCp932(file.name);
    if (!exact) {
      post({type: 'added', id, nameBytes: null, stored: false});
      return;
    }
    // The module's memory holds less than 2 GiB in all.
    const target = file.size < 2 ** 31 ? module._tw_web_stage_file(file.size) : 0;
    let stored = false;
    if (target !== 0) {
      const reader = file.stream().getReader({mode: 'byob'});
      let piece = new ArrayBuffer(PIECE);
      for (let at = 0; ;) {
        const {value, done} = await reader.read(new Uint8Array(piece));
        if (done) break;
        module.HEAPU8.set(value, target + at);
        at += value.length;
        piece = value.buffer;
      }
      stored = withBytes([nameBytes], (name) =>
        module._tw_web_put_staged_file(name, nameBytes.length)) === 1;
    }
    post({type: 'added', id, nameBytes, stored});
  }

  function remove({nameBytes}) {
    withBytes([nameBytes], (name) => module._tw_web_remove_file(name, nameBytes.length));
  }

  function check({id, options, listed, fix}) {
    const encoder = new TextEncoder();
    const optionBytes = zeroEnded(options.map((option) => encoder.encode(option)));
    const listedBytes = zeroEnded(listed);
    checkChunks = [];
    const status = withBytes([optionBytes, listedBytes], (optionsAt, listedAt) =>
      module._tw_web_check(optionsAt, optionBytes.length, listedAt, listedBytes.length));
    const decoder = new TextDecoder('utf-8');
    const text = checkChunks.map((chunk) => decoder.decode(chunk, {stream: true})).join('') +
        decoder.decode();
    checkChunks = null;
    post({type: 'checked', id, status, text, fix, fixable: module._tw_web_check_fixable()});
  }

  const handlers = {run, answer: ({text}) => answer(text), add, remove, check};

  // The module could not start, or stopped on a fault of its own.
  let stopped = false;
  function stop(reason) {
    if (stopped) return;
    stopped = true;
    post({type: 'stopped', reason: String(reason)});
  }

  // One message at a time, in order, also when one (adding a file) waits
  // for the browser in between.
  let handled = Promise.resolve();
  self.onmessage = ({data}) => {
    handled = handled.then(async () => {
      if (stopped) return;
      try {
        await handlers[data.type](data);
      } catch (error) {
        stop(error);
      }
    });
  };

  TallyWeave({
    page: hooks,
    wasmBinary: Uint8Array.from(atob(TW_WASM_BASE64), (character) => character.charCodeAt(0)),
    print: () => {},
    printErr: () => {},
    onAbort: stop,
  }).then((ready) => {
    module = ready;
    const letters = module._tw_web_table_letters();
    const tableLetters = String.fromCharCode(
        ...module.HEAPU8.subarray(letters, letters + module._tw_web_table_count()));
    post({type: 'ready', tableLetters});
  }, stop);
})();
