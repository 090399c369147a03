// Plays the song's sound as the page renders it: stereo chunks in a queue, 128 frames at a time.
// It tells the page which frame of the song plays at which time of the audio context, so that the
// screen shows each picture when its time is heard.
class KorvanPlayer extends AudioWorkletProcessor {
    constructor() {
        super();
        this.queue = [];
        this.offset = 0; // frames of queue[0] already played
        this.frame = 0; // the song's frame that plays next
        this.silentFrames = 0; // frames output as silence because the queue was empty
        this.untold = 0;
        this.resets = 0; // the page's count of the last reset, told back with every report
        this.port.onmessage = (event) => {
            const message = event.data;
            if (message.type === 'chunk') {
                this.queue.push(message.samples);
            } else if (message.type === 'reset') {
                this.resets = message.resets;
                this.queue = [];
                this.offset = 0;
                this.frame = 0;
            }
        };
    }

    process(inputs, outputs) {
        const left = outputs[0][0];
        const right = outputs[0][1] || left;
        const first = this.frame;
        const startedAtOnce = this.queue.length > 0;
        let i = 0;
        while (i < left.length && this.queue.length > 0) {
            const chunk = this.queue[0];
            const take = Math.min(chunk.length / 2 - this.offset, left.length - i);
            for (let k = 0; k < take; ++k) {
                left[i + k] = chunk[2 * (this.offset + k)];
                right[i + k] = chunk[2 * (this.offset + k) + 1];
            }
            i += take;
            this.offset += take;
            if (this.offset * 2 >= chunk.length) {
                this.queue.shift();
                this.offset = 0;
            }
        }
        if (i < left.length) {
            left.fill(0, i);
            right.fill(0, i);
            if (i > 0 || first > 0) this.silentFrames += left.length - i;
        }
        this.frame += i;
        this.untold += left.length;
        // About every 21 ms, and whenever the queue runs dry: the page renders more on hearing it.
        if (this.untold >= 1024 || (i > 0 && this.queue.length === 0)) {
            this.untold = 0;
            this.port.postMessage({
                frame: first,
                time: currentTime,
                timed: startedAtOnce,
                played: this.frame,
                silent: this.silentFrames,
                resets: this.resets,
            });
        }
        return true;
    }
}

registerProcessor('korvan-player', KorvanPlayer);
