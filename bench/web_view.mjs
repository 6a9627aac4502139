// The browser view's costs, measured in one run against references of the same run:
//  - touch to pixel: from the page's pointer event to the canvas painted after a whole-screen
//    redraw that the touch caused (a press macro), against a plain round trip of a page message
//    through the run loop;
//  - streaming: veka5-sim's processor time (its own process, not the board's) while a whole
//    screen changes faster than 60 frames a second and a page watches, against the same without a
//    page, as a share of one core;
//  - idle: the same with nothing changing.
// Usage: node bench/web_view.mjs BIN_DIR (the release build's programs)
import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { launchBrowser } from "../tests/web/lib/browser.mjs";
import { Simulator } from "../tests/web/lib/simulator.mjs";

const here = path.dirname(fileURLToPath(import.meta.url));
const bin = path.resolve(process.argv[2] ?? "build/bin/release");
const TOUCHES = 30;
const SAMPLE_MS = 5000;
const TICKS_PER_SECOND = 100; // Linux's clock ticks in /proc/PID/stat

function cpuSeconds(pid) {
  const fields = readFileSync(`/proc/${pid}/stat`, "utf8").split(") ")[1].split(" ");
  return (Number(fields[11]) + Number(fields[12])) / TICKS_PER_SECOND; // utime, stime
}

// The board process of a veka5-sim.
function boardPid(pid) {
  return Number(readFileSync(`/proc/${pid}/task/${pid}/children`, "utf8").trim().split(" ")[0]);
}

// The shares of one core veka5-sim itself and its board process used over SAMPLE_MS of wall time.
async function coreShare(sim) {
  const board = boardPid(sim.child.pid);
  const before = [cpuSeconds(sim.child.pid), cpuSeconds(board)];
  const start = performance.now();
  await new Promise((resolve) => setTimeout(resolve, SAMPLE_MS));
  const seconds = (performance.now() - start) / 1000;
  return { sim: (cpuSeconds(sim.child.pid) - before[0]) / seconds, board: (cpuSeconds(board) - before[1]) / seconds };
}

const percentile = (values, p) => [...values].sort((a, b) => a - b)[Math.min(values.length - 1, Math.floor(p * values.length))];

// Milliseconds from a press on the panel at x (a fraction of its width) to the paint that shows
// `rgb` at (0, 0).
async function touchToPixel(page, x, rgb) {
  const box = await page.evaluate((x) => {
    const b = document.getElementById("panel").getBoundingClientRect();
    return { x: b.left + b.width * x, y: b.top + b.height / 2 };
  }, x);
  await page.mouse.move(box.x, box.y);
  await page.evaluate(() => {
    window.benchPointerAt = null;
    window.addEventListener("pointerdown", (e) => (window.benchPointerAt = e.timeStamp), { once: true, capture: true });
  });
  await page.mouse.down();
  const painted = await page.waitForFunction((rgb) => {
    const d = document.getElementById("panel").getContext("2d").getImageData(0, 0, 1, 1).data;
    return d[0] === rgb[0] && d[1] === rgb[1] && d[2] === rgb[2] && window.benchPointerAt !== null
      ? window.veka5.lastPaintAt - window.benchPointerAt
      : null;
  }, rgb, { polling: "raf", timeout: 5000 });
  await page.mouse.up();
  const latency = await painted.jsonValue();
  await new Promise((resolve) => setTimeout(resolve, 200)); // touches a person's pace apart
  return latency;
}

// Milliseconds for a page message to be answered through the run loop ("speed 1" -> "speed").
async function roundTrip(page) {
  return page.evaluate(
    (url) =>
      new Promise((resolve) => {
        const socket = new WebSocket(url.replace("http", "ws") + "ws");
        const times = [];
        let sentAt = 0;
        const ask = () => {
          sentAt = performance.now();
          socket.send("speed 1");
        };
        socket.onopen = ask;
        socket.onmessage = (m) => {
          if (typeof m.data !== "string" || JSON.parse(m.data).type !== "speed") return;
          times.push(performance.now() - sentAt);
          if (times.length < 30) return ask();
          socket.close();
          resolve(times);
        };
      }),
    page.url(),
  );
}

const folder = mkdtempSync(path.join(tmpdir(), "veka5-bench-"));
const image = path.join(folder, "bench.bin");
execFileSync(path.join(bin, "veka5-res"), ["build", path.join(here, "web", "web_bench.toml"), "-o", image]);
const browser = await launchBrowser();
try {
  // Touch to pixel.
  let sim = await Simulator.start(path.join(bin, "veka5-sim"), { args: ["--flash-image", image] });
  await sim.expect(">\r");
  // The left half paints the screen red, the right half blue.
  await sim.command("xs 130 0 0 399 479");
  await sim.command("xm 130 1");
  await sim.command("xs 131 400 0 799 479");
  await sim.command("xm 131 2");
  let page = (await sim.openPage(browser)).page;
  const latencies = [];
  for (let i = 0; i < TOUCHES; i++) {
    latencies.push(await touchToPixel(page, 0.25, [255, 0, 0]));
    latencies.push(await touchToPixel(page, 0.75, [0, 0, 255]));
  }
  const trips = await roundTrip(page);
  const median = percentile(latencies, 0.5);
  const reference = percentile(trips, 0.5);
  console.log(`touch to pixel, whole-screen redraw per touch: median ${median.toFixed(1)} ms, ` +
              `90th percentile ${percentile(latencies, 0.9).toFixed(1)} ms (${latencies.length} touches); ` +
              `${(median / 30).toFixed(2)} of the 30 ms target; ` +
              `${(median / reference).toFixed(1)} x a page message's round trip (${reference.toFixed(1)} ms)`);
  await page.close();

  // Idle, then streaming, each without and with a page.
  const idleAlone = await coreShare(sim);
  page = (await sim.openPage(browser)).page;
  const idleWatched = await coreShare(sim);
  await page.close();
  sim.send("m flicker\r");
  await new Promise((resolve) => setTimeout(resolve, 500));
  const busyAlone = await coreShare(sim);
  page = (await sim.openPage(browser)).page;
  const frames = await page.evaluate(() => window.veka5.framesApplied);
  const busyWatched = await coreShare(sim);
  const streamed = (await page.evaluate(() => window.veka5.framesApplied)) - frames;
  await page.close();
  sim.kill();

  const share = (x) => `${(100 * x).toFixed(1)} %`;
  console.log(`whole screen changing, streamed at ${(streamed / (SAMPLE_MS / 1000)).toFixed(0)} frames/s: ` +
              `veka5-sim uses ${share(busyWatched.sim)} of a core with the page, ${share(busyAlone.sim)} without; ` +
              `the stream costs ${share(busyWatched.sim - busyAlone.sim)} (target under 20 %); ` +
              `the board process uses ${share(busyWatched.board)}`);
  console.log(`idle board: veka5-sim uses ${share(idleWatched.sim)} of a core with the page, ` +
              `${share(idleAlone.sim)} without; an idle page costs ${share(idleWatched.sim - idleAlone.sim)}; ` +
              `the board process uses ${share(idleWatched.board)}`);
} finally {
  await browser.close();
  rmSync(folder, { recursive: true, force: true });
}
