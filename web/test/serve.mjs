// A static file server for the built page, on 127.0.0.1 only. Used by the
// browser test and the benchmark; also usable by hand:
//   node web/test/serve.mjs build/web [port]
import { createServer } from "node:http";
import { readFile } from "node:fs/promises";
import path from "node:path";
import { pathToFileURL } from "node:url";

const TYPES = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript; charset=utf-8",
  ".css": "text/css; charset=utf-8",
  ".wasm": "application/wasm",
  ".txt": "text/plain; charset=utf-8",
};

// Serves the files of `dir`; resolves to { origin, requests, close }, where
// `requests` lists every path asked for, in order.
export function serve(dir, port = 0) {
  const root = path.resolve(dir);
  const requests = [];
  const server = createServer(async (req, res) => {
    const url = new URL(req.url, "http://127.0.0.1");
    requests.push(url.pathname);
    const name = url.pathname === "/" ? "/index.html" : url.pathname;
    const file = path.join(root, path.normalize(decodeURIComponent(name)));
    if (!file.startsWith(root + path.sep)) {
      res.writeHead(403).end();
      return;
    }
    try {
      const body = await readFile(file);
      res.writeHead(200, { "Content-Type": TYPES[path.extname(file)] ?? "application/octet-stream" });
      res.end(body);
    } catch {
      res.writeHead(404).end();
    }
  });
  return new Promise((resolve) => {
    server.listen(port, "127.0.0.1", () => {
      resolve({
        origin: `http://127.0.0.1:${server.address().port}`,
        requests,
        close: () => new Promise((done) => server.close(done)),
      });
    });
  });
}

if (import.meta.url === pathToFileURL(process.argv[1]).href) {
  const { origin } = await serve(process.argv[2] ?? "build/web", Number(process.argv[3] ?? 8000));
  console.log(`serving ${process.argv[2] ?? "build/web"} at ${origin}/`);
}
