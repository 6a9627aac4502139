// The browser view against the real simulated board: veka5-sim serves the page, a host program
// sits on port 0 (standard input and output), and headless Chromium is the person at the page.
// Usage: node tests/web/sim_test.mjs PATH/TO/veka5-sim [PART-OF-A-CASE-NAME]
import assert from "node:assert/strict";
import http from "node:http";
import net from "node:net";
import { readFileSync, mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { launchBrowser } from "./lib/browser.mjs";
import { nextFrames, panelBox, readPixels } from "./lib/canvas.mjs";
import { Simulator } from "./lib/simulator.mjs";

const RUN_TIMEOUT_MS = 240000;
const program = path.resolve(process.argv[2] ?? "build/bin/veka5-sim");
const demoImage = path.join(path.dirname(program), "demo-resources.bin");

// Waits until the canvas pixel at panel (x, y) has the colour [r, g, b].
async function waitForPixel(page, x, y, rgb) {
  try {
    await page.waitForFunction(
      ({ x, y, rgb }) => {
        const d = document.getElementById("panel").getContext("2d").getImageData(x, y, 1, 1).data;
        return d[0] === rgb[0] && d[1] === rgb[1] && d[2] === rgb[2];
      },
      { x, y, rgb },
    );
  } catch {
    assert.fail(`panel pixel (${x}, ${y}) never became ${rgb}: ${(await readPixels(page, "#panel", x, y))[0]}`);
  }
}

// Where the middle of panel pixel (x, y) is in the viewport.
async function viewportPoint(page, x, y) {
  const box = await panelBox(page);
  return { x: box.left + ((x + 0.5) * box.width) / 800, y: box.top + ((y + 0.5) * box.height) / 480 };
}

// A PNG file decoded by the browser, as RGBA bytes.
async function decodePng(page, file) {
  const base64 = readFileSync(file).toString("base64");
  return page.evaluate(async (data) => {
    const bytes = Uint8Array.from(atob(data), (c) => c.charCodeAt(0));
    const bitmap = await createImageBitmap(new Blob([bytes], { type: "image/png" }));
    const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
    const context = canvas.getContext("2d");
    context.drawImage(bitmap, 0, 0);
    return Array.from(context.getImageData(0, 0, bitmap.width, bitmap.height).data);
  }, base64);
}

async function canvasRgba(page) {
  return page.evaluate(() =>
    Array.from(document.getElementById("panel").getContext("2d").getImageData(0, 0, 800, 480).data),
  );
}

// A raw HTTP request, with the path exactly as given: its status code.
function rawRequest(url, requestPath, headers = {}) {
  const { hostname, port } = new URL(url);
  return new Promise((resolve) => {
    const request = http.request({ hostname, port, path: requestPath, headers, method: "GET" }, (response) => {
      response.resume();
      resolve(response.statusCode);
    });
    request.on("upgrade", (response, socket) => {
      socket.destroy();
      resolve(response.statusCode);
    });
    request.on("error", () => resolve("closed")); // turned away without an answer
    request.end();
  });
}

// A WebSocket frame from a client, masked as the protocol wants (unless `masked` is false), with
// its length field saying `length` (default: the payload's).
function wsFrame(opcode, payload, { fin = true, length = payload.length, masked = true } = {}) {
  const first = (fin ? 0x80 : 0) | opcode;
  const mask = masked ? 0x80 : 0;
  let header;
  if (length < 126) header = Buffer.from([first, mask | length]);
  else if (length < 65536) {
    header = Buffer.from([first, mask | 126, 0, 0]);
    header.writeUInt16BE(length, 2);
  } else {
    header = Buffer.alloc(10);
    header[0] = first;
    header[1] = mask | 127;
    header.writeBigUInt64BE(BigInt(length), 2);
  }
  if (!masked) return Buffer.concat([header, payload]);
  const key = Buffer.from([0x5a, 0x17, 0xc3, 0x08]);
  return Buffer.concat([header, key, payload.map((b, i) => b ^ key[i % 4])]);
}

// Opens the page's WebSocket by hand, writes `frames` and then the message "the end", and gives
// back how many refusals came before the one of "the end" (or before the server closed, or 20 s).
// Without `waitForEnd` it leaves as soon as all is written.
function rawSocketSession(url, frames, { waitForEnd = true } = {}) {
  const { hostname, port } = new URL(url);
  return new Promise((resolve) => {
    let received = "";
    const socket = net.connect(Number(port), hostname, () => {
      socket.write(
        `GET /ws HTTP/1.1\r\nHost: ${hostname}:${port}\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n` +
          "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n",
      );
      for (const frame of frames) socket.write(frame);
      socket.write(wsFrame(1, Buffer.from("the end")), () => waitForEnd || finish());
    });
    const finish = () => {
      clearTimeout(timer);
      socket.destroy();
      const refusals = received.match(/\{"type":"refused","message":"[^"]*"/g) ?? [];
      resolve(refusals.filter((r) => !r.endsWith('"the end"')).length);
    };
    const timer = setTimeout(finish, 20000);
    socket.on("data", (chunk) => {
      received += chunk.toString("latin1");
      if (received.includes('"message":"the end"')) finish();
    });
    socket.on("close", finish);
    socket.on("error", () => {});
  });
}

const cases = {
  async "the canvas shows the pixels of the simulator's screenshot"(browser) {
    const folder = mkdtempSync(path.join(tmpdir(), "veka5-web-"));
    const shot = path.join(folder, "screen.png");
    const sim = await Simulator.start(program, { args: ["--screenshot", shot] });
    try {
      await sim.expect(">\r");
      const { page, problems } = await sim.openPage(browser);
      await sim.command("S F00 FFF");
      await sim.command("c 400 240 100 1");
      await sim.command('t "Browser" 320 60');
      await sim.command("l 0 0 799 479");
      await waitForPixel(page, 400, 240, [255, 0, 0]);
      await waitForPixel(page, 799, 479, [255, 0, 0]);
      // Dark with the backlight off; dimmed, the canvas shows what the panel shows, as the
      // screenshot does.
      await sim.command("xbl of");
      await waitForPixel(page, 400, 240, [0, 0, 0]);
      assert.equal(await page.evaluate(() => window.veka5.state.panel.lit), false);
      await sim.command("xbl on");
      await sim.command("xbb 128");
      // Full red, 255, scaled by the backlight's pulse width: the width itself.
      const width = await page.waitForFunction(() => {
        const w = window.veka5.state.panel?.brightness;
        return window.veka5.state.panel?.lit && w < 255 ? w : null;
      });
      await waitForPixel(page, 400, 240, [await width.jsonValue(), 0, 0]);
      await nextFrames(page);
      const seen = await canvasRgba(page);
      assert.equal((await sim.stop()).code, 0);
      const expected = await decodePng(page, shot);
      let differing = 0;
      for (let i = 0; i < expected.length; i++) if (seen[i] !== expected[i]) differing++;
      assert.equal(differing, 0, "bytes of the canvas that differ from the screenshot");
      assert.deepEqual(problems, []);
    } finally {
      sim.kill();
      rmSync(folder, { recursive: true, force: true });
    }
  },

  async "a click on a hot spot sends its press report to the host"(browser) {
    const sim = await Simulator.start(program);
    try {
      await sim.expect(">\r");
      await sim.command("xs 130 0 0 99 49");
      const { page } = await sim.openPage(browser);
      const at = await viewportPoint(page, 50, 25);
      // Two clicks as quick as a program makes them: each is a press the controller sees.
      await page.mouse.click(at.x, at.y);
      await page.mouse.click(at.x, at.y);
      await sim.expect("x130\r");
      await sim.expect("x130\r");
      // The overlay shows the spot where it was defined.
      await page.click("#overlay-toggle");
      await page.waitForFunction(() => window.veka5.sent.includes("overlay on"));
      const overlay = await page.waitForFunction(() => {
        const areas = window.veka5.state.overlay?.areas;
        return areas && areas.length ? areas : null;
      });
      assert.deepEqual(await overlay.jsonValue(), [
        { kind: "spot", index: 130, left: 0, top: 0, right: 99, bottom: 49, disabled: false },
      ]);
    } finally {
      sim.kill();
    }
  },

  async "a drag moves a slider"(browser) {
    const sim = await Simulator.start(program, { args: ["--flash-image", demoImage] });
    try {
      await sim.expect(">\r");
      await sim.command("m panel");
      const { page } = await sim.openPage(browser);
      const from = await viewportPoint(page, 60, 342);
      const to = await viewportPoint(page, 300, 342);
      await page.mouse.move(from.x, from.y);
      await page.mouse.down();
      await page.mouse.move(to.x, to.y, { steps: 20 });
      await sim.expect("l130:");
      await page.mouse.up();
    } finally {
      sim.kill();
    }
  },

  async "the console is the host of a port that has none"(browser) {
    const sim = await Simulator.start(program, { host: false });
    try {
      const { page } = await sim.openPage(browser);
      await page.waitForFunction(() => window.veka5.state.hello?.ports[0] === null);
      await page.click("#console");
      await page.keyboard.type("set i0 25");
      await page.keyboard.press("Enter");
      await page.keyboard.type("out \"i0 is `i0`\\r\"");
      await page.keyboard.press("Enter");
      await page.waitForFunction(() => document.getElementById("console").textContent.includes("i0 is 25\n"));
    } finally {
      sim.kill();
    }
  },

  async "a beep starts an oscillator in the page"(browser) {
    const sim = await Simulator.start(program);
    try {
      await sim.expect(">\r");
      const page = await browser.newPage();
      await page.addInitScript(() => {
        window.oscillatorsStarted = [];
        const start = OscillatorNode.prototype.start;
        OscillatorNode.prototype.start = function (...args) {
          window.oscillatorsStarted.push(this);
          return start.apply(this, args);
        };
      });
      await page.goto(sim.url);
      await page.waitForFunction(() => window.veka5?.connected);
      await page.click("#sound");
      await sim.command("beep 300");
      const tone = await page.waitForFunction(() => {
        const t = window.veka5.tones.find((x) => x.stoppedAt !== undefined && x.stoppedAt !== null);
        return t ? t : null;
      });
      const { hz, level } = await tone.jsonValue();
      assert.ok(hz > 0 && level > 0, `tone ${hz} Hz at ${level}`);
      const started = await page.evaluate(() =>
        window.oscillatorsStarted.map((o) => ({ type: o.type, hz: o.frequency.value })),
      );
      assert.ok(started.some((o) => o.type === "square" && o.hz === hz), JSON.stringify(started));
    } finally {
      sim.kill();
    }
  },

  async "the page restarts the board and sets the speed of its time"(browser) {
    const sim = await Simulator.start(program);
    try {
      await sim.expect("Data Flash header is not valid");
      const { page } = await sim.openPage(browser);
      await page.click("#restart");
      await sim.expect("Data Flash header is not valid"); // the start-up says it again
      await page.waitForFunction(() => window.veka5.state.power?.on === true);
      await page.selectOption("#speed", "10");
      await page.waitForFunction(() => window.veka5.state.speed?.speed === 10);
      await sim.command("w 10");
    } finally {
      sim.kill();
    }
  },

  async "hostile messages are refused or clamped and the board runs on"(browser) {
    const sim = await Simulator.start(program);
    try {
      await sim.expect(">\r");
      const { page } = await sim.openPage(browser);
      const refused = await page.evaluate(
        (url) =>
          new Promise((resolve) => {
            const socket = new WebSocket(url.replace("http", "ws") + "ws");
            const answers = [];
            socket.onmessage = (m) => {
              if (typeof m.data !== "string") return;
              const message = JSON.parse(m.data);
              if (message.type !== "refused") return;
              // The last message sent is refused last: everything before it has been taken.
              if (message.message === "the end") resolve(answers);
              else answers.push(message.why);
            };
            socket.onopen = () => {
              for (const bad of ["bogus", "down 1.5 2", "send 0 zz", "send 7 41", "x".repeat(5000)])
                socket.send(bad);
              socket.send(new Uint8Array([1, 2, 3]));
              socket.send("down 99999 -5");
              for (let i = 0; i < 20000; i++) socket.send(`move ${i % 900} ${i % 500}`);
              socket.send("speed 0");
              socket.send("up");
              socket.send("send 0 0d");
              socket.send("the end");
            };
          }),
        sim.url,
      );
      // "speed 0" is clamped to 1, "down 99999 -5" to the corner; the page's port 0 has a host of
      // its own (stdio), so its console bytes are refused too.
      assert.deepEqual(refused, [
        "unknown command",
        "not a whole decimal number",
        "not a hex digit",
        "no such port",
        "message too long",
        "not a text message",
        "the port has another host",
      ]);
      await sim.command("w 10");
      // Eight pages at most: of eight more sockets, at least one is turned away.
      const opened = await page.evaluate(
        (url) =>
          Promise.all(
            Array.from({ length: 8 }, () => new Promise((resolve) => {
              const socket = new WebSocket(url.replace("http", "ws") + "ws");
              socket.onopen = () => resolve(true);
              socket.onerror = () => resolve(false);
            })),
          ),
        sim.url,
      );
      assert.ok(opened.includes(false) && opened.includes(true), JSON.stringify(opened));
      await sim.command("w 10");
    } finally {
      sim.kill();
    }
  },

  async "frames no browser sends are refused and the board runs on"() {
    const sim = await Simulator.start(program);
    try {
      await sim.expect(">\r");
      const pieces = [wsFrame(1, Buffer.from("dow"), { fin: false }), wsFrame(0, Buffer.from("n 1 1"))];
      assert.equal(await rawSocketSession(sim.url, pieces), 2, "a message in two pieces");
      assert.equal(await rawSocketSession(sim.url, [wsFrame(2, Buffer.alloc(70000, 7))]), 1, "a large binary message");
      // A length of a terabyte with one byte behind it, and a frame without its mask.
      await rawSocketSession(sim.url, [wsFrame(1, Buffer.from("x"), { length: 2 ** 40 })], { waitForEnd: false });
      await rawSocketSession(sim.url, [wsFrame(1, Buffer.from("up"), { masked: false })]);
      await sim.command("w 10");
    } finally {
      sim.kill();
    }
  },

  async "only the page's own files are served, to its own origin"() {
    const sim = await Simulator.start(program);
    try {
      const port = new URL(sim.url).port;
      const own = { Host: `127.0.0.1:${port}` };
      assert.equal(await rawRequest(sim.url, "/", own), 200);
      assert.equal(await rawRequest(sim.url, "/veka5.js", own), 200);
      for (const outside of ["/../CMakeLists.txt", "/%2e%2e/CMakeLists.txt", "/PROTOCOL.md", "//etc/passwd", "/ws/../index.html"])
        assert.equal(await rawRequest(sim.url, outside, own), 404, outside);
      assert.equal(await rawRequest(sim.url, "/", { Host: `elsewhere.example:${port}` }), 403);
      const upgrade = {
        ...own,
        Connection: "Upgrade",
        Upgrade: "websocket",
        "Sec-WebSocket-Version": "13",
        "Sec-WebSocket-Key": "dGhlIHNhbXBsZSBub25jZQ==",
      };
      assert.equal(await rawRequest(sim.url, "/ws", upgrade), 101);
      assert.notEqual(await rawRequest(sim.url, "/ws", { ...upgrade, Origin: "http://elsewhere.example" }), 101);
    } finally {
      sim.kill();
    }
  },
};

const browser = await launchBrowser();
const timer = setTimeout(() => {
  console.log(`FAILED: the run took longer than ${RUN_TIMEOUT_MS} ms`);
  process.exit(1);
}, RUN_TIMEOUT_MS);
let failures = 0;
const only = process.argv[3]; // a part of a case's name: only the cases that have it
for (const [name, run] of Object.entries(cases)) {
  if (only && !name.includes(only)) continue;
  try {
    await run(browser);
    console.log(`ok: ${name}`);
  } catch (error) {
    failures++;
    console.log(`FAILED: ${name}: ${error.stack ?? error}`);
  }
}
clearTimeout(timer);
await browser.close();
process.exit(failures ? 1 : 0);
