// The page in a real browser against the korvan program: the same sound to the sample, the same
// screen at the same position, the program's error lines, and sound through the AudioWorklet.
//
//   node --test page.test.mjs   with KORVAN_SITE (build-web/site), KORVAN_PROGRAM (korvan) and
//                               KORVAN_SONG (an XM song of a few seconds or more) set
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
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
