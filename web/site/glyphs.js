// The 256 glyphs of the text screen as bitmaps of one cell, made here: blocks, shades, box lines
// and the small squares and dots are drawn by rule, so that they meet their neighbours exactly;
// the other characters are drawn once with the browser's monospace font and cut to one bit.
'use strict';

const korvanGlyphs = (() => {
    // Box-drawing characters by their arms: up, down, left, right; 1 a single line, 2 a double.
    const boxArms = {
        0x2500: '0011', 0x2502: '1100', 0x250c: '0101', 0x2510: '0110', 0x2514: '1001',
        0x2518: '1010', 0x251c: '1101', 0x2524: '1110', 0x252c: '0111', 0x2534: '1011',
        0x253c: '1111', 0x2550: '0022', 0x2551: '2200', 0x2552: '0102', 0x2553: '0201',
        0x2554: '0202', 0x2555: '0120', 0x2556: '0210', 0x2557: '0220', 0x2558: '1002',
        0x2559: '2001', 0x255a: '2002', 0x255b: '1020', 0x255c: '2010', 0x255d: '2020',
        0x255e: '1102', 0x255f: '2201', 0x2560: '2202', 0x2561: '1120', 0x2562: '2210',
        0x2563: '2220', 0x2564: '0122', 0x2565: '0211', 0x2566: '0222', 0x2567: '1022',
        0x2568: '2011', 0x2569: '2022', 0x256a: '1122', 0x256b: '2211', 0x256c: '2222',
    };

    // A cell of `width` x `height` pixels in units of `unit` pixels (the cell is 8 x 16 units).
    class Cell {
        constructor(width, height, unit) {
            this.width = width;
            this.height = height;
            this.unit = unit;
            this.bits = new Uint8Array(width * height);
        }
        // Fills the rectangle of units [x0, x1) x [y0, y1).
        fill(x0, y0, x1, y1) {
            const u = this.unit;
            for (let y = Math.max(0, y0 * u); y < Math.min(this.height, y1 * u); ++y)
                for (let x = Math.max(0, x0 * u); x < Math.min(this.width, x1 * u); ++x)
                    this.bits[y * this.width + x] = 1;
        }
        // Sets every unit for which `lit(x, y)` holds.
        pattern(lit) {
            for (let y = 0; y < 16; ++y)
                for (let x = 0; x < 8; ++x)
                    if (lit(x, y)) this.fill(x, y, x + 1, y + 1);
        }
    }

    function boxLines(cell, arms) {
        const [up, down, left, right] = [...arms].map(Number);
        const cx = 3, cy = 7; // the single line's column and row
        const vertical = (kind, y0, y1) => {
            if (kind === 1) cell.fill(cx, y0, cx + 1, y1);
            if (kind === 2) {
                cell.fill(cx - 1, y0, cx, y1);
                cell.fill(cx + 1, y0, cx + 2, y1);
            }
        };
        const horizontal = (kind, x0, x1) => {
            if (kind === 1) cell.fill(x0, cy, x1, cy + 1);
            if (kind === 2) {
                cell.fill(x0, cy - 1, x1, cy);
                cell.fill(x0, cy + 1, x1, cy + 2);
            }
        };
        // Each arm runs from its edge across the middle, so that arms of either kind meet.
        const across = Math.max(left, right) === 2 ? 2 : 1;
        const through = Math.max(up, down) === 2 ? 2 : 1;
        vertical(up, 0, cy + across);
        vertical(down, cy - across + 1, 16);
        horizontal(left, 0, cx + through);
        horizontal(right, cx - through + 1, 8);
    }

    // The glyphs drawn by rule, by their Unicode character; false for the others.
    function ruled(cell, code) {
        switch (code) {
        case 0x20: case 0xa0: return true; // blank
        case 0x2588: cell.fill(0, 0, 8, 16); return true; // full block
        case 0x2580: cell.fill(0, 0, 8, 8); return true; // upper half
        case 0x2584: cell.fill(0, 8, 8, 16); return true; // lower half
        case 0x258c: cell.fill(0, 0, 4, 16); return true; // left half
        case 0x2590: cell.fill(4, 0, 8, 16); return true; // right half
        case 0x2591: cell.pattern((x, y) => x % 2 === 0 && y % 2 === (x % 4 === 0 ? 0 : 1)); return true;
        case 0x2592: cell.pattern((x, y) => (x + y) % 2 === 0); return true;
        case 0x2593: cell.pattern((x, y) => !(x % 2 === 1 && y % 2 === (x % 4 === 1 ? 1 : 0))); return true;
        case 0x25a0: cell.fill(1, 4, 7, 11); return true; // the small square of the volume bars
        case 0x00b7: cell.fill(3, 7, 5, 9); return true; // middle dot
        case 0x2219: cell.fill(3, 6, 5, 10); return true; // bullet operator
        default: break;
        }
        if (boxArms[code]) {
            boxLines(cell, boxArms[code]);
            return true;
        }
        return false;
    }

    let fontCanvas = null;

    // A character of the font, centred in the cell and cut where it covers half a pixel.
    function lettered(cell, code) {
        const { width, height, unit } = cell;
        if (!fontCanvas) fontCanvas = document.createElement('canvas');
        fontCanvas.width = width;
        fontCanvas.height = height;
        const ctx = fontCanvas.getContext('2d', { willReadFrequently: true });
        ctx.clearRect(0, 0, width, height);
        ctx.font = `${14 * unit}px "DejaVu Sans Mono", "Liberation Mono", Consolas, monospace`;
        ctx.textBaseline = 'alphabetic';
        ctx.textAlign = 'center';
        ctx.fillStyle = '#fff';
        const text = String.fromCodePoint(code);
        const measured = ctx.measureText(text).width;
        const squeeze = measured > width ? width / measured : 1;
        ctx.setTransform(squeeze, 0, 0, 1, width / 2, 0);
        ctx.fillText(text, 0, 12 * unit);
        const alpha = ctx.getImageData(0, 0, width, height).data;
        for (let i = 0; i < width * height; ++i) cell.bits[i] = alpha[4 * i + 3] >= 128 ? 1 : 0;
    }

    // Bitmaps for the 256 bytes of code page 437, given the Unicode character of each byte.
    function make(unicodeOfByte, unit) {
        const glyphs = [];
        for (let byte = 0; byte < 256; ++byte) {
            const cell = new Cell(8 * unit, 16 * unit, unit);
            if (!ruled(cell, unicodeOfByte[byte])) lettered(cell, unicodeOfByte[byte]);
            glyphs.push(cell.bits);
        }
        return glyphs;
    }

    return { make };
})();
