// QR codes for the printed documents, as scalable SVG.
import QRCode from "qrcode-svg";

// Byte-mode capacity of versions 1–40 at error correction level M.
const CAPACITY_M = [
  14, 26, 42, 62, 84, 106, 122, 152, 180, 213, 251, 287, 331, 362, 412, 450, 504, 560, 624, 666, 711, 779, 857, 911,
  997, 1059, 1125, 1190, 1264, 1370, 1452, 1538, 1628, 1722, 1809, 1911, 1989, 2099, 2213, 2331,
];

const CELL = 4;

interface Model {
  modules: boolean[][];
  moduleCount: number;
  typeNumber: number;
  dataCache: unknown;
  make(): void;
}

/** The bytes the encoder writes: UTF-8 per UTF-16 unit, with a byte-order mark before any non-ASCII text. */
function encodedLength(text: string): number {
  let bytes = 0;
  for (let i = 0; i < text.length; i++) {
    const unit = text.charCodeAt(i);
    bytes += unit > 0x800 ? 3 : unit > 0x80 ? 2 : 1;
  }
  return bytes === text.length ? bytes : bytes + 3;
}

/**
 * The QR code of a text at level M in the smallest version that holds it, cells
 * of 4 units, no quiet zone; it fills whatever box holds it. The library's own
 * version choice counts three bytes too many, so the matrix is made again at the right version when they differ.
 */
export function qrSvg(text: string): string {
  const version = CAPACITY_M.findIndex((capacity) => encodedLength(text) <= capacity) + 1;
  if (version === 0) throw new Error("QR: text too long");
  const model = new QRCode({ content: text, ecl: "M", padding: 0 }).qrcode as unknown as Model;
  if (model.typeNumber !== version) {
    model.typeNumber = version;
    model.dataCache = null;
    model.make();
  }
  const size = model.moduleCount * CELL;
  let path = "";
  for (let row = 0; row < model.moduleCount; row++) {
    for (let col = 0; col < model.moduleCount; col++) {
      if (model.modules[row][col]) path += `M${col * CELL},${row * CELL}h${CELL}v${CELL}h-${CELL}z`;
    }
  }
  return (
    `<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 ${size} ${size}" width="100%" height="100%" ` +
    `shape-rendering="crispEdges"><rect width="${size}" height="${size}" fill="#fff"/>` +
    `<path fill="#000" d="${path}"/></svg>`
  );
}
