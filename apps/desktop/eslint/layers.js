// The layer rule of the page's sources. Every folder of src/ is a layer:
//   domain (0) ← data (1) ← ui (2) ← screen families (3) ← app (4) ← main.tsx (5)
// where every other folder (auth, contacts, repairs, …) is a screen family. A file
// imports only from its own layer or lower ones. A family imports another family
// only through that family's entry, src/<family>/index.ts; app may reach into a
// family (it registers the family's page as a lazily loaded chunk).
import { existsSync, statSync } from "node:fs";
import { dirname, join, relative, resolve, sep } from "node:path";

const fixedLayers = { domain: 0, data: 1, ui: 2, app: 4 };
const FAMILY = 3;
const names = ["domain", "data", "ui", "screen families", "app", "main"];

/** The folder under src/ and its layer, or null for a file outside src/. */
function placeOf(srcDir, file) {
  const rel = relative(srcDir, file);
  if (rel.startsWith("..") || rel === "") return null;
  const parts = rel.split(sep);
  // A file right in src/ (main.tsx); a name without extension is a folder's entry.
  if (parts.length === 1 && /\.[a-z]+$/.test(parts[0])) return { folder: "", layer: 5 };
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

const rule = {
  meta: {
    type: "problem",
    docs: { description: "imports follow the layers: domain ← data ← ui ← families ← app" },
    messages: {
      upward: "{{from}} must not import from {{to}} (a higher layer).",
      familyInternals:
        "A family imports another only through its entry: import from src/{{family}}/index.ts, which exports what others may use.",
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
      if (!to || to.folder === from.folder) return;
      if (to.layer > from.layer) {
        const name = (place) => (place.layer === FAMILY ? place.folder : names[place.layer]);
        context.report({ node: source, messageId: "upward", data: { from: name(from), to: name(to) } });
        return;
      }
      if (from.layer === FAMILY && to.layer === FAMILY && !isEntry(srcDir, to.folder, target)) {
        context.report({ node: source, messageId: "familyInternals", data: { family: to.folder } });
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
