// The layer rule of the page's sources. Every folder of src/ is a layer:
//   domain (0) ← data (1) ← ui (2) ← records (3) ← screen families (4) ← app (5) ← main.tsx (6)
// where every other folder (auth, contacts, repairs, …) is a screen family. A file
// imports only from its own layer or lower ones. records holds what several families
// use (contact, repair and deal records, the customer picker, the payment void). A
// family imports another family only through that family's entry,
// src/<family>/index.ts, and never one that imports it back, directly or through
// others; app may reach into a family (it registers the family's page as a lazily
// loaded chunk). Inside a folder, no file imports one that imports it back.
import { existsSync, readdirSync, readFileSync, statSync } from "node:fs";
import { dirname, join, relative, resolve, sep } from "node:path";

const fixedLayers = { domain: 0, data: 1, ui: 2, records: 3, app: 5 };
const FAMILY = 4;
const names = ["domain", "data", "ui", "records", "screen families", "app", "main"];

/** The folder under src/ and its layer, or null for a file outside src/. */
function placeOf(srcDir, file) {
  const rel = relative(srcDir, file);
  if (rel.startsWith("..") || rel === "") return null;
  const parts = rel.split(sep);
  // A file right in src/ (main.tsx); a name without extension is a folder's entry.
  if (parts.length === 1 && /\.[a-z]+$/.test(parts[0])) return { folder: "", layer: 6 };
  const folder = parts[0];
  return { folder, layer: fixedLayers[folder] ?? FAMILY };
}

const extensions = [".ts", ".tsx", ".js", ".mjs"];

/** The file an import names, as the bundler resolves it (extensions, index files). */
function resolveFile(base) {
  if (existsSync(base) && statSync(base).isFile()) return base;
  for (const ext of extensions) if (existsSync(base + ext)) return base + ext;
  for (const ext of extensions) {
    const index = join(base, "index" + ext);
    if (existsSync(index)) return index;
  }
  return base;
}

/** Whether the import names the family's entry: the folder, or its index file. */
function isEntry(srcDir, folder, file) {
  const index = join(srcDir, folder, "index");
  return file === join(srcDir, folder) || file === index || extensions.some((ext) => file === index + ext);
}

const importPattern = /(?:\bfrom\s*|\bimport\s*\(?\s*)["'](\.[^"']*)["']/g;

/** Every source file under the folder, tests included. */
function sourceFiles(dir) {
  if (!existsSync(dir)) return [];
  return readdirSync(dir, { withFileTypes: true }).flatMap((entry) => {
    const path = join(dir, entry.name);
    if (entry.isDirectory()) return sourceFiles(path);
    return extensions.some((ext) => entry.name.endsWith(ext)) ? [path] : [];
  });
}

/** What each file imports and which families each family imports, read from the files on disk. */
function importGraphs(srcDir) {
  const files = new Map();
  const families = new Map();
  const add = (graph, from, to) => {
    if (!graph.has(from)) graph.set(from, new Set());
    graph.get(from).add(to);
  };
  for (const file of sourceFiles(srcDir)) {
    const from = placeOf(srcDir, file);
    if (!from) continue;
    for (const [, spec] of readFileSync(file, "utf8").matchAll(importPattern)) {
      const target = resolveFile(resolve(dirname(file), spec));
      add(files, file, target);
      const to = placeOf(srcDir, target);
      if (from.layer === FAMILY && to?.layer === FAMILY && to.folder !== from.folder)
        add(families, from.folder, to.folder);
    }
  }
  return { files, families };
}

// One reading of the tree per lint run (the rule runs once per file).
const graphs = new Map();
function graphsOf(srcDir) {
  if (!graphs.has(srcDir)) graphs.set(srcDir, importGraphs(srcDir));
  return graphs.get(srcDir);
}

/** The steps (families or files) leading from `start` back to `goal`, or null when none do. */
function pathBack(graph, start, goal) {
  const seen = new Set([start]);
  const queue = [[start]];
  while (queue.length > 0) {
    const path = queue.shift();
    for (const next of graph.get(path.at(-1)) ?? []) {
      if (next === goal) return [...path, next];
      if (!seen.has(next)) {
        seen.add(next);
        queue.push([...path, next]);
      }
    }
  }
  return null;
}

const rule = {
  meta: {
    type: "problem",
    docs: { description: "imports follow the layers: domain ← data ← ui ← records ← families ← app" },
    messages: {
      upward: "{{from}} must not import from {{to}} (a higher layer).",
      familyInternals:
        "A family imports another only through its entry: import from src/{{family}}/index.ts, which exports what others may use.",
      circle: "{{from}} imports {{to}}, which imports it back ({{path}}): move what both use down into src/records/.",
      fileCircle:
        "{{to}} imports this file back ({{path}}): move what both use into one of them or a file both import.",
    },
    schema: [],
  },
  create(context) {
    const file = context.filename;
    const srcDir = findSrc(file);
    if (!srcDir) return {};
    const from = placeOf(srcDir, file);
    if (!from) return {};

    function check(node, source) {
      if (!source || typeof source.value !== "string" || !source.value.startsWith(".")) return;
      const target = resolveFile(resolve(dirname(file), source.value));
      const to = placeOf(srcDir, target);
      if (!to) return;
      if (to.folder === from.folder) {
        const back = pathBack(graphsOf(srcDir).files, target, file);
        const path = back && [file, ...back].map((step) => relative(srcDir, step)).join(" → ");
        if (back)
          context.report({ node: source, messageId: "fileCircle", data: { to: relative(srcDir, target), path } });
        return;
      }
      if (to.layer > from.layer) {
        const name = (place) => (place.layer === FAMILY ? place.folder : names[place.layer]);
        context.report({ node: source, messageId: "upward", data: { from: name(from), to: name(to) } });
        return;
      }
      if (from.layer !== FAMILY || to.layer !== FAMILY) return;
      if (!isEntry(srcDir, to.folder, target)) {
        context.report({ node: source, messageId: "familyInternals", data: { family: to.folder } });
        return;
      }
      const back = pathBack(graphsOf(srcDir).families, to.folder, from.folder);
      if (back) {
        const path = [from.folder, ...back].join(" → ");
        context.report({ node: source, messageId: "circle", data: { from: from.folder, to: to.folder, path } });
      }
    }

    return {
      ImportDeclaration: (node) => check(node, node.source),
      ExportNamedDeclaration: (node) => check(node, node.source),
      ExportAllDeclaration: (node) => check(node, node.source),
      ImportExpression: (node) => check(node, node.source.type === "Literal" ? node.source : null),
    };
  },
};

/** The src/ folder of the app the file belongs to. */
function findSrc(file) {
  const at = file.lastIndexOf(`${sep}src${sep}`);
  return at < 0 ? null : file.slice(0, at + 4);
}

export default { rules: { "import-direction": rule } };
