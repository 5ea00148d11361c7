// The worker of the page, after the module's glue (createMapTextModule):
// every run of a program, and every question to its routines, is a fresh
// instance of the module, as every run of a program is a fresh process.
// The page hands over the module's bytes once; they are compiled once.
"use strict";

let compiled = null;

// A fresh instance of the module, from the bytes compiled once.
function freshInstance() {
  return createMapTextModule({
    instantiateWasm(imports, done) {
      compiled.then((module) => WebAssembly.instantiate(module, imports)).then((instance) => done(instance));
      return {};
    },
    print() {},
    printErr() {},
  });
}

function cString(M, text) {
  const bytes = new TextEncoder().encode(text);
  const at = M._malloc(bytes.length + 1);
  M.HEAPU8.set(bytes, at);
  M.HEAPU8[at + bytes.length] = 0;
  return at;
}

function cStrings(M, texts) {
  const at = M._malloc(4 * Math.max(texts.length, 1));
  const pointers = texts.map((text) => cString(M, text));
  pointers.forEach((pointer, i) => { M.HEAPU32[(at >> 2) + i] = pointer; });
  return at;
}

function bytesAt(M, at, count) {
  return count < 0 ? null : M.HEAPU8.slice(at, at + count);
}

// Puts the files and folders of a request into the instance.
function putFiles(M, request) {
  for (const folder of request.folders || []) M._web_make_folder(cString(M, folder));
  for (const file of request.files || []) {
    const at = M._malloc(Math.max(file.bytes.length, 1));
    M.HEAPU8.set(file.bytes, at);
    M._web_put_file(cString(M, file.name), at, file.bytes.length);
    M._free(at);
  }
}

function said(M) {
  return {
    console: bytesAt(M, M._web_console(), M._web_console_size()),
    errors: bytesAt(M, M._web_errors(), M._web_errors_size()),
  };
}

function fileBytes(M, name) {
  const pointer = cString(M, name);
  return bytesAt(M, M._web_file(pointer), M._web_file_size(pointer));
}

const operations = {
  // A program's run on a command line: its status, what it said, and the
  // files asked for.
  run(M, request) {
    const status = M._web_run(request.program, request.args.length, cStrings(M, request.args));
    const files = {};
    for (const name of request.read || []) files[name] = fileBytes(M, name);
    return {status, ...said(M), files};
  },
  scan(M, request) {
    return {json: M.UTF8ToString(M._web_scan(cString(M, request.name))), ...said(M)};
  },
  table(M, request) {
    return {json: M.UTF8ToString(M._web_table(cString(M, request.name))), ...said(M)};
  },
  counts(M, request) {
    const json = M.UTF8ToString(M._web_code_counts(request.names.length, cStrings(M, request.names)));
    return {json, ...said(M)};
  },
  statistics(M, request) {
    const json = M.UTF8ToString(M._web_statistics(cString(M, request.table), cString(M, request.map)));
    return {json, ...said(M)};
  },
  judge(M, request) {
    return {json: M.UTF8ToString(M._web_judge_cell(request.column, cString(M, request.text)))};
  },
  writeTable(M, request) {
    M._web_write_table(cString(M, "table.txt"), cString(M, request.title), request.cells.length / 3,
                       cStrings(M, request.cells));
    return {bytes: fileBytes(M, "table.txt")};
  },
};

self.onmessage = async (event) => {
  const request = event.data;
  if (request.wasm) {
    compiled = WebAssembly.compile(request.wasm);
    return;
  }
  try {
    const M = await freshInstance();
    putFiles(M, request);
    self.postMessage({id: request.id, ...operations[request.op](M, request)});
  } catch (error) {
    self.postMessage({id: request.id, failed: String((error && error.message) || error)});
  }
};
