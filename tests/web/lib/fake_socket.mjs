// A stand-in for the board's end of the WebSocket: installed in the page before its own script
// runs, it takes the page's WebSocket and lets the test open, feed and close it, and records
// everything the page sends on it.

// Runs inside the page.
function installFakeWebSocket() {
  const sockets = [];
  class FakeWebSocket extends EventTarget {
    constructor(url) {
      super();
      this.url = String(url);
      this.readyState = FakeWebSocket.CONNECTING;
      this.binaryType = "blob";
      this.sentMessages = [];
      this.onopen = this.onmessage = this.onclose = this.onerror = null;
      sockets.push(this);
    }
    send(data) {
      if (this.readyState !== FakeWebSocket.OPEN) throw new DOMException("the socket is not open", "InvalidStateError");
      this.sentMessages.push(typeof data === "string" ? data : { binaryBytes: data.byteLength ?? data.size });
    }
    close() {
      this.serverClose(1000);
    }
    fire(event) {
      this.dispatchEvent(event);
      const handler = this[`on${event.type}`];
      if (typeof handler === "function") handler.call(this, event);
    }
    serverOpen() {
      this.readyState = FakeWebSocket.OPEN;
      this.fire(new Event("open"));
    }
    serverSend(data) {
      this.fire(new MessageEvent("message", { data }));
    }
    serverClose(code) {
      if (this.readyState === FakeWebSocket.CLOSED) return;
      this.readyState = FakeWebSocket.CLOSED;
      this.fire(new CloseEvent("close", { code, wasClean: code === 1000 }));
    }
  }
  ["CONNECTING", "OPEN", "CLOSING", "CLOSED"].forEach((name, value) => {
    FakeWebSocket[name] = value;
    FakeWebSocket.prototype[name] = value;
  });
  window.WebSocket = FakeWebSocket;
  window.__fakeSockets = sockets;
}

// The test's side: always the page's newest socket, as the page only ever uses its newest.
export class FakeBoard {
  constructor(page) {
    this.page = page;
  }

  static async install(page) {
    await page.addInitScript(installFakeWebSocket);
    return new FakeBoard(page);
  }

  socketCount() {
    return this.page.evaluate(() => window.__fakeSockets.length);
  }

  async waitForSocket(count = 1) {
    await this.page.waitForFunction((n) => window.__fakeSockets?.length >= n, count);
  }

  url() {
    return this.page.evaluate(() => window.__fakeSockets.at(-1).url);
  }

  async open() {
    await this.page.evaluate(() => window.__fakeSockets.at(-1).serverOpen());
  }

  async close(code = 1006) {
    await this.page.evaluate((c) => window.__fakeSockets.at(-1).serverClose(c), code);
  }

  // A state message: an object is sent as its JSON, a string as it is.
  async sendText(message) {
    const text = typeof message === "string" ? message : JSON.stringify(message);
    await this.page.evaluate((t) => window.__fakeSockets.at(-1).serverSend(t), text);
  }

  // Binary messages, delivered as the page's binaryType asks, all in one task of the page's.
  async sendBinary(...messages) {
    const encoded = messages.map((bytes) =>
      Buffer.from(bytes.buffer, bytes.byteOffset, bytes.byteLength).toString("base64"),
    );
    await this.page.evaluate((all) => {
      const socket = window.__fakeSockets.at(-1);
      for (const base64 of all) {
        const raw = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
        socket.serverSend(socket.binaryType === "arraybuffer" ? raw.buffer : new Blob([raw]));
      }
    }, encoded);
  }

  // What the page sent on its newest socket.
  sent() {
    return this.page.evaluate(() => window.__fakeSockets.at(-1).sentMessages.slice());
  }

  async clearSent() {
    await this.page.evaluate(() => (window.__fakeSockets.at(-1).sentMessages.length = 0));
  }

  // Waits until the page has sent at least `count` messages on its newest socket, and gives them.
  async waitForSent(count) {
    await this.page.waitForFunction((n) => window.__fakeSockets.at(-1).sentMessages.length >= n, count);
    return this.sent();
  }
}
