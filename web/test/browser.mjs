// The site served from 127.0.0.1 and the system's Chromium driving it, for the page's tests.
import { spawn } from 'node:child_process';
import { readFileSync, statSync } from 'node:fs';
import { createServer } from 'node:http';
import { extname, join, normalize } from 'node:path';
import { chromium } from 'playwright-core';

const types = {
    '.html': 'text/html; charset=utf-8',
    '.js': 'text/javascript; charset=utf-8',
    '.wasm': 'application/wasm',
    '.xm': 'application/octet-stream',
};

// A static server of `root` (and of `extra`, a map of path to bytes) on a free port.
export async function serve(root, extra = new Map()) {
    const server = createServer((request, response) => {
        let path = decodeURIComponent(new URL(request.url, 'http://localhost').pathname);
        if (path.endsWith('/')) path += 'index.html';
        let body = extra.get(path);
        if (!body) {
            const file = normalize(join(root, path));
            try {
                if (!file.startsWith(root) || !statSync(file).isFile()) throw new Error();
                body = readFileSync(file);
            } catch {
                response.writeHead(404);
                response.end();
                return;
            }
        }
        response.writeHead(200, { 'Content-Type': types[extname(path)] || 'application/octet-stream' });
        response.end(body);
    });
    await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
    return { url: `http://127.0.0.1:${server.address().port}/`, close: () => server.close() };
}

// Debian's Chromium, headless, with a new empty profile and nothing that reaches beyond this
// machine; sound may start without a click, as the tests play through the page's interface.
export function launch() {
    return chromium.launch({
        executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
        headless: true,
        args: [
            '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
            '--disable-background-networking', '--disable-component-update', '--disable-sync',
            '--autoplay-policy=no-user-gesture-required',
        ],
    });
}

// Runs a program and returns its standard output as bytes; throws with its standard error when it
// fails.
export function run(program, args, options = {}) {
    return new Promise((resolve, reject) => {
        const child = spawn(program, args, { stdio: ['ignore', 'pipe', 'pipe'], ...options });
        const out = [];
        const err = [];
        child.stdout.on('data', (d) => out.push(d));
        child.stderr.on('data', (d) => err.push(d));
        child.on('error', reject);
        child.on('close', (code) => {
            if (code === 0) resolve(Buffer.concat(out));
            else reject(new Error(`${program} ${args.join(' ')}: status ${code}\n${Buffer.concat(err)}`));
        });
    });
}
