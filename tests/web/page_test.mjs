// The browser view's page in headless Chromium against a fake board: each case a named function,
// one line per case, a non-zero exit on any failure.
import assert from "node:assert/strict";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { launchBrowser } from "./lib/browser.mjs";
import { nextFrames, panelBox, pixelAt, readPixels, waitForScreen } from "./lib/canvas.mjs";
import { openConnectedPage } from "./lib/page_session.mjs";
import { rect, rgb565, screenUpdate } from "./lib/screen_messages.mjs";
import { serveFiles } from "./lib/static_server.mjs";

const RUN_TIMEOUT_MS = 180000;
const PAGE_FOLDER = path.join(path.dirname(fileURLToPath(import.meta.url)), "../../sim/web");
const ZOOM_1 = { width: 1400, height: 800 };
const ZOOM_2 = { width: 2100, height: 1150 };

// A point on whole CSS pixels in the far part of panel pixel (px, py) at this zoom: the page must
// send (px, py) for it, whatever the rounding of the pointer's position.
function pointOnPanel(box, zoom, px, py) {
  return {
    x: Math.ceil(box.left + (px + 1) * zoom - 1),
    y: Math.ceil(box.top + (py + 1) * zoom - 1),
    expected: [px, py],
  };
}

const hooks = (page) => page.evaluate(() => structuredClone(window.veka5));
const sentByPage = (page) => page.evaluate(() => window.veka5.sent.slice());

// Waits until the page's last sent message is `text`.
async function waitForLastSent(page, text) {
  try {
    await page.waitForFunction((t) => window.veka5.sent.at(-1) === t, text, { timeout: 5000 });
  } catch {
    assert.fail(`the page's last message is not "${text}": ${JSON.stringify((await sentByPage(page)).slice(-5))}`);
  }
}

// The 5-6-5 values with the colour the panel shows for each: at full brightness, at 128, and
// while the panel is not lit.
const COLOURS = [
  { pixel: rgb565(31, 0, 0), full: [255, 0, 0], half: [128, 0, 0] },
  { pixel: rgb565(0, 63, 0), full: [0, 255, 0], half: [0, 128, 0] },
  { pixel: rgb565(0, 0, 31), full: [0, 0, 255], half: [0, 0, 128] },
  { pixel: rgb565(16, 32, 16), full: [131, 129, 131], half: [65, 64, 65] },
  { pixel: rgb565(1, 1, 1), full: [8, 4, 8], half: [4, 2, 4] },
  { pixel: rgb565(30, 62, 30), full: [246, 250, 246], half: [123, 125, 123] },
  { pixel: 0xffff, full: [255, 255, 255], half: [128, 128, 128] },
];

async function assertColours(page, at, expected) {
  for (let i = 0; i < COLOURS.length; i++) {
    const seen = await pixelAt(page, "#panel", at.x + i, at.y);
    assert.deepEqual(seen, [...expected(COLOURS[i]), 255], `pixel ${COLOURS[i].pixel.toString(16)}`);
  }
}

const colourRow = (x, y, options) => rect(x, y, COLOURS.length, 1, (column) => COLOURS[column].pixel, options);

const cases = {
  async rectanglesLandInPlaceRawAndDeflated({ page, board }) {
    await board.sendBinary(screenUpdate([colourRow(10, 20), colourRow(700, 470, { deflate: true })]));
    await waitForScreen(page, 2);
    await assertColours(page, { x: 10, y: 20 }, (c) => c.full);
    await assertColours(page, { x: 700, y: 470 }, (c) => c.full);
    // Around a rectangle the background is untouched.
    assert.deepEqual(await pixelAt(page, "#panel", 9, 20), [0, 0, 0, 255]);
    assert.deepEqual(await pixelAt(page, "#panel", 10, 21), [0, 0, 0, 255]);
    assert.deepEqual(await pixelAt(page, "#panel", 799, 479), [0, 0, 0, 255]);
  },

  async updatesApplyInTheirOrderThoughInflatingTakesLonger({ page, board }) {
    const red = rgb565(31, 0, 0);
    const blue = rgb565(0, 0, 31);
    const green = rgb565(0, 63, 0);
    // A large deflated rectangle, then a raw one over part of it: the raw one must stay on top.
    const stripes = (column, row) => ((column + row) % 2 ? red : blue);
    // Within one message, too, a later rectangle covers an earlier one.
    await board.sendBinary(
      screenUpdate([rect(0, 0, 800, 480, stripes, { deflate: true })], { wholePanel: true }),
      screenUpdate([rect(100, 100, 4, 4, green)]),
      screenUpdate([rect(300, 300, 4, 4, green, { deflate: true }), rect(302, 300, 2, 4, red)]),
    );
    await waitForScreen(page, 4);
    assert.deepEqual(await readPixels(page, "#panel", 99, 100, 6, 1), [
      [255, 0, 0, 255],
      [0, 255, 0, 255],
      [0, 255, 0, 255],
      [0, 255, 0, 255],
      [0, 255, 0, 255],
      [0, 0, 255, 255],
    ]);
    assert.deepEqual(await readPixels(page, "#panel", 300, 301, 4, 1), [
      [0, 255, 0, 255],
      [0, 255, 0, 255],
      [255, 0, 0, 255],
      [255, 0, 0, 255],
    ]);
  },

  async brokenUpdatesChangeNothingAndLaterOnesStillApply({ page, board }) {
    const white = 0xffff;
    const offPanel = screenUpdate([rect(798, 0, 4, 1, white)]);
    const cutShort = screenUpdate([rect(0, 0, 4, 4, white)]).subarray(0, 20);
    const badDeflate = screenUpdate([rect(0, 0, 4, 4, white, { deflate: true })]);
    badDeflate.fill(0xff, 17);
    const wrongLength = screenUpdate([rect(0, 0, 4, 1, white)]);
    wrongLength.writeUInt32LE(6, 4 + 9);
    const twoRects = screenUpdate([rect(0, 0, 4, 1, white), rect(0, 470, 1, 20, white)]);
    await board.sendBinary(offPanel, cutShort, badDeflate, wrongLength, twoRects, Buffer.from([2, 0, 0, 0]));
    await board.sendBinary(screenUpdate([rect(5, 5, 1, 1, white)]));
    await waitForScreen(page, 2);
    assert.equal((await hooks(page)).framesApplied, 2);
    assert.deepEqual(await pixelAt(page, "#panel", 5, 5), [255, 255, 255, 255]);
    // Not even the first, good rectangle of a refused message lands.
    assert.deepEqual(await pixelAt(page, "#panel", 0, 0), [0, 0, 0, 255]);
    assert.deepEqual(await pixelAt(page, "#panel", 799, 0), [0, 0, 0, 255]);
  },

  async backlightScalesAndDarkPanelIsBlack({ page, board }) {
    await board.sendBinary(screenUpdate([colourRow(40, 40)]));
    await waitForScreen(page, 2);
    for (const [panel, expected] of [
      [{ lit: true, brightness: 128 }, (c) => c.half],
      [{ lit: false, brightness: 255 }, () => [0, 0, 0]],
      [{ lit: true, brightness: 0 }, () => [0, 0, 0]],
      [{ lit: true, brightness: 255 }, (c) => c.full],
    ]) {
      await board.sendText({ type: "panel", ...panel });
      await nextFrames(page);
      await assertColours(page, { x: 40, y: 40 }, expected);
    }
    assert.deepEqual((await hooks(page)).state.panel, { type: "panel", lit: true, brightness: 255 });
  },

  async panelTakesTheLargestWholeZoomThatFits({ page }) {
    for (const [viewport, zoom] of [
      [ZOOM_1, 1],
      [ZOOM_2, 2],
      [{ width: 3000, height: 1700 }, 3],
      [ZOOM_1, 1],
    ]) {
      await page.setViewportSize(viewport);
      await page.waitForFunction(
        (w) => document.getElementById("panel").getBoundingClientRect().width === w,
        800 * zoom,
      );
      const box = await panelBox(page);
      assert.deepEqual([box.width, box.height], [800 * zoom, 480 * zoom]);
    }
    // Smaller than the panel: a fraction, still the panel's shape, inside the window.
    await page.setViewportSize({ width: 1000, height: 500 });
    await page.waitForFunction(() => document.getElementById("panel").getBoundingClientRect().width < 800);
    const box = await panelBox(page);
    assert.ok(Math.abs(box.width / box.height - 800 / 480) < 0.01, `${box.width} x ${box.height}`);
    assert.ok(box.left >= 0 && box.top >= 0 && box.left + box.width <= 1000 && box.top + box.height <= 500);
    const canvas = await page.evaluate(() => {
      const panel = document.getElementById("panel");
      return [panel.width, panel.height, getComputedStyle(panel).imageRendering];
    });
    assert.deepEqual(canvas, [800, 480, "pixelated"]);
  },

  async fingerSendsPanelPixelsAtZoomOneAndTwo({ page }) {
    for (const [viewport, zoom] of [
      [ZOOM_1, 1],
      [ZOOM_2, 2],
    ]) {
      await page.setViewportSize(viewport);
      await page.waitForFunction(
        (w) => document.getElementById("panel").getBoundingClientRect().width === w,
        800 * zoom,
      );
      const box = await panelBox(page);
      const at = (px, py) => pointOnPanel(box, zoom, px, py);
      const start = at(10, 20);
      await page.mouse.move(start.x, start.y);
      await page.mouse.down();
      await waitForLastSent(page, `down ${start.expected.join(" ")}`);
      const middle = at(400, 240);
      await page.mouse.move(middle.x, middle.y);
      await waitForLastSent(page, `move ${middle.expected.join(" ")}`);
      // Out of the canvas to the right and below: the drag goes on, clamped to the last pixel.
      await page.mouse.move(box.left + box.width + 30, box.top + box.height + 10);
      await waitForLastSent(page, "move 799 479");
      // And beyond the top left corner.
      await page.mouse.move(Math.max(0, box.left - 10), Math.max(0, box.top - 10));
      await waitForLastSent(page, "move 0 0");
      await page.mouse.up();
      await waitForLastSent(page, "up");
    }
    // A right click is no finger.
    const box = await panelBox(page);
    await page.mouse.click(box.left + 50, box.top + 50, { button: "right" });
    await nextFrames(page);
    assert.equal((await sentByPage(page)).at(-1), "up");
  },

  async movesAreMergedToOnePerFrame({ page }) {
    const start = pointOnPanel(await panelBox(page), 1, 5, 5);
    await page.mouse.move(start.x, start.y);
    await page.mouse.down();
    await waitForLastSent(page, `down ${start.expected.join(" ")}`);
    // Many moves dispatched within one frame: the page sends fewer, and the last is the latest.
    await page.evaluate(({ x, y }) => {
      const overlay = document.getElementById("overlay");
      for (let i = 1; i <= 50; i++) {
        overlay.dispatchEvent(
          new PointerEvent("pointermove", { pointerId: 1, clientX: x + i, clientY: y, bubbles: true }),
        );
      }
    }, start);
    await waitForLastSent(page, `move ${start.expected[0] + 50} ${start.expected[1]}`);
    const moves = (await sentByPage(page)).filter((m) => m.startsWith("move"));
    assert.ok(moves.length < 50, `${moves.length} moves sent`);
    await page.mouse.up();
    await waitForLastSent(page, "up");
  },

  async pressureSends({ page }) {
    await page.locator("#pressure").fill("900");
    await waitForLastSent(page, "pressure 900");
    await page.locator("#pressure").focus();
    await page.keyboard.press("ArrowRight");
    await waitForLastSent(page, "pressure 901");
    const range = await page.evaluate(() => {
      const input = document.getElementById("pressure");
      return [input.min, input.max, [...input.list.options].map((o) => o.value)];
    });
    assert.deepEqual(range, ["50", "1200", ["150", "450", "900"]]);
  },

  async consoleShowsLinesAndTypesOnlyWhereThePageIsHost({ page, board }) {
    await board.sendText({ type: "console", port: 0, text: "one\rtwo\r\nthree\r\n\rfo" });
    await board.sendText({ type: "console", port: 0, text: "ur\x07 \xe9x\bX" });
    await board.sendText({ type: "console", port: 1, text: "other port\r" });
    await nextFrames(page);
    assert.equal(await page.locator("#console").textContent(), "one\ntwo\nthree\n\nfour\u2407 \u00e9X");

    await page.locator("#console").click();
    await board.clearSent();
    await page.keyboard.type("a~");
    for (const key of ["Enter", "Backspace", "Escape", "Tab"]) await page.keyboard.press(key);
    await page.evaluate(() => {
      const data = new DataTransfer();
      data.setData("text/plain", "x\r\ny\nz");
      document
        .getElementById("console")
        .dispatchEvent(new ClipboardEvent("paste", { clipboardData: data, bubbles: true }));
    });
    assert.deepEqual(await board.waitForSent(7), [
      "send 0 61",
      "send 0 7E",
      "send 0 0D",
      "send 0 08",
      "send 0 1B",
      "send 0 09",
      "send 0 780D790D7A",
    ]);

    // Port 1 is the terminal's: shown, read-only.
    await page.locator("#console-port").selectOption("1");
    await nextFrames(page);
    assert.equal(await page.locator("#console").textContent(), "other port\n");
    assert.equal(await page.locator("#console-attachment").textContent(), "port 1: terminal");
    await page.locator("#console").click();
    await page.keyboard.type("b");
    await page.keyboard.press("Enter");
    await nextFrames(page);
    assert.equal((await board.sent()).length, 7);
  },

  async consoleKeepsTheLastFewThousandLines({ page, board }) {
    const lines = Array.from({ length: 9000 }, (_, i) => `line ${i}`);
    await board.sendText({ type: "console", port: 0, text: lines.join("\r") + "\r" });
    await nextFrames(page);
    const shown = (await page.locator("#console").textContent()).split("\n");
    assert.ok(shown.length > 1000 && shown.length < 5000, `${shown.length} lines`);
    assert.equal(shown.at(-2), "line 8999");
    assert.equal(shown.at(-1), "");
    // Scrolled to the end.
    const scroll = await page.evaluate(() => {
      const element = document.getElementById("console");
      return element.scrollHeight - element.scrollTop - element.clientHeight;
    });
    assert.ok(scroll < 4, `${scroll} pixels from the end`);
  },

  async ledsAndSpeakerFollowTheirMessages({ page, board }) {
    const lit = () =>
      page.evaluate(() =>
        ["led-user", "led-sd", "speaker"].map(
          (id) => document.getElementById(id).dataset.lit ?? document.getElementById(id).dataset.sounding,
        ),
      );
    for (const [user, sd] of [
      [true, false],
      [false, true],
      [false, false],
    ]) {
      await board.sendText({ type: "leds", user, sd });
      assert.deepEqual(await lit(), [String(user), String(sd), "false"]);
    }
    await board.sendText({ type: "tone", on: true, hz: 2000, level: 128, external: false });
    assert.deepEqual(await lit(), ["false", "false", "true"]);
    await board.sendText({ type: "tone", on: true, hz: 440, level: 255, external: true });
    await board.sendText({ type: "tone", on: false });
    assert.deepEqual(await lit(), ["false", "false", "false"]);
    const tones = (await hooks(page)).tones;
    assert.deepEqual(
      tones.map(({ hz, level, external }) => ({ hz, level, external })),
      [
        { hz: 2000, level: 128, external: false },
        { hz: 440, level: 255, external: true },
      ],
    );
    assert.ok(tones.every((t) => t.stoppedAt >= t.startedAt));
    assert.ok(tones[0].stoppedAt <= tones[1].startedAt);
    // With sound on, a tone plays without an error.
    await page.locator("#sound").click();
    await board.sendText({ type: "tone", on: true, hz: 1000, level: 200, external: false });
    await board.sendText({ type: "tone", on: false });
    assert.equal((await hooks(page)).tones.length, 3);
  },

  async overlayDrawsAreasAtTheirEdgesWithLabels({ page, board }) {
    await page.locator("#overlay-toggle").click();
    await waitForLastSent(page, "overlay on");
    await board.sendText({
      type: "overlay",
      areas: [
        { kind: "button", index: 3, left: 100, top: 50, right: 199, bottom: 89, disabled: false },
        { kind: "slider", index: 4, slider: 0, left: 300, top: 200, right: 499, bottom: 259, disabled: true },
      ],
    });
    await nextFrames(page);
    const at = (x, y) => pixelAt(page, "#overlay", x, y);
    const BUTTON = [255, 183, 77, 255];
    const NOTHING = [0, 0, 0, 0];
    for (const [x, y] of [
      [100, 70],
      [199, 70],
      [150, 89],
      [199, 89],
    ]) {
      assert.deepEqual(await at(x, y), BUTTON, `edge ${x},${y}`);
    }
    for (const [x, y] of [
      [99, 70],
      [200, 70],
      [150, 90],
      [150, 70],
    ]) {
      assert.deepEqual(await at(x, y), NOTHING, `off the edge ${x},${y}`);
    }
    // The label at the top left: the area's colour behind dark text.
    const label = await readPixels(page, "#overlay", 100, 50, 14, 14);
    assert.ok(label.some((p) => p.join() === BUTTON.join()));
    assert.ok(label.some((p) => p[3] === 255 && p[0] < 100 && p[1] < 100));
    // A disabled area is dashed: along its bottom edge some pixels are drawn, some are not.
    const dashes = await readPixels(page, "#overlay", 320, 259, 100, 1);
    assert.ok(dashes.some((p) => p[3] === 255) && dashes.some((p) => p[3] === 0));
    // The panel's own pixels stay as the board sent them.
    assert.deepEqual(await pixelAt(page, "#panel", 100, 70), [0, 0, 0, 255]);

    await page.locator("#overlay-toggle").click();
    await waitForLastSent(page, "overlay off");
    assert.deepEqual(await at(100, 70), NOTHING);
  },

  async barSendsRestartAndSpeedAndShowsTheBoard({ page, board }) {
    await page.locator("#restart").click();
    await waitForLastSent(page, "restart");
    await page.locator("#speed").selectOption("10");
    await waitForLastSent(page, "speed 10");
    await page.locator("#speed").selectOption("max");
    await waitForLastSent(page, "speed max");
    await board.sendText({ type: "speed", speed: 3 });
    await board.sendText({ type: "power", on: false });
    await board.sendText({ type: "status", ms: 3723004 });
    const shown = () =>
      page.evaluate(() =>
        ["speed", "power", "virtual-time"].map(
          (id) => document.getElementById(id).value ?? document.getElementById(id).textContent,
        ),
      );
    assert.deepEqual(await shown(), ["3", "off", "1:02:03.004"]);
    await board.sendText({ type: "speed", speed: 0 });
    await board.sendText({ type: "power", on: true });
    assert.deepEqual((await shown()).slice(0, 2), ["max", "on"]);
    const state = (await hooks(page)).state;
    assert.deepEqual(
      [state.speed.speed, state.power.on, state.status.ms, state.hello.ports],
      [0, true, 3723004, [null, "terminal"]],
    );
  },

  async reconnectsAfterACloseAndStartsAgainFromHello({ page, board }) {
    assert.equal(await board.url(), `ws://${new URL(page.url()).host}/ws`);
    await page.locator("#overlay-toggle").click();
    await waitForLastSent(page, "overlay on");
    await board.close();
    assert.equal((await hooks(page)).connected, false);
    assert.equal(await page.locator("#connection").getAttribute("data-state"), "closed");
    await board.waitForSocket(2);
    await board.open();
    await board.sendText({
      type: "hello",
      width: 800,
      height: 480,
      version: "0.0.0",
      ports: ["tcp 127.0.0.1:5000", null],
      speed: 5,
      consolePort: 1,
    });
    assert.equal((await hooks(page)).connected, true);
    assert.deepEqual(await board.waitForSent(1), ["overlay on"]);
    // The port the user looks at stays; what it is attached to is the new board's.
    assert.equal(await page.locator("#console-attachment").textContent(), "port 0: tcp 127.0.0.1:5000");
    assert.equal(await page.locator("#speed").inputValue(), "5");
  },

  async badStateMessagesAreIgnored({ page, board, problems }) {
    await page.locator("#overlay-toggle").click();
    for (const message of [
      "not json",
      "null",
      "[1,2]",
      { type: "constructor" },
      { type: "__proto__" },
      { type: "panel", lit: "yes", brightness: "x" },
      { type: "console", port: 7, text: "lost" },
      { type: "console", port: 0, text: 5 },
      {
        type: "overlay",
        areas: [
          null,
          { kind: "spot", index: 1, left: "a" },
          { kind: "spot", index: 2, left: 5, top: 5, right: 1, bottom: 1 },
        ],
      },
      { type: "tone", on: true, hz: "loud", level: 9999 },
      { type: "hello", ports: "none" },
      { type: "speed", speed: -1 },
    ]) {
      await board.sendText(message);
    }
    await board.sendBinary(screenUpdate([rect(1, 1, 1, 1, 0xffff)]));
    await waitForScreen(page, 2);
    assert.deepEqual(problems, []);
    const { hz, level, stoppedAt } = (await hooks(page)).tones.at(-1);
    assert.deepEqual([hz, level, stoppedAt], [0, 255, null]);
  },
};

async function main() {
  const only = process.argv[2];
  const server = await serveFiles(PAGE_FOLDER);
  const browser = await launchBrowser({ viewport: ZOOM_1 });
  let passed = 0;
  let failed = 0;
  try {
    for (const [name, run] of Object.entries(cases)) {
      if (only && !name.includes(only)) continue;
      let session;
      try {
        session = await openConnectedPage(browser, server.url, { viewport: ZOOM_1 });
        await run(session);
        assert.deepEqual(session.problems, [], "errors in the page");
        console.log(`ok   ${name}`);
        passed++;
      } catch (error) {
        console.log(`FAIL ${name}: ${error.message}`);
        failed++;
      } finally {
        await session?.page.close();
      }
    }
  } finally {
    await browser.close();
    await server.close();
  }
  console.log(`${passed} passed, ${failed} failed`);
  return failed === 0 && passed > 0;
}

const timer = setTimeout(() => {
  console.log(`FAIL the whole run took longer than ${RUN_TIMEOUT_MS / 1000} s`);
  process.exit(1);
}, RUN_TIMEOUT_MS);

main().then(
  (ok) => {
    clearTimeout(timer);
    process.exit(ok ? 0 : 1);
  },
  (error) => {
    clearTimeout(timer);
    console.log(`FAIL ${error.stack ?? error}`);
    process.exit(1);
  },
);
