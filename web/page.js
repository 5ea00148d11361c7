// The page's own script: it hands the user's files to the programs'
// code in a worker, shows what they say, and offers what they write for
// download. Every rule of the maps, the tables and the rescaling is the
// programs' own, in the module; this script only shows the results.
"use strict";
(() => {
  const $ = (id) => document.getElementById(id);

  // The bytes of a part of this page kept in base64: the worker's script,
  // the module.
  function bytesOf(id) {
    const raw = atob($(id).textContent.trim());
    const bytes = new Uint8Array(raw.length);
    for (let i = 0; i < raw.length; ++i) bytes[i] = raw.charCodeAt(i);
    return bytes;
  }

  const worker = new Worker(URL.createObjectURL(new Blob([bytesOf("worker-source")], {type: "text/javascript"})));
  const moduleBytes = bytesOf("module-bytes");
  worker.postMessage({wasm: moduleBytes.buffer}, [moduleBytes.buffer]);
  let nextRequest = 1;
  const waiting = new Map();
  worker.onmessage = (event) => {
    const message = event.data;
    if (message.progress !== undefined) {
      showProgress(message.progress, message.size);
      return;
    }
    const request = waiting.get(message.id);
    waiting.delete(message.id);
    if (message.failed) request.reject(new Error(message.failed));
    else request.resolve(message);
  };
  function ask(op, request) {
    return new Promise((resolve, reject) => {
      const id = nextRequest++;
      waiting.set(id, {resolve, reject});
      worker.postMessage({id, op, ...request});
    });
  }

  function showProgress(read, size) {
    $("progress-box").hidden = read >= size;
    $("progress").max = size;
    $("progress").value = read;
  }

  // What the programs say is bytes: shown as UTF-8 text, never as markup.
  const decoder = new TextDecoder("utf-8");
  const textOf = (bytes) => (bytes ? decoder.decode(bytes) : "");
  // A JSON string of the module holds each byte beyond ASCII as one
  // character: back to its bytes, then to text.
  const textOfJson = (text) => decoder.decode(Uint8Array.from(text, (c) => c.charCodeAt(0)));

  function element(tag, text, className) {
    const made = document.createElement(tag);
    if (text !== undefined) made.textContent = text;
    if (className) made.className = className;
    return made;
  }

  function showWords(box, bytes) {
    const words = textOf(bytes);
    if (words) box.append(element("pre", words, "words"));
  }

  async function filesOf(input) {
    return Promise.all(Array.from(input.files, async (file) => ({name: file.name, bytes: new Uint8Array(await file.arrayBuffer())})));
  }

  // A download under exactly the programs' name: as bytes, so that no
  // browser adds an extension.
  function download(name, bytes) {
    const link = element("a");
    link.href = URL.createObjectURL(new Blob([bytes], {type: "application/octet-stream"}));
    link.download = name;
    document.body.append(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 60000);
  }

  function downloadButton(label, name, bytes) {
    const button = element("button", label);
    button.type = "button";
    button.addEventListener("click", () => download(name, bytes));
    return button;
  }

  // --- Convert --------------------------------------------------------

  let tableFromGrid = null;  // a table made in the grid, for "Convert with this table"
  let convertedResults = [];

  function statisticsTable(translations) {
    const table = element("table");
    table.append(element("caption", "Translations that changed a code"));
    const head = table.createTHead().insertRow();
    for (const title of ["Name", "CC3 code", "CC2 code", "Description"]) head.append(element("th", title));
    const body = table.createTBody();
    for (const entry of translations) {
      const row = body.insertRow();
      for (const cell of [textOfJson(entry.name), entry.code, entry.cc2, textOfJson(entry.description)]) {
        row.insertCell().textContent = String(cell);
      }
    }
    return table;
  }

  async function convert() {
    const box = $("convert-results");
    box.replaceChildren();
    $("download-all").hidden = true;
    convertedResults = [];
    const tables = tableFromGrid && $("table").files.length === 0 ? [tableFromGrid] : await filesOf($("table"));
    const maps = await filesOf($("maps"));
    if (tables.length === 0 || maps.length === 0) {
      box.append(element("p", "Choose a translation table and at least one map.", "words"));
      return;
    }
    const table = tables[0];
    const statistics = $("statistics").checked;
    for (const map of maps) {
      // Each map as the command line converts it; several each into the
      // folder of --into, under its own name.
      const many = maps.length > 1;
      const result = many ? "out/" + map.name : "MAP-CC2";
      const args = ["Tarsel", "--table", table.name];
      if (statistics) args.push("--statistics");
      if (many) args.push("--into", "out");
      args.push(map.name);
      const files = [table, map];
      const reply = await ask("run", {program: 0, args, files, folders: many ? ["out"] : [], read: [result]});
      const part = element("div", undefined, "result");
      part.append(element("h3", map.name));
      const report = textOf(reply.console).split("\n")[0];
      if (report) part.append(element("p", report));
      showWords(part, reply.errors);
      const bytes = reply.files[result];
      if (reply.status === 0 && bytes) {
        const name = many ? map.name : "MAP-CC2";
        convertedResults.push({name, bytes});
        part.append(downloadButton("Download " + name, name, bytes));
        if (!many) download(name, bytes);
        if (statistics) {
          const answer = JSON.parse((await ask("statistics", {table: table.name, map: map.name, files})).json);
          if (answer.translations) {
            const box = element("div", undefined, "grid-box");
            box.append(statisticsTable(answer.translations));
            part.append(box);
          }
        }
      }
      box.append(part);
    }
    $("download-all").hidden = convertedResults.length < 2;
  }

  // A zip of stored (uncompressed) files, which every system opens: the
  // local headers, the files, the central directory.
  const crcTable = Array.from({length: 256}, (_, n) => {
    let c = n;
    for (let k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320 ^ (c >>> 1) : c >>> 1;
    return c >>> 0;
  });
  function crc32(bytes) {
    let crc = 0xFFFFFFFF;
    for (const byte of bytes) crc = crcTable[(crc ^ byte) & 0xFF] ^ (crc >>> 8);
    return (crc ^ 0xFFFFFFFF) >>> 0;
  }
  function zipOf(files) {
    const parts = [];
    const directory = [];
    let offset = 0;
    for (const file of files) {
      const name = new TextEncoder().encode(file.name);
      const crc = crc32(file.bytes);
      const header = (signature, extra) => {
        const view = new DataView(new ArrayBuffer(extra));
        view.setUint32(0, signature, true);
        return view;
      };
      const local = header(0x04034b50, 30 + name.length);
      local.setUint16(4, 20, true);
      local.setUint16(6, 0x0800, true);  // names in UTF-8
      local.setUint32(14, crc, true);
      local.setUint32(18, file.bytes.length, true);
      local.setUint32(22, file.bytes.length, true);
      local.setUint16(26, name.length, true);
      new Uint8Array(local.buffer).set(name, 30);
      const central = header(0x02014b50, 46 + name.length);
      central.setUint16(4, 20, true);
      central.setUint16(6, 20, true);
      central.setUint16(8, 0x0800, true);
      central.setUint32(16, crc, true);
      central.setUint32(20, file.bytes.length, true);
      central.setUint32(24, file.bytes.length, true);
      central.setUint16(28, name.length, true);
      central.setUint32(42, offset, true);
      new Uint8Array(central.buffer).set(name, 46);
      parts.push(local, file.bytes);
      directory.push(central);
      offset += local.byteLength + file.bytes.length;
    }
    const size = directory.reduce((sum, entry) => sum + entry.byteLength, 0);
    const end = new DataView(new ArrayBuffer(22));
    end.setUint32(0, 0x06054b50, true);
    end.setUint16(8, files.length, true);
    end.setUint16(10, files.length, true);
    end.setUint32(12, size, true);
    end.setUint32(16, offset, true);
    return new Blob([...parts, ...directory, end]);
  }

  $("convert").addEventListener("click", () => convert().catch(failed($("convert-results"))));
  $("download-all").addEventListener("click", async () => {
    download("maps-cc2.zip", new Uint8Array(await zipOf(convertedResults).arrayBuffer()));
  });

  function failed(box) {
    return (error) => box.append(element("p", "The page failed: " + error.message, "words"));
  }

  // --- Draft a table --------------------------------------------------

  const columns = [{key: "cc2", column: 0}, {key: "name", column: 1}, {key: "description", column: 2}];
  let grid = [];  // {code, used, cc2, name, description}

  function saveGrid() {
    localStorage.setItem("maptext-grid", JSON.stringify({title: $("table-title").value, grid}));
  }

  async function judge(input, row, key, column) {
    const words = input.parentElement.querySelector(".cell-words");
    const verdict = JSON.parse((await ask("judge", {column, text: input.value})).json);
    input.setAttribute("aria-invalid", verdict.refused ? "true" : "false");
    words.textContent = textOfJson(verdict.words);
    row[key] = input.value;
    saveGrid();
  }

  function showGrid() {
    const body = $("grid").tBodies[0];
    body.replaceChildren();
    for (const row of grid) {
      const line = body.insertRow();
      line.insertCell().textContent = String(row.code);
      line.insertCell().textContent = row.used === undefined ? "" : String(row.used);
      for (const {key, column} of columns) {
        const cell = line.insertCell();
        const input = element("input");
        input.type = "text";
        input.value = row[key];
        input.setAttribute("aria-label", key + " of code " + row.code);
        input.addEventListener("change", () => judge(input, row, key, column));
        cell.append(input, element("span", "", "cell-words"));
        if (key !== "cc2" || input.value === "") judge(input, row, key, column);
      }
    }
  }

  function showUntranslatable(counts) {
    const box = $("untranslatable");
    box.replaceChildren();
    const beyond = counts.filter(([code]) => code < 0 || code > 1000);
    if (beyond.length === 0) return;
    box.append(element("p", "Codes of the maps that no table can translate (a table holds 0 to 1000):"));
    const list = element("ul");
    for (const [code, times] of beyond) list.append(element("li", code + ": " + times + (times === 1 ? " time" : " times")));
    box.append(list);
  }

  async function draft() {
    const box = $("draft-words");
    box.replaceChildren();
    const maps = await filesOf($("draft-maps"));
    if (maps.length === 0) {
      box.append(element("p", "Choose at least one map.", "words"));
      return;
    }
    const names = maps.map((map) => map.name);
    const reply = await ask("run", {program: 0, args: ["Tarsel", "--draft-table", "--output", "draft.part.txt", ...names],
                                    files: maps, read: ["draft.part.txt"]});
    showWords(box, reply.errors);
    const draftFile = reply.files["draft.part.txt"];
    if (!draftFile) return;
    const counts = JSON.parse((await ask("counts", {names, files: maps})).json).counts;
    const entries = JSON.parse((await ask("table", {name: "draft.txt", files: [{name: "draft.txt", bytes: draftFile}]})).json);
    const used = new Map(counts);
    grid = entries.entries.map((entry) => ({code: entry.code, used: used.get(entry.code) || 0, cc2: String(entry.cc2),
                                            name: textOfJson(entry.name), description: textOfJson(entry.description)}));
    $("table-title").value = textOf(draftFile).split("\r\n")[0];
    showGrid();
    showUntranslatable(counts);
    saveGrid();
  }

  async function openTable() {
    const box = $("draft-words");
    box.replaceChildren();
    const tables = await filesOf($("open-table"));
    if (tables.length === 0) return;
    const reply = await ask("table", {name: tables[0].name, files: tables});
    const entries = JSON.parse(reply.json);
    showWords(box, reply.errors);
    if (entries.refused) return;
    grid = entries.entries.map((entry) => ({code: entry.code, cc2: String(entry.cc2), name: textOfJson(entry.name),
                                            description: textOfJson(entry.description)}));
    $("table-title").value = textOf(tables[0].bytes).split(/\r\n|\r|\n/)[0];
    showGrid();
    $("untranslatable").replaceChildren();
    saveGrid();
  }

  async function tableBytes() {
    const refused = $("grid").querySelectorAll('[aria-invalid="true"]');
    if (refused.length > 0 || grid.length === 0) {
      $("draft-words").replaceChildren(element("p", grid.length === 0 ? "The table has no entry yet."
                                                   : "Mend the cells marked first: the table would load otherwise.", "words"));
      refused[0]?.focus();
      return null;
    }
    const cells = grid.flatMap((row) => [row.name, row.cc2, row.description]);
    return (await ask("writeTable", {title: $("table-title").value, cells})).bytes;
  }

  $("draft").addEventListener("click", () => draft().catch(failed($("draft-words"))));
  $("open-table").addEventListener("change", () => openTable().catch(failed($("draft-words"))));
  $("table-title").addEventListener("change", saveGrid);
  $("download-table").addEventListener("click", async () => {
    const bytes = await tableBytes();
    if (bytes) download("table.txt", bytes);
  });
  $("convert-with-table").addEventListener("click", async () => {
    const bytes = await tableBytes();
    if (!bytes) return;
    tableFromGrid = {name: "table.txt", bytes};
    $("table").value = "";
    $("convert-results").replaceChildren(element("p", "The table of the grid is the translation table; choose the maps and press Convert."));
    $("maps").focus();
  });
  $("clear-table").addEventListener("click", () => {
    grid = [];
    localStorage.removeItem("maptext-grid");
    showGrid();
    $("untranslatable").replaceChildren();
  });
  try {
    const kept = JSON.parse(localStorage.getItem("maptext-grid") || "null");
    if (kept) {
      grid = kept.grid;
      $("table-title").value = kept.title;
      showGrid();
    }
  } catch (error) {
    localStorage.removeItem("maptext-grid");
  }

  // --- Rescale --------------------------------------------------------

  let rescaleMap = null;

  // How the elevations are spread: a bar for each value, as high as it is
  // frequent.
  function drawSpread(canvas, scan) {
    canvas.hidden = !scan.found;
    if (!scan.found) return;
    const context = canvas.getContext("2d");
    context.clearRect(0, 0, canvas.width, canvas.height);
    const low = scan.counts[0][0];
    const high = scan.counts[scan.counts.length - 1][0];
    const most = Math.max(...scan.counts.map(([, count]) => count));
    const width = canvas.width / Math.max(high - low + 1, 1);
    context.fillStyle = "#1a5fb4";
    for (const [value, count] of scan.counts) {
      const height = (canvas.height - 14) * count / most;
      context.fillRect((value - low) * width, canvas.height - 14 - height, Math.max(width, 1), height);
    }
    context.fillStyle = "#1b1b1b";
    context.font = "11px sans-serif";
    context.fillText(String(low), 2, canvas.height - 2);
    const right = String(high);
    context.fillText(right, canvas.width - context.measureText(right).width - 2, canvas.height - 2);
    canvas.setAttribute("aria-label", canvas.getAttribute("aria-label").split(":")[0] + ": from " + low + " to " + high);
  }

  function describeScan(scan) {
    if (!scan.found) return "Layout " + textOfJson(scan.layout) + "; no elevation to rescale.";
    return "Layout " + textOfJson(scan.layout) + "; elevations " + scan.min + " to " + scan.max + ".";
  }

  $("rescale-map").addEventListener("change", async () => {
    const info = $("rescale-info");
    info.replaceChildren();
    $("rescale-words").replaceChildren();
    $("spread-after").hidden = true;
    const maps = await filesOf($("rescale-map"));
    rescaleMap = maps[0] || null;
    if (!rescaleMap) return;
    const reply = await ask("scan", {name: rescaleMap.name, files: maps});
    const scan = JSON.parse(reply.json);
    if (scan.refused) {
      showWords(info, reply.errors);
      $("spread-before").hidden = true;
      return;
    }
    info.append(element("p", describeScan(scan)));
    drawSpread($("spread-before"), scan);
  });

  $("rescale").addEventListener("click", async () => {
    const box = $("rescale-words");
    box.replaceChildren();
    $("spread-after").hidden = true;
    if (!rescaleMap) {
      box.append(element("p", "Choose a map first.", "words"));
      return;
    }
    const args = ["Vennick", "--min", $("minimum").value, "--max", $("maximum").value, rescaleMap.name];
    const reply = await ask("run", {program: 1, args, files: [rescaleMap], read: ["NEWE-CC3.txt", "MAPE-CC2"]});
    const report = textOf(reply.console).split("\n")[0];
    if (report) box.append(element("p", report));
    // The usage that follows a refusal is the command line's, not the page's.
    const words = textOf(reply.errors).split("\nusage:")[0];
    if (words) box.append(element("pre", words, "words"));
    if (reply.status !== 0) return;
    const name = reply.files["NEWE-CC3.txt"] ? "NEWE-CC3.txt" : "MAPE-CC2";
    const bytes = reply.files[name];
    download(name, bytes);
    box.append(downloadButton("Download " + name, name, bytes));
    const after = JSON.parse((await ask("scan", {name, files: [{name, bytes}]})).json);
    if (!after.refused) drawSpread($("spread-after"), after);
  });
})();
