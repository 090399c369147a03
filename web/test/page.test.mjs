// The page in a real browser against the korvan program: the same sound to the sample, the same
// screen at the same position, the program's error lines, and sound through the AudioWorklet.
//
//   node --test page.test.mjs   with KORVAN_SITE (build-web/site), KORVAN_PROGRAM (korvan) and
//                               KORVAN_SONG (an XM song of a few seconds or more) set
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { after, before, describe, test } from 'node:test';

import { launch, run, serve } from './browser.mjs';

const site = resolve(process.env.KORVAN_SITE || '../../build-web/site');
const program = resolve(process.env.KORVAN_PROGRAM || '../../build/bin/korvan');
const songPath = resolve(process.env.KORVAN_SONG || '../../assets/demo.xm');
const song = readFileSync(songPath);
const scratch = mkdtempSync(join(tmpdir(), 'korvan-web-test-'));

let server;
let browser;
let page;

before(async () => {
    assert.ok(existsSync(join(site, 'korvan_engine.wasm')), `no site in ${site}: make web builds it`);
    server = await serve(site);
    browser = await launch();
    page = await browser.newPage();
    page.on('pageerror', (error) => console.error('page error:', error));
    await page.goto(server.url);
    await page.waitForFunction(() => window.korvan !== undefined);
});

after(async () => {
    if (browser) await browser.close();
    if (server) server.close();
    rmSync(scratch, { recursive: true, force: true });
});

// Loads bytes into the page; resolves to the ERROR line when the page refuses them.
function load(bytes, full = false) {
    return page.evaluate(async ([data, isFull]) => {
        const raw = Uint8Array.from(atob(data), (c) => c.charCodeAt(0));
        try {
            await window.korvan.load(raw, { full: isFull });
            return null;
        } catch (error) {
            return error.message;
        }
    }, [Buffer.from(bytes).toString('base64'), full]);
}

// The page's off-line render as 16-bit values.
async function pageRender(seconds) {
    const data = await page.evaluate(async (s) => {
        const samples = await window.korvan.render(s === null ? undefined : s);
        const bytes = new Uint8Array(samples.buffer, samples.byteOffset, samples.byteLength);
        let text = '';
        for (let i = 0; i < bytes.length; i += 0x8000)
            text += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
        return btoa(text);
    }, seconds);
    const bytes = Buffer.from(data, 'base64');
    return new Int16Array(bytes.buffer, bytes.byteOffset, bytes.length / 2);
}

// The program's render of a song file, as 16-bit values.
async function programRender(file, options) {
    const wav = join(scratch, 'out.wav');
    await run(program, [file, '--render', wav, ...options]);
    const bytes = readFileSync(wav);
    return new Int16Array(bytes.buffer, bytes.byteOffset + 44, (bytes.length - 44) / 2);
}

function assertSameSound(actual, expected) {
    assert.ok(expected.length > 0);
    let first = -1;
    for (let i = 0; i < Math.min(actual.length, expected.length) && first < 0; ++i)
        if (actual[i] !== expected[i]) first = i;
    assert.equal(first, -1, `first difference at value ${first}: ${actual[first]} against ${expected[first]}`);
    assert.equal(actual.length, expected.length, 'the renders differ in length');
}

function writeSong(name, bytes) {
    const file = join(scratch, name);
    writeFileSync(file, bytes);
    return file;
}

describe('render', () => {
    // The song whole, as each replay plays it; a song cut short plays what it holds, as the
    // program plays it; a time limit renders exactly that long.
    const cases = [
        { name: 'the default replay', full: false, options: [], seconds: null, bytes: song },
        { name: 'the complete replay', full: true, options: ['--full'], seconds: null, bytes: song },
        { name: 'a song cut short', full: false, options: [], seconds: null,
          bytes: song.subarray(0, Math.floor(song.length * 0.6)) },
        { name: 'a time limit past the song\'s end', full: true, options: ['--full', '--seconds', '30'],
          seconds: 30, bytes: song },
    ];
    for (const c of cases) {
        test(`equals the program's render sample for sample: ${c.name}`, async () => {
            const file = writeSong('song.xm', c.bytes);
            assert.equal(await load(c.bytes, c.full), null);
            const expected = await programRender(file, c.options);
            assertSameSound(await pageRender(c.seconds), expected);
        });
    }
});

test('the switch on the page chooses the complete replay', async () => {
    const file = writeSong('song.xm', song);
    assert.equal(await load(song, false), null);
    await page.check('#korvan-full'); // the song opens again with the other replay
    await page.evaluate(() => window.korvan.settled());
    assertSameSound(await pageRender(2), await programRender(file, ['--full', '--seconds', '2']));
    await page.uncheck('#korvan-full');
    await page.evaluate(() => window.korvan.settled());
    assertSameSound(await pageRender(2), await programRender(file, ['--seconds', '2']));
});

describe('songs it cannot open', () => {
    // The program's own first line of output for each, and the page plays on afterwards.
    const cases = [
        { name: 'a foreign file', bytes: Buffer.from('GIF89a this is a picture, not a song') },
        { name: 'an empty file', bytes: Buffer.alloc(0) },
        { name: 'a signature cut short', bytes: song.subarray(0, 10) },
    ];
    for (const c of cases) {
        test(`give the program's ERROR line: ${c.name}`, async () => {
            const file = writeSong('bad.xm', c.bytes);
            const refused = spawnSync(program, [file, '--render', join(scratch, 'bad.wav')],
                { encoding: 'utf8' });
            assert.equal(refused.status, 1);
            assert.equal(await load(song), null);
            const line = await load(c.bytes);
            assert.match(line, /^\[■korvan■\] ERROR 005 : Not an XM module$/);
            assert.ok(refused.stdout.split('\n').map((l) => l.trimEnd()).includes(line),
                `the program said ${JSON.stringify(refused.stdout)}`);
            // The song loaded before is still there, and a good song loads after the bad one.
            assert.ok((await page.evaluate(() => window.korvan.screenText()))[3].includes('korvan demo'));
            assert.equal(await load(song), null);
        });
    }
});

// The order position and row of the playing screen's line 4, as "order:row"; null when blank.
function position(lines) {
    const found = /Pat\/Trk:▌\[(\d+) *\]∙\[(\d+) *\]/.exec(lines[4] || '');
    return found ? `${found[1]}:${found[2]}` : null;
}

// Pictures by position, each the one seen most often there (a look may catch a terminal halfway
// through drawing a picture).
function byPosition(looks) {
    const seen = new Map();
    for (const lines of looks) {
        const at = position(lines);
        if (!at) continue;
        const text = lines.map((l) => l.trimEnd()).join('\n');
        if (!seen.has(at)) seen.set(at, new Map());
        seen.get(at).set(text, (seen.get(at).get(text) || 0) + 1);
    }
    const pictures = new Map();
    for (const [at, texts] of seen)
        pictures.set(at, [...texts].sort((a, b) => b[1] - a[1])[0][0]);
    return pictures;
}

// The cells of the terminal's lines captured with their colours (tmux capture-pane -e): each
// cell's character and its terminal colour numbers (0 black, 1 red, ... 7 white, +8 bright).
function terminalCells(lines) {
    const cells = [];
    let fg = 7;
    let bg = 0;
    for (const line of lines) {
        const row = [];
        for (let i = 0; i < line.length;) {
            const sgr = /^\x1b\[([0-9;]*)m/.exec(line.slice(i));
            if (sgr) {
                const codes = sgr[1].split(';').map(Number);
                for (let k = 0; k < codes.length; ++k) {
                    const c = codes[k];
                    if (c === 0) [fg, bg] = [7, 0];
                    else if (c >= 30 && c <= 37) fg = c - 30;
                    else if (c >= 40 && c <= 47) bg = c - 40;
                    else if (c >= 90 && c <= 97) fg = c - 90 + 8;
                    else if (c >= 100 && c <= 107) bg = c - 100 + 8;
                    else if (c === 39) fg = 7;
                    else if (c === 49) bg = 0;
                    else if ((c === 38 || c === 48) && codes[k + 1] === 5) {
                        if (c === 38) fg = codes[k + 2];
                        else bg = codes[k + 2];
                        k += 2;
                    }
                }
                i += sgr[0].length;
                continue;
            }
            const ch = String.fromCodePoint(line.codePointAt(i));
            row.push({ ch, fg, bg });
            i += ch.length;
        }
        while (row.length < 80) row.push({ ch: ' ', fg, bg });
        cells.push(row);
    }
    return cells;
}

// Each cell of the page's canvas: its character, and the colours it shows as terminal colour
// numbers: the text mode's
// colour numbers (blue 1, green 2, cyan 3, red 4 ...) by the VGA's colours, then the terminal's
// order (red 1, green 2, yellow 3, blue 4 ...).
async function pageCellColours() {
    const vga = [0x000000, 0x0000aa, 0x00aa00, 0x00aaaa, 0xaa0000, 0xaa00aa, 0xaa5500, 0xaaaaaa,
        0x555555, 0x5555ff, 0x55ff55, 0x55ffff, 0xff5555, 0xff55ff, 0xffff55, 0xffffff];
    const terminalOrder = [0, 4, 2, 6, 1, 5, 3, 7];
    const { text, rgb } = await page.evaluate(() => {
        const lines = window.korvan.screenText(); // the picture that the canvas shows now
        const canvas = document.getElementById('korvan-screen');
        const w = canvas.width / 80;
        const h = canvas.height / 25;
        const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
        const cells = [];
        for (let y = 0; y < 25; ++y) {
            for (let x = 0; x < 80; ++x) {
                const seen = new Set();
                for (let py = y * h; py < (y + 1) * h; ++py) {
                    for (let px = x * w; px < (x + 1) * w; ++px) {
                        const i = 4 * (py * canvas.width + px);
                        seen.add((data[i] << 16) | (data[i + 1] << 8) | data[i + 2]);
                    }
                }
                cells.push([...seen]);
            }
        }
        return { text: lines, rgb: cells };
    });
    return rgb.map((colours, cell) => ({
        ch: [...text[Math.floor(cell / 80)]][cell % 80],
        colours: colours.map((c) => {
            const index = vga.indexOf(c);
            return index < 0 ? -1 : terminalOrder[index & 7] + (index & 8);
        }),
    }));
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

async function pageLooks(seconds) {
    const looks = [];
    const end = Date.now() + seconds * 1000;
    while (Date.now() < end) {
        looks.push(await page.evaluate(() => window.korvan.screenText()));
        await sleep(15);
    }
    return looks;
}

describe('playing', () => {
    test('sound goes through the AudioWorklet, and the screen and the keys follow it', async () => {
        assert.equal(await load(song), null);
        assert.equal((await page.evaluate(() => window.korvan.audio())).framesPlayed, 0);
        await page.mouse.click(5, 5); // the first click starts the sound
        await sleep(1500);
        const first = await page.evaluate(() => window.korvan.audio());
        assert.equal(first.state, 'running');
        assert.ok(first.framesPlayed > 0.5 * 48000, `${first.framesPlayed} frames played`);
        assert.ok(first.silentFrames < 0.1 * first.framesPlayed, `${first.silentFrames} silent`);
        // The screen shows the row heard: about as far into the song as the sound.
        const status = await page.evaluate(() => window.korvan.status());
        const shown = position(await page.evaluate(() => window.korvan.screenText()));
        assert.ok(shown && shown.startsWith('0:'), `at ${shown}`);
        const rowsHeard = (first.framesPlayed / 48000) * (status.bpm * 2 / 5) / status.speed;
        assert.ok(Math.abs(Number(shown.split(':')[1]) - rowsHeard) <= 4,
            `row ${shown} after ${rowsHeard} rows of sound`);

        await page.keyboard.press('-');
        await page.keyboard.press('-');
        await page.keyboard.press('+');
        assert.equal((await page.evaluate(() => window.korvan.status())).masterVolume, 230);
        // v one order position on, z two back (as the terminal's keys go: from 2 to 0, not 1).
        const atOrder = (order) => page.waitForFunction(
            (o) => new RegExp(`Pat/Trk:▌\\[${o} `).test(window.korvan.screenText()[4]), order,
            { timeout: 3000 });
        await page.keyboard.press('v');
        await atOrder(1);
        await page.keyboard.press('v');
        await atOrder(2);
        await page.keyboard.press('z');
        await atOrder(0);
        await page.keyboard.press('i');
        assert.ok((await page.evaluate(() => window.korvan.screenText()))[22].includes('i N F O'));
        await page.keyboard.press('Shift'); // no key alone
        assert.ok((await page.evaluate(() => window.korvan.screenText()))[22].includes('i N F O'));
        await page.keyboard.press('Escape'); // any key returns, Escape too, and plays on
        assert.ok((await page.evaluate(() => window.korvan.screenText()))[22].includes('STATUS: Playing'));
        await page.keyboard.press('i');
        await page.keyboard.press('ArrowUp');
        assert.ok((await page.evaluate(() => window.korvan.screenText()))[22].includes('STATUS: Playing'));
        await page.keyboard.press('o');
        assert.match(await page.textContent('#korvan-message'), /no shell/);

        await page.keyboard.press('Escape');
        await sleep(200);
        const stopped = await page.evaluate(() => window.korvan.audio().framesPlayed);
        await sleep(300);
        assert.equal(await page.evaluate(() => window.korvan.audio().framesPlayed), stopped);
        assert.equal(await page.evaluate(() => window.korvan.status()), null);

        // The next key plays the song again from its start, and is no key of the playing screen.
        await page.keyboard.press('-');
        await page.waitForFunction((before) => {
            const played = window.korvan.audio().framesPlayed;
            return played > 4800 && played < before;
        }, stopped, { timeout: 3000 });
        const again = await page.evaluate(() => window.korvan.status());
        assert.ok(again.seconds < 1 && again.order === 0, `at ${again.order}, ${again.seconds} s`);
        assert.equal(again.masterVolume, 240);
    });

    test('a song loaded while one plays has its own sound and screen', async () => {
        // The worklet's messages reach this page 50 ms late, as on a busy page: those that it sent
        // about the song before must not be taken for the new song's.
        const other = await browser.newPage();
        await other.addInitScript(() => {
            const Node = window.AudioWorkletNode;
            window.AudioWorkletNode = class extends Node {
                constructor(...args) {
                    super(...args);
                    let handler = null;
                    Object.defineProperty(this.port, 'onmessage', { set: (h) => { handler = h; } });
                    this.port.addEventListener('message', (e) => setTimeout(() => handler(e), 50));
                    this.port.start();
                }
            };
        });
        try {
            await other.goto(server.url);
            const loadHere = () => other.evaluate(async (d) => {
                await window.korvan.load(Uint8Array.from(atob(d), (c) => c.charCodeAt(0)));
            }, song.toString('base64'));
            await loadHere();
            await other.evaluate(() => window.korvan.play());
            await sleep(3000);
            await loadHere();
            await sleep(1000);
            const { audio, lines, playing } = await other.evaluate(() => ({
                audio: window.korvan.audio(), lines: window.korvan.screenText(), playing: window.korvan.status(),
            }));
            assert.ok(audio.firstSoundMs >= 0 && audio.framesPlayed < 1.5 * 48000,
                `${audio.framesPlayed} frames, first sound at ${audio.firstSoundMs} ms`);
            // Rendered about 150 ms ahead of what is heard, and shown as it is heard.
            assert.ok(playing.seconds < audio.framesPlayed / 48000 + 0.5, `rendered ${playing.seconds} s`);
            const rowsHeard = (audio.framesPlayed / 48000) * (playing.bpm * 2 / 5) / playing.speed;
            const shown = position(lines);
            assert.ok(shown && shown.startsWith('0:') && Math.abs(Number(shown.split(':')[1]) - rowsHeard) <= 4,
                `row ${shown} after ${rowsHeard} rows of sound`);
        } finally {
            await other.close();
        }
    });

    test('the screen equals the terminal\'s at the same position', async (t) => {
        if (spawnSync('tmux', ['-V']).status !== 0) {
            t.skip('tmux is not installed');
            return;
        }
        const socket = `korvan-web-${process.pid}`;
        const env = { ...process.env, LANG: 'C.UTF-8' };
        const tmux = (...args) => spawnSync('tmux', ['-L', socket, ...args], { encoding: 'utf8', env });
        // A terminal of 256 colours, so that the 16 show as themselves.
        tmux('-f', '/dev/null', 'new-session', '-d', '-x', '80', '-y', '25',
            `TERM=tmux-256color ULTRASND=220 ${JSON.stringify(program)} ${JSON.stringify(songPath)}` +
            ' 2>/dev/null; sleep 60');
        try {
            const looks = [];
            const end = Date.now() + 5000;
            while (Date.now() < end) {
                looks.push(tmux('capture-pane', '-p').stdout.split('\n').slice(0, 25));
                await sleep(10);
            }
            const terminal = byPosition(looks);
            const coloured = terminalCells(tmux('capture-pane', '-e', '-p').stdout.split('\n').slice(0, 25));

            assert.equal(await load(song), null);
            await page.evaluate(() => window.korvan.play());
            const browser = byPosition(await pageLooks(5));
            const colours = await pageCellColours();
            await page.evaluate(() => window.korvan.stop());

            let compared = 0;
            for (const [at, text] of browser) {
                if (!terminal.has(at)) continue;
                assert.equal(text, terminal.get(at), `the screens at ${at}`);
                ++compared;
            }
            assert.ok(compared >= 10, `only ${compared} positions seen in both: terminal ${[...terminal.keys()]} page ${[...browser.keys()]}`);

            // The colours of a cell do not move with the song: where the page and the terminal
            // show the same character, the page shows the colours that the terminal gives it, the
            // background alone where the glyph leaves it all, the foreground alone where it
            // covers it all.
            let sameCharacters = 0;
            for (let cell = 0; cell < 80 * 25; ++cell) {
                const { ch, fg, bg } = coloured[Math.floor(cell / 80)][cell % 80];
                if (colours[cell].ch !== ch) continue;
                ++sameCharacters;
                const shown = colours[cell].colours;
                const where = `cell ${cell % 80},${Math.floor(cell / 80)} '${ch}'`;
                assert.ok(shown.length >= 1 && shown.length <= 2, `${where}: ${shown}`);
                for (const c of shown) assert.ok(c === fg || c === bg, `${where}: ${shown} against ${fg} on ${bg}`);
                if (ch === ' ') assert.deepEqual(shown, [bg], where);
                if (ch === '█') assert.deepEqual(shown, [fg], where);
            }
            assert.ok(sameCharacters > 1800, `${sameCharacters} cells alike`);
        } finally {
            tmux('kill-server');
        }
    });
});

test('the song report is the program\'s --info', async () => {
    writeSong('SONG.XM', song);
    const expected = spawnSync(program, ['SONG.XM', '--info'], { cwd: scratch, encoding: 'utf8' });
    assert.equal(expected.status, 0);
    assert.equal(await load(song), null);
    const report = await page.evaluate(() => window.korvan.info());
    assert.match(report, /korvan demo/);
    assert.equal(report, expected.stdout);
});

test('the screen is scaled by whole device pixels', async () => {
    for (const [width, ratio] of [[1400, 1], [1000, 1.25], [700, 2], [1000, 3]]) {
        const other = await browser.newPage({ viewport: { width, height: 900 }, deviceScaleFactor: ratio });
        try {
            await other.goto(server.url);
            await other.evaluate(async (d) => {
                await window.korvan.load(Uint8Array.from(atob(d), (c) => c.charCodeAt(0)));
            }, song.toString('base64'));
            const { css, pixels } = await other.evaluate(() => {
                const canvas = document.getElementById('korvan-screen');
                return { css: canvas.getBoundingClientRect().width, pixels: canvas.width };
            });
            // Every glyph pixel covers a whole number of device pixels, and the screen fits.
            const perUnit = (css * ratio) / (pixels / 2);
            assert.ok(Math.abs(perUnit - Math.round(perUnit)) < 1e-6 && perUnit >= 1,
                `${css} CSS pixels at ${ratio}: ${perUnit} device pixels a glyph pixel`);
            assert.ok(css <= width, `${css} CSS pixels in a page ${width} wide`);
        } finally {
            await other.close();
        }
    }
});

describe('a song comes', () => {
    // Each way on a page of its own, before any click: the song's screen shows, without sound.
    const ways = {
        'by ?song=URL': async (p, url) => p.goto(`${url}?song=songs/tune.xm`),
        'by the file picker': async (p, url) => {
            await p.goto(url);
            await p.setInputFiles('#korvan-file', { name: 'tune.xm', mimeType: 'audio/xm', buffer: song });
        },
        'by dropping it on the page': async (p, url) => {
            await p.goto(url);
            await p.evaluate((data) => {
                const bytes = Uint8Array.from(atob(data), (c) => c.charCodeAt(0));
                const dropped = new DataTransfer();
                dropped.items.add(new File([bytes], 'tune.xm'));
                document.body.dispatchEvent(new DragEvent('drop', { dataTransfer: dropped, bubbles: true }));
            }, song.toString('base64'));
        },
    };
    for (const [name, bring] of Object.entries(ways)) {
        test(name, async () => {
            const songServer = await serve(site, new Map([['/songs/tune.xm', song]]));
            const other = await browser.newPage();
            try {
                await bring(other, songServer.url);
                await other.waitForFunction(() => /korvan demo/.test(window.korvan.screenText()[3]),
                    null, { timeout: 10000 });
                assert.match(await other.textContent('#korvan-message'), /Click or press a key/);
                assert.equal((await other.evaluate(() => window.korvan.audio())).framesPlayed, 0);
            } finally {
                await other.close();
                songServer.close();
            }
        });
    }
});
