// A page connected to a fake board: the page loaded with its WebSocket taken over, the socket
// opened and the board's first messages delivered, as veka5-sim sends them to a new page.
import { waitForScreen } from "./canvas.mjs";
import { FakeBoard } from "./fake_socket.mjs";
import { wholeScreen } from "./screen_messages.mjs";

export const HELLO = {
  type: "hello",
  width: 800,
  height: 480,
  version: "0.0.0",
  ports: [null, "terminal"],
  speed: 1,
  consolePort: 0,
};

export async function openConnectedPage(browser, url, { viewport, hello = HELLO, background = 0 } = {}) {
  const page = await browser.newPage();
  if (viewport) await page.setViewportSize(viewport);
  const problems = [];
  page.on("pageerror", (error) => problems.push(error.message));
  const board = await FakeBoard.install(page);
  await page.goto(url);
  await board.waitForSocket();
  await board.open();
  await board.sendText(hello);
  await board.sendText({ type: "panel", lit: true, brightness: 255 });
  await board.sendText({ type: "leds", user: false, sd: false });
  await board.sendBinary(wholeScreen(background));
  await waitForScreen(page, 1);
  return { page, board, problems };
}
