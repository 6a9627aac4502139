// Debian's Chromium, headless, driven by playwright-core (which never downloads a browser here).
import { accessSync, constants, mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { chromium } from "playwright-core";

// VEKA5_CHROMIUM names the browser; otherwise the first chromium on PATH.
export function findChromium() {
  const named = process.env.VEKA5_CHROMIUM;
  if (named) return named;
  for (const folder of (process.env.PATH ?? "").split(path.delimiter)) {
    const candidate = path.join(folder || ".", "chromium");
    try {
      accessSync(candidate, constants.X_OK);
      return candidate;
    } catch {
      // not in this folder
    }
  }
  throw new Error("no chromium on PATH (scripts/install-deps installs it, or set VEKA5_CHROMIUM)");
}

const CHROMIUM_ARGS = [
  "--autoplay-policy=no-user-gesture-required",
  "--disable-background-networking",
  "--disable-component-update",
  "--no-first-run",
  "--disable-sync",
];

// One browser with a profile of its own in a fresh temporary folder, removed again by close().
export async function launchBrowser({ viewport = { width: 1400, height: 800 } } = {}) {
  const profile = mkdtempSync(path.join(tmpdir(), "veka5-chromium-"));
  let context;
  try {
    context = await chromium.launchPersistentContext(profile, {
      executablePath: findChromium(),
      headless: true,
      args: CHROMIUM_ARGS,
      viewport,
      deviceScaleFactor: 1,
    });
  } catch (error) {
    rmSync(profile, { recursive: true, force: true });
    throw error;
  }
  return {
    context,
    async newPage() {
      const page = await context.newPage();
      page.setDefaultTimeout(10000);
      return page;
    },
    async close() {
      await context.close();
      rmSync(profile, { recursive: true, force: true });
    },
  };
}
