// Figures of the page, printed: the site's size, the time to the first sound after a click, the
// render speed in the browser beside the korvan program on the same song, and the processor time
// the browser takes while it plays.
//
//   node measure.mjs SITE KORVAN SONG.XM
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readdirSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { gzipSync } from 'node:zlib';

import { launch, serve } from './browser.mjs';

const [site, program, songPath] = process.argv.slice(2).map((a) => resolve(a));
const seconds = 60; // of song time, rendered by both
const scratch = mkdtempSync(join(tmpdir(), 'korvan-measure-'));

function siteSize() {
    let plain = 0;
    let gzipped = 0;
    for (const name of readdirSync(site)) {
        const bytes = readFileSync(join(site, name));
        plain += bytes.length;
        gzipped += gzipSync(bytes, { level: 9 }).length;
    }
    const wasm = readFileSync(join(site, 'korvan_engine.wasm'));
    console.log(`site: ${plain} bytes, ${gzipped} gzipped; wasm ${wasm.length} bytes, ` +
                `${gzipSync(wasm, { level: 9 }).length} gzipped (${gzipSync(wasm).length} at the ` +
                'default level, as a server compresses)');
}

// Processor time (user + system, seconds) of this process's descendants: the browser's processes.
function browserCpuSeconds() {
    const tick = Number(execFileSync('getconf', ['CLK_TCK'], { encoding: 'utf8' }));
    const children = new Map();
    const times = new Map();
    for (const entry of readdirSync('/proc')) {
        if (!/^\d+$/.test(entry)) continue;
        try {
            const stat = readFileSync(`/proc/${entry}/stat`, 'utf8');
            const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
            const parent = Number(fields[1]);
            if (!children.has(parent)) children.set(parent, []);
            children.get(parent).push(Number(entry));
            times.set(Number(entry), (Number(fields[11]) + Number(fields[12])) / tick);
        } catch {
            // gone meanwhile
        }
    }
    let total = 0;
    const walk = (pid) => {
        for (const child of children.get(pid) || []) {
            total += times.get(child) || 0;
            walk(child);
        }
    };
    walk(process.pid);
    return total;
}

function programSeconds(args) {
    const start = process.hrtime.bigint();
    execFileSync(program, args, { stdio: 'ignore' });
    return Number(process.hrtime.bigint() - start) / 1e9;
}

siteSize();
const song = readFileSync(songPath);
const server = await serve(site, new Map([['/song.xm', song]]));
const browser = await launch();
const page = await browser.newPage();
const opened = Date.now();
await page.goto(`${server.url}?song=song.xm`);
await page.waitForFunction(() => /Click/.test(document.getElementById('korvan-message').textContent));
const ready = Date.now() - opened;
// The page waiting for its click, once it has settled: the browser's processor time over five
// seconds.
await new Promise((r) => setTimeout(r, 3000));
let before = browserCpuSeconds();
await new Promise((r) => setTimeout(r, 5000));
const idle = browserCpuSeconds() - before;
await page.mouse.click(5, 5);
await page.waitForFunction(() => window.korvan.audio().firstSoundMs !== null, null, { timeout: 10000 });
const firstSound = await page.evaluate(() => window.korvan.audio().firstSoundMs);
console.log(`page load to song ready: ${ready} ms; click to first sound: ${firstSound.toFixed(0)} ms`);

// While it plays: the browser's processor time over ten seconds.
before = browserCpuSeconds();
await new Promise((r) => setTimeout(r, 10000));
const playing = browserCpuSeconds() - before;
const played = await page.evaluate(() => window.korvan.audio());
console.log(`browser's processor time: ${(idle * 20).toFixed(1)}% of one processor waiting, ` +
            `${(playing * 10).toFixed(1)}% while playing ` +
            `(${played.silentFrames} frames of silence where the sound ran dry)`);
await page.evaluate(() => window.korvan.stop());

for (const full of [false, true]) {
    await page.evaluate(async ([bytes, isFull]) => {
        await window.korvan.load(Uint8Array.from(atob(bytes), (c) => c.charCodeAt(0)), { full: isFull });
    }, [song.toString('base64'), full]);
    await page.evaluate((s) => window.korvan.render(s), 1); // compiled and warm
    // The best of three of each, taken in turns, so that a busy machine costs both alike.
    let inBrowser = Infinity;
    let native = Infinity;
    for (let round = 0; round < 3; ++round) {
        inBrowser = Math.min(inBrowser, await page.evaluate(async (s) => {
            const start = performance.now();
            await window.korvan.render(s);
            return (performance.now() - start) / 1000;
        }, seconds));
        native = Math.min(native, programSeconds([songPath, '--render', join(scratch, 'out.wav'),
            '--seconds', String(seconds), ...(full ? ['--full'] : [])]));
    }
    console.log(`render of ${seconds} s${full ? ' (--full)' : ''}: browser ${inBrowser.toFixed(3)} s ` +
                `(${(seconds / inBrowser).toFixed(0)}x real time), program ${native.toFixed(3)} s ` +
                `(${(seconds / native).toFixed(0)}x)`);
}
await browser.close();
server.close();
rmSync(scratch, { recursive: true, force: true });
