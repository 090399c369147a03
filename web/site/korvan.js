// korvan in a web page: the engine compiled to WebAssembly renders the song on the page's thread,
// an AudioWorklet plays what it rendered, and the canvas shows the playing screen of the time that
// is heard. window.korvan is the page's scripting interface (see the README).
'use strict';

(() => {
    const RATE = 48000;
    const CHUNK_FRAMES = 1024; // rendered at a time for playing: about 21 ms
    const AHEAD_FRAMES = 7200; // kept queued ahead of what plays: 150 ms
    const LONGEST_RENDER_SECONDS = 60 * 60; // as the program's render without --seconds
    const COLUMNS = 80;
    const ROWS = 25;
    const SCREEN_BYTES = COLUMNS * ROWS * 2;
    // The text mode's 16 colours, in the order of the attribute's colour numbers.
    const PALETTE = [
        0x000000, 0x0000aa, 0x00aa00, 0x00aaaa, 0xaa0000, 0xaa00aa, 0xaa5500, 0xaaaaaa,
        0x555555, 0x5555ff, 0x55ff55, 0x55ffff, 0xff5555, 0xff55ff, 0xffff55, 0xffffff,
    ];

    const scriptUrl = document.currentScript ? document.currentScript.src : location.href;
    const beside = (name) => new URL(name, scriptUrl).href;

    // ---- The engine: one instance of the WebAssembly module, in which every song is a handle.

    let engineInstance = null;

    function loadScript(url) {
        return new Promise((resolve, reject) => {
            const script = document.createElement('script');
            script.src = url;
            script.onload = resolve;
            script.onerror = () => reject(new Error(`cannot load ${url}`));
            document.head.appendChild(script);
        });
    }

    function engine() {
        if (!engineInstance) {
            engineInstance = (async () => {
                if (typeof createKorvanEngine === 'undefined')
                    await loadScript(beside('korvan_engine.js'));
                const response = await fetch(beside('korvan_engine.wasm'));
                if (!response.ok) throw new Error('cannot load korvan_engine.wasm');
                const module = await WebAssembly.compile(await response.arrayBuffer());
                return createKorvanEngine({
                    instantiateWasm(imports, done) {
                        WebAssembly.instantiate(module, imports).then((instance) => done(instance, module));
                        return {};
                    },
                    print() {},
                    printErr() {},
                });
            })();
            // A failed attempt is not kept: the next song tries again.
            engineInstance.catch(() => { engineInstance = null; });
        }
        return engineInstance;
    }

    class Song {
        // Rejects with the player's ERROR line when the bytes are no song it can open.
        static async open(bytes, full) {
            const m = await engine();
            const data = m._malloc(Math.max(bytes.length, 1));
            m.HEAPU8.set(bytes, data);
            const code = m._malloc(4);
            const pointer = m._web_open(data, bytes.length, full ? 1 : 0, code);
            const failure = m.HEAP32[code >> 2];
            m._free(code);
            m._free(data);
            if (!pointer) {
                const line = m.UTF8ToString(m._web_error_line(failure));
                throw new Error(line || `the song cannot be opened (${failure})`);
            }
            return new Song(m, pointer);
        }

        constructor(m, pointer) {
            this.m = m;
            this.pointer = pointer;
            this.buffer = 0;
            this.bufferFrames = 0;
        }

        frames(count, bytesPerFrame) {
            if (count > this.bufferFrames) {
                if (this.buffer) this.m._free(this.buffer);
                this.buffer = this.m._malloc(count * bytesPerFrame);
                this.bufferFrames = count;
            }
            return this.buffer;
        }

        // Float frames for playing, interleaved; the song goes round for ever.
        play(count) {
            const out = this.frames(count, 8);
            const done = this.m._web_play(this.pointer, out, count);
            return this.m.HEAPF32.slice(out >> 2, (out >> 2) + 2 * done);
        }

        // The pictures of the playing screen made since the last call, with their frames.
        takePictures() {
            const pictures = [];
            const count = this.m._web_picture_count(this.pointer);
            for (let i = 0; i < count; ++i) {
                const cells = this.m._web_picture_cells(this.pointer, i);
                pictures.push({
                    frame: this.m._web_picture_frame(this.pointer, i),
                    cells: this.m.HEAPU8.slice(cells, cells + SCREEN_BYTES),
                });
            }
            this.m._web_pictures_taken(this.pointer);
            return pictures;
        }

        // 16-bit frames off-line, up to `count`; fewer where the song ends.
        render(count) {
            const block = 16384;
            const out = this.frames(block, 4);
            const parts = [];
            let total = 0;
            while (total < count) {
                const n = this.m._web_render(this.pointer, out, Math.min(block, count - total));
                if (n <= 0) break;
                parts.push(this.m.HEAP16.slice(out >> 1, (out >> 1) + 2 * n));
                total += n;
            }
            const all = new Int16Array(2 * total);
            let at = 0;
            for (const part of parts) {
                all.set(part, at);
                at += part.length;
            }
            return all;
        }

        setLoops(loops) {
            this.m._web_set_loops(this.pointer, loops);
        }
        key(character) {
            this.m._web_key(this.pointer, character.charCodeAt(0));
        }
        status() {
            return JSON.parse(this.m.UTF8ToString(this.m._web_status(this.pointer)));
        }
        infoText() {
            return this.m.UTF8ToString(this.m._web_info_text(this.pointer));
        }
        infoScreen() {
            const cells = this.m._web_info_screen(this.pointer);
            return this.m.HEAPU8.slice(cells, cells + SCREEN_BYTES);
        }
        unicodeTable() {
            const table = this.m._web_cp437_table();
            return Array.from(this.m.HEAPU32.subarray(table >> 2, (table >> 2) + 256));
        }
        close() {
            if (this.buffer) this.m._free(this.buffer);
            this.m._web_close(this.pointer);
            this.m = null;
        }
    }

    // ---- The screen: cells drawn from the glyph bitmaps, scaled by whole pixels.

    class Screen {
        constructor(canvas, unicodeOfByte) {
            this.unit = 2; // glyph pixels per unit of the 8 x 16 cell
            this.cellWidth = 8 * this.unit;
            this.cellHeight = 16 * this.unit;
            this.canvas = canvas;
            canvas.width = COLUMNS * this.cellWidth;
            canvas.height = ROWS * this.cellHeight;
            this.context = canvas.getContext('2d');
            this.image = this.context.createImageData(canvas.width, canvas.height);
            this.pixels = new Uint32Array(this.image.data.buffer);
            this.colours = PALETTE.map(
                (rgb) => (0xff000000 | ((rgb & 0xff) << 16) | (rgb & 0xff00) | (rgb >> 16)) >>> 0);
            this.unicode = unicodeOfByte;
            this.glyphs = korvanGlyphs.make(unicodeOfByte, this.unit);
            this.cells = new Uint8Array(SCREEN_BYTES);
            this.drawn = new Uint8Array(SCREEN_BYTES).fill(1); // differs from every picture
            this.show(this.cells);
        }

        show(cells) {
            this.cells = cells;
            let top = ROWS;
            let bottom = -1;
            for (let i = 0; i < SCREEN_BYTES; i += 2) {
                if (cells[i] === this.drawn[i] && cells[i + 1] === this.drawn[i + 1]) continue;
                this.drawCell(i / 2, cells[i], cells[i + 1]);
                const row = Math.floor(i / 2 / COLUMNS);
                top = Math.min(top, row);
                bottom = row;
            }
            this.drawn = cells.slice();
            // Only the rows that changed go to the canvas.
            if (bottom >= top) {
                this.context.putImageData(this.image, 0, 0, 0, top * this.cellHeight,
                    this.canvas.width, (bottom - top + 1) * this.cellHeight);
            }
        }

        drawCell(cell, character, attribute) {
            const glyph = this.glyphs[character];
            const fg = this.colours[attribute & 15];
            const bg = this.colours[(attribute >> 4) & 15];
            const x0 = (cell % COLUMNS) * this.cellWidth;
            const y0 = Math.floor(cell / COLUMNS) * this.cellHeight;
            const stride = this.canvas.width;
            for (let y = 0; y < this.cellHeight; ++y) {
                const row = (y0 + y) * stride + x0;
                for (let x = 0; x < this.cellWidth; ++x)
                    this.pixels[row + x] = glyph[y * this.cellWidth + x] ? fg : bg;
            }
        }

        // The 25 rows as text, each byte as the terminal shows it.
        text() {
            const lines = [];
            for (let y = 0; y < ROWS; ++y) {
                let line = '';
                for (let x = 0; x < COLUMNS; ++x)
                    line += String.fromCodePoint(this.unicode[this.cells[2 * (y * COLUMNS + x)]]);
                lines.push(line);
            }
            return lines;
        }

        // The largest size that fits `width` CSS pixels and gives every glyph pixel a whole
        // number of the device's pixels; of those, one whose CSS size the layout holds exactly
        // (in 64ths of a pixel), so that nothing is resampled.
        fit(width) {
            const ratio = window.devicePixelRatio || 1;
            const across = this.canvas.width / this.unit; // glyph pixels
            const down = this.canvas.height / this.unit;
            const exact = (css) => Math.abs(css * 64 - Math.round(css * 64)) < 1e-6;
            const most = Math.max(1, Math.floor((width * ratio) / across));
            let chosen = most;
            for (let k = most; k >= 1; --k) {
                if (exact((across * k) / ratio) && exact((down * k) / ratio)) {
                    chosen = k;
                    break;
                }
            }
            this.canvas.style.width = `${(across * chosen) / ratio}px`;
            this.canvas.style.height = `${(down * chosen) / ratio}px`;
        }
    }

    // ---- Playing: the sound through the worklet, the pictures when their time is heard.

    class Player {
        constructor(onPicture) {
            this.prepared = null;
            this.context = null;
            this.node = null;
            this.song = null;
            this.rendered = 0; // frames sent to the worklet
            this.pictures = []; // waiting for their time
            this.report = null; // the worklet's latest: which frame plays at which context time
            // Counts the worklet's resets; its reports carry the count of the reset they follow,
            // so that one still on its way about the song before is told apart.
            this.resets = 0;
            this.onPicture = onPicture;
            this.timer = null;
            this.startedAt = null; // performance.now() of play()
            this.firstSoundMs = null;
            this.framesPlayed = 0;
            this.silentFrames = 0;
        }

        // The audio context and the worklet, made once and ahead of the first click, so that the
        // click only has to let the sound start.
        prepare() {
            if (!this.prepared) {
                this.prepared = (async () => {
                    this.context = new AudioContext({ sampleRate: RATE, latencyHint: 'interactive' });
                    await this.context.audioWorklet.addModule(beside('worklet.js'));
                    this.node = new AudioWorkletNode(this.context, 'korvan-player', {
                        numberOfInputs: 0,
                        outputChannelCount: [2],
                    });
                    this.node.port.onmessage = (event) => this.heard(event.data);
                    this.node.connect(this.context.destination);
                })();
            }
            return this.prepared;
        }

        async openAudio() {
            await this.prepare();
            if (this.context.state !== 'running') await this.context.resume();
        }

        get playing() {
            return this.timer !== null;
        }

        async start(song) {
            this.stop();
            this.startedAt = performance.now();
            this.firstSoundMs = null;
            await this.openAudio();
            this.song = song;
            this.rendered = 0;
            this.report = null;
            this.reset();
            this.pump();
            this.timer = setInterval(() => {
                this.pump();
                this.showDue();
            }, 10);
        }

        stop() {
            if (this.timer !== null) clearInterval(this.timer);
            this.timer = null;
            if (this.node) this.reset();
            this.song = null;
            this.pictures = [];
        }

        reset() {
            this.node.port.postMessage({ type: 'reset', resets: ++this.resets });
        }

        // Renders until the worklet has enough queued.
        pump() {
            if (!this.song) return;
            const played = this.report ? this.report.played : 0;
            while (this.rendered - played < AHEAD_FRAMES) {
                const samples = this.song.play(CHUNK_FRAMES);
                if (samples.length === 0) break;
                this.rendered += samples.length / 2; // before the buffer goes to the worklet
                this.node.port.postMessage({ type: 'chunk', samples }, [samples.buffer]);
                this.pictures.push(...this.song.takePictures());
            }
        }

        heard(report) {
            if (!this.song || report.resets !== this.resets) return;
            this.framesPlayed = report.played;
            this.silentFrames = report.silent;
            if (report.timed) this.report = report;
            if (this.firstSoundMs === null && report.played > 0 && report.timed) {
                const ts = this.context.getOutputTimestamp();
                const lag = report.time - (ts.contextTime || 0); // until frame `report.frame` is heard
                this.firstSoundMs =
                    (ts.performanceTime || performance.now()) + 1000 * lag - this.startedAt -
                    (1000 * report.frame) / RATE;
            }
            this.pump();
        }

        // The context time that is heard now.
        heardTime() {
            const ts = this.context.getOutputTimestamp();
            if (ts.contextTime === undefined || !ts.performanceTime)
                return this.context.currentTime - (this.context.outputLatency || 0);
            return ts.contextTime + (performance.now() - ts.performanceTime) / 1000;
        }

        // Shows the newest picture whose time is heard.
        showDue() {
            if (!this.report || this.pictures.length === 0) return;
            const now = this.heardTime();
            let due = null;
            while (this.pictures.length > 0) {
                const at = this.report.time + (this.pictures[0].frame - this.report.frame) / RATE;
                if (at > now) break;
                due = this.pictures.shift();
            }
            if (due) this.onPicture(due.cells);
        }
    }

    // ---- The page.

    const page = {
        screen: null,
        player: null,
        bytes: null, // the song's file
        name: '',
        full: false,
        song: null, // open for playing
        stopped: true,
        sounding: false, // the first click or key has started the sound
        infoShown: false,
        playingCells: new Uint8Array(SCREEN_BYTES),
        unicode: null,
        elements: {},
    };

    function say(text) {
        if (page.elements.message) page.elements.message.textContent = text;
    }

    function showCells(cells) {
        if (page.screen) page.screen.show(cells);
    }

    function picture(cells) {
        page.playingCells = cells;
        if (!page.infoShown) showCells(cells);
    }

    async function ensureScreen(song) {
        if (page.screen) return;
        page.unicode = song.unicodeTable();
        const canvas = page.elements.canvas || document.createElement('canvas');
        page.screen = new Screen(canvas, page.unicode);
        fitScreen();
    }

    function fitScreen() {
        if (!page.screen) return;
        const holder = page.screen.canvas.parentElement;
        const width = holder ? holder.clientWidth : window.innerWidth;
        page.screen.fit(width || 640);
    }

    // What the page itself loads (a picked, dropped or linked song, the replay switch): its last
    // load, finished or not.
    let pageLoad = Promise.resolve();
    function pageLoads(loading) {
        pageLoad = loading.catch((error) => say(error.message));
        return pageLoad;
    }

    async function load(bytes, options = {}) {
        const data = bytes instanceof Uint8Array ? bytes : new Uint8Array(bytes);
        const full = Boolean(options.full);
        const song = await Song.open(data, full); // rejects with the ERROR line
        await ensureScreen(song);
        if (page.song) {
            page.player.stop();
            page.song.close();
        }
        page.song = song;
        page.bytes = data;
        page.full = full;
        page.name = options.name || page.name || 'song.xm';
        page.stopped = false;
        page.infoShown = false;
        if (page.elements.full) page.elements.full.checked = full;
        if (page.sounding) await page.player.start(song);
        else picture(firstPicture(song)); // until the sound starts
        return song.status();
    }

    // The playing screen before the song sounds: what the song's first picture will show.
    function firstPicture(song) {
        song.play(0);
        const pictures = song.takePictures();
        return pictures.length ? pictures[0].cells : new Uint8Array(SCREEN_BYTES);
    }

    async function play() {
        if (!page.bytes) throw new Error('no song loaded');
        page.sounding = true;
        if (page.stopped || !page.song) {
            const song = await Song.open(page.bytes, page.full);
            if (page.song) page.song.close();
            page.song = song;
            page.stopped = false;
        }
        if (!page.player.playing) await page.player.start(page.song);
        say('');
    }

    function stop() {
        page.player.stop();
        page.stopped = true;
    }

    async function render(seconds) {
        if (!page.bytes) throw new Error('no song loaded');
        const song = await Song.open(page.bytes, page.full);
        try {
            if (seconds !== undefined) {
                song.setLoops(0);
                return song.render(Math.floor(seconds * RATE + 0.5));
            }
            return song.render(LONGEST_RENDER_SECONDS * RATE);
        } finally {
            song.close();
        }
    }

    function screenText() {
        if (page.player) page.player.showDue();
        return page.screen ? page.screen.text() : Array(ROWS).fill(' '.repeat(COLUMNS));
    }

    function status() {
        return page.song && !page.stopped ? page.song.status() : null;
    }

    function info() {
        return page.song ? page.song.infoText() : '';
    }

    // The keys of the playing screen.
    function key(character) {
        if (page.infoShown) {
            // Any key leaves the information screen, and does nothing else.
            page.infoShown = false;
            showCells(page.playingCells);
            return;
        }
        if (!page.song || page.stopped) return;
        switch (character) {
        case '+': case '-': case 'v': case 'z':
            page.song.key(character);
            break;
        case 'i':
            page.infoShown = true;
            showCells(page.song.infoScreen());
            break;
        case 'o':
            say('o: there is no shell here, in a web page');
            break;
        case 'Escape':
            stop();
            say('Stopped. Click or press a key to play again.');
            break;
        default:
            break;
        }
    }

    function loadFile(file) {
        return pageLoads((async () => {
            const bytes = new Uint8Array(await file.arrayBuffer());
            await load(bytes, { full: page.elements.full && page.elements.full.checked, name: file.name });
            say(page.sounding ? '' : 'Click or press a key to start the sound.');
        })());
    }

    // The first click or key starts the sound, and one after Escape starts the song again.
    async function startSoundOnce() {
        if ((page.sounding && !page.stopped) || !page.bytes) return false;
        try {
            await play();
        } catch (error) {
            say(error.message);
        }
        return true;
    }

    const modifierKeys = new Set(['Shift', 'Control', 'Alt', 'AltGraph', 'Meta', 'CapsLock']);

    function attachPage() {
        const $ = (id) => document.getElementById(id);
        page.elements = {
            canvas: $('korvan-screen'),
            message: $('korvan-message'),
            file: $('korvan-file'),
            full: $('korvan-full'),
            infoButton: $('korvan-info'),
            report: $('korvan-report'),
        };
        page.player = new Player(picture);
        const { file, full, infoButton, report } = page.elements;
        if (file) file.addEventListener('change', () => file.files[0] && loadFile(file.files[0]));
        if (full) {
            full.addEventListener('change', () => {
                if (!page.bytes) return;
                const wasPlaying = page.player.playing;
                pageLoads((async () => {
                    await load(page.bytes, { full: full.checked });
                    if (wasPlaying && !page.player.playing) await play();
                })());
            });
        }
        if (infoButton && report) {
            infoButton.addEventListener('click', () => {
                report.textContent = info();
                report.hidden = !report.textContent;
            });
        }
        document.addEventListener('dragover', (event) => event.preventDefault());
        document.addEventListener('drop', (event) => {
            event.preventDefault();
            const dropped = event.dataTransfer && event.dataTransfer.files[0];
            if (dropped) loadFile(dropped);
        });
        document.addEventListener('click', (event) => {
            if (event.target.closest && event.target.closest('input, button, label, a')) return;
            startSoundOnce();
        });
        document.addEventListener('keydown', async (event) => {
            if (event.ctrlKey || event.altKey || event.metaKey) return;
            if (event.target.closest && event.target.closest('input, button')) return;
            if (event.key === 'Escape' && page.stopped) return;
            if (await startSoundOnce()) return;
            // Letters, signs and Escape are the keys; on the information screen any key is, as a
            // terminal sends a cursor or function key too (a modifier alone sends nothing).
            if (event.key === 'Escape' || event.key.length === 1) key(event.key);
            else if (page.infoShown && !modifierKeys.has(event.key)) key(event.key);
        });
        window.addEventListener('resize', fitScreen);
        const wanted = new URLSearchParams(location.search).get('song');
        if (wanted) {
            pageLoads((async () => {
                const response = await fetch(wanted);
                if (!response.ok) throw new Error(`cannot fetch ${wanted}: ${response.status}`);
                await load(await response.arrayBuffer(), { full: full && full.checked, name: wanted });
                say('Click or press a key to start the sound.');
            })());
        } else {
            say('Choose an XM song, or drop one on the page.');
        }
        engine().catch((error) => say(error.message));
        page.player.prepare().catch(() => {}); // an error shows when the sound is to start
    }

    window.korvan = {
        load,
        render,
        screenText,
        play,
        stop,
        status,
        info,
        key,
        // Resolves once the song that the page itself is loading (picked, dropped, linked, or the
        // replay switched) has loaded or been refused.
        settled: () => pageLoad,
        // How the sound goes: frames the worklet has played, frames of silence where it ran dry,
        // and the time from play() to the first sound heard (ms).
        audio: () => ({
            framesPlayed: page.player ? page.player.framesPlayed : 0,
            silentFrames: page.player ? page.player.silentFrames : 0,
            firstSoundMs: page.player ? page.player.firstSoundMs : null,
            state: page.player && page.player.context ? page.player.context.state : 'closed',
        }),
    };

    if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', attachPage);
    else attachPage();
})();
