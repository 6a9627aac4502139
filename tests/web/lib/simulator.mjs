// veka5-sim with its browser view on a free loopback port, and its port 0 on standard input and
// output, as a host program would have it.
import { spawn } from "node:child_process";

export class Simulator {
  // `args` are further options of veka5-sim (e.g. ["--flash-image", image]); with `host: false`
  // port 0 has no host of its own, so the page's console is its host.
  static async start(program, { args = [], host = true } = {}) {
    const options = ["--web", "0", "--port0", host ? "stdio" : "none", "--speed", "1", ...args];
    const sim = new Simulator(spawn(program, options, { stdio: ["pipe", "pipe", "pipe"] }));
    sim.url = await sim.waitForStderr(/the panel in a browser: (http:\/\/\S+)/, 10000);
    return sim;
  }

  constructor(child) {
    this.child = child;
    this.output = ""; // everything the controller sent on port 0
    this.unmatched = 0; // where the next expect() starts looking
    this.stderr = "";
    this.exited = new Promise((resolve) => child.on("exit", (code, signal) => resolve({ code, signal })));
    child.stdout.on("data", (chunk) => (this.output += chunk.toString("latin1")));
    child.stderr.on("data", (chunk) => (this.stderr += chunk.toString()));
  }

  // A page of the browser view, connected and showing its first screen, and the errors it has met.
  async openPage(browser) {
    const page = await browser.newPage();
    const problems = [];
    page.on("pageerror", (error) => problems.push(error.message));
    await page.goto(this.url);
    await page.waitForFunction(() => window.veka5?.connected && window.veka5.framesApplied > 0);
    return { page, problems };
  }

  send(text) {
    this.child.stdin.write(Buffer.from(text, "latin1"));
  }

  // Waits until `text` appears in what the controller sent since the last match, and consumes it.
  // The timeout is generous: a loaded machine runs the sanitized build slowly.
  async expect(text, timeoutMs = 30000) {
    const found = await this.poll(() => {
      const at = this.output.indexOf(text, this.unmatched);
      return at < 0 ? null : at;
    }, timeoutMs);
    if (found === null)
      throw new Error(`the controller did not send ${JSON.stringify(text)}; it sent ` +
                      JSON.stringify(this.output.slice(this.unmatched)) + this.exitReport());
    this.unmatched = found + text.length;
  }

  // Sends a command line and waits for its reply token.
  async command(line, token = ">\r") {
    this.send(line + "\r");
    await this.expect(token);
  }

  // Whether veka5-sim has ended, and what it said besides the page's address.
  exitReport() {
    const said = this.stderr.split("\n").filter((line) => line && !line.includes("the panel in a browser"));
    const ended = this.child.exitCode !== null || this.child.signalCode !== null;
    if (!ended && said.length === 0) return "";
    return `; veka5-sim ${ended ? `ended (${this.child.exitCode ?? this.child.signalCode})` : "runs"}` +
           (said.length ? ` and said: ${said.join(" | ")}` : "");
  }

  async waitForStderr(pattern, timeoutMs) {
    const match = await this.poll(() => this.stderr.match(pattern), timeoutMs);
    if (!match) throw new Error(`veka5-sim did not say ${pattern}; it said: ${this.stderr}`);
    return match[1];
  }

  async poll(probe, timeoutMs) {
    const until = Date.now() + timeoutMs;
    for (;;) {
      const result = probe();
      if (result !== null && result !== undefined) return result;
      if (Date.now() > until || this.child.exitCode !== null) return null;
      await new Promise((resolve) => setTimeout(resolve, 10));
    }
  }

  // Ends the run as a host does: input closed, answers awaited; the exit status.
  async stop() {
    this.child.stdin.end();
    const timer = setTimeout(() => this.child.kill("SIGTERM"), 15000);
    const result = await this.exited;
    clearTimeout(timer);
    return result;
  }

  kill() {
    if (this.child.exitCode === null) this.child.kill("SIGKILL");
  }
}
