// Screen update messages as the board sends them, written here independently of the board's own
// encoder: a header, then each rectangle's header and its 5-6-5 pixels, raw or deflated.
import { deflateRawSync } from "node:zlib";

export const PANEL_WIDTH = 800;
export const PANEL_HEIGHT = 480;
export const ENCODING_RAW = 0;
export const ENCODING_DEFLATE = 1;
const WHOLE_PANEL = 1;

export const rgb565 = (red5, green6, blue5) => (red5 << 11) | (green6 << 5) | blue5;

// A rectangle of one colour, or of pixels made by pixelAt(column, row).
export function rect(x, y, w, h, colour, { deflate = false } = {}) {
  const pixelAt = typeof colour === "function" ? colour : () => colour;
  const pixels = new Uint16Array(w * h);
  for (let row = 0; row < h; row++)
    for (let column = 0; column < w; column++) pixels[row * w + column] = pixelAt(column, row);
  return { x, y, w, h, pixels, deflate };
}

export function screenUpdate(rects, { wholePanel = false } = {}) {
  const header = Buffer.alloc(4);
  header.writeUInt8(1, 0);
  header.writeUInt8(wholePanel ? WHOLE_PANEL : 0, 1);
  header.writeUInt16LE(rects.length, 2);
  const parts = [header];
  for (const { x, y, w, h, pixels, deflate } of rects) {
    const raw = Buffer.alloc(w * h * 2);
    pixels.forEach((pixel, i) => raw.writeUInt16LE(pixel, i * 2));
    const data = deflate ? deflateRawSync(raw) : raw;
    const rectHeader = Buffer.alloc(13);
    rectHeader.writeUInt16LE(x, 0);
    rectHeader.writeUInt16LE(y, 2);
    rectHeader.writeUInt16LE(w, 4);
    rectHeader.writeUInt16LE(h, 6);
    rectHeader.writeUInt8(deflate ? ENCODING_DEFLATE : ENCODING_RAW, 8);
    rectHeader.writeUInt32LE(data.length, 9);
    parts.push(rectHeader, data);
  }
  return Buffer.concat(parts);
}

// The whole panel in one colour, as the board sends it to a page that has just connected.
export const wholeScreen = (colour) =>
  screenUpdate([rect(0, 0, PANEL_WIDTH, PANEL_HEIGHT, colour, { deflate: true })], { wholePanel: true });
