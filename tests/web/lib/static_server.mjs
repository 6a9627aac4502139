// The page's files over HTTP on 127.0.0.1, for tests that need no veka5-sim. Serves exactly the
// files it is given, as veka5-sim does; any other path is 404.
import { readFile } from "node:fs/promises";
import http from "node:http";
import path from "node:path";

const CONTENT_TYPES = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript; charset=utf-8",
  ".css": "text/css; charset=utf-8",
};

export const PAGE_FILES = ["index.html", "veka5.js", "veka5.css"];

export async function serveFiles(folder, files = PAGE_FILES) {
  const server = http.createServer(async (request, response) => {
    const wanted = new URL(request.url, "http://localhost").pathname.replace(/^\//, "") || "index.html";
    if (request.method !== "GET" || !files.includes(wanted)) {
      response.writeHead(404).end();
      return;
    }
    try {
      const body = await readFile(path.join(folder, wanted));
      const type = CONTENT_TYPES[path.extname(wanted)] ?? "application/octet-stream";
      response.writeHead(200, { "Content-Type": type, "Cache-Control": "no-store" }).end(body);
    } catch {
      response.writeHead(500).end();
    }
  });
  await new Promise((resolve, reject) => {
    server.once("error", reject);
    server.listen(0, "127.0.0.1", resolve);
  });
  return {
    url: `http://127.0.0.1:${server.address().port}/`,
    close: () =>
      new Promise((resolve) => {
        server.close(resolve);
        server.closeAllConnections();
      }),
  };
}
