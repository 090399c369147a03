"""The measures of the comparison harness, on renders read by wavfile.read_wav.

similarity(a, b, rate) -- banded-spectrogram similarity after time alignment, 1.0 for the same sound:
  1. Each render is mixed to mono ((L + R) / 2) and scaled to an RMS of 1 over the whole render, so
     that players of different loudness compare by shape.
  2. Spectrogram: Hann windows of 4096 frames (85 ms at 48 kHz), hop 2048 (42.7 ms). The power of
     each window is summed in 32 bands with edges spaced evenly on a log scale from 40 Hz to 16 kHz,
     and expressed in dB.
  3. Floor: the 99th percentile of all band levels of the two renders, whichever is higher, minus
     40 dB. Levels below the floor are raised to it, and the floor is subtracted, so every value is
     0 to about 40+ (dB above the floor).
  4. Time alignment: dynamic time warping between the two frame sequences. The cost of pairing two
     frames is the mean absolute difference of their 32 values (dB); a diagonal step costs that,
     a step that holds one render's frame while the other moves costs that plus 2 dB. The path runs
     from both first frames to both last frames.
  5. Score: the Pearson correlation of the two aligned sequences' values (all bands of all frames
     on the path, as one long vector each).
  Calibration on the 20 XM songs of the Debian game packages (tools/real-songs.sh): openmpt123
  against xmp gives a median of 0.996 (lowest 0.961); the default replay against openmpt123 0.952
  (lowest 0.660).

clicks(x, rate) -- times (seconds) of clicks in a render: a click is a discontinuity of the
  waveform, seen in the second difference d[n] = x[n] - 2 x[n-1] + x[n-2] of either channel. A sample
  is a click candidate when |d[n]| is above 12 times the RMS of d over the 20 ms around it (the
  candidate's own 1 ms left out) and above 0.001 of full scale (after the render is scaled to an
  RMS of 0.1); candidates closer than 20 ms together are one click. A smooth note start is no
  click; a step in the waveform (a voice cut or started off zero, a jump in volume without a ramp)
  is.

track(x, rate) -- per 10 ms (windows of 1024 frames): pitch (Hz, from the strongest FFT peak, refined by parabolic
  interpolation; None where silent), loudness (dB of the RMS of L + R, relative to the render's
  loudest 10 ms) and pan (R / (L + R) of the RMS per channel: 0 left, 0.5 centre, 1 right), for
  renders of one tone at a time (the behaviour songs of make_behaviour_songs).
"""
import numpy as np

SIM_WINDOW = 4096
SIM_HOP = 2048
SIM_BANDS = 32
SIM_LOW_HZ = 40.0
SIM_HIGH_HZ = 16000.0
SIM_RANGE_DB = 40.0
SIM_STEP_PENALTY_DB = 2.0


def _mono_unit_rms(x):
    m = x.mean(axis=1) if x.ndim == 2 else x
    rms = np.sqrt(np.mean(m.astype(np.float64) ** 2))
    return (m / rms if rms > 0 else m).astype(np.float32)


def band_levels(x, rate):
    """Band levels in dB, frames x SIM_BANDS (steps 1 and 2 of similarity)."""
    m = _mono_unit_rms(x)
    if len(m) < SIM_WINDOW:
        m = np.pad(m, (0, SIM_WINDOW - len(m)))
    frames = 1 + (len(m) - SIM_WINDOW) // SIM_HOP
    window = np.hanning(SIM_WINDOW).astype(np.float32)
    freqs = np.fft.rfftfreq(SIM_WINDOW, 1.0 / rate)
    edges = np.geomspace(SIM_LOW_HZ, SIM_HIGH_HZ, SIM_BANDS + 1)
    band_of = np.searchsorted(edges, freqs, side="right") - 1
    inside = (band_of >= 0) & (band_of < SIM_BANDS)
    out = np.empty((frames, SIM_BANDS))
    chunk = 512
    for start in range(0, frames, chunk):
        count = min(chunk, frames - start)
        idx = (start + np.arange(count))[:, None] * SIM_HOP + np.arange(SIM_WINDOW)[None, :]
        power = np.abs(np.fft.rfft(m[idx] * window, axis=1)) ** 2
        bands = np.zeros((count, SIM_BANDS))
        for k in range(SIM_BANDS):
            bands[:, k] = power[:, inside & (band_of == k)].sum(axis=1)
        out[start:start + count] = bands
    return 10.0 * np.log10(out + 1e-10)


def dtw_path(a, b, penalty):
    """Pairs (i, j) of the cheapest warping path from (0, 0) to (len(a)-1, len(b)-1)."""
    n, m = len(a), len(b)
    moves = np.zeros((n, m), dtype=np.int8)  # 0 diagonal, 1 from above (a moves), 2 from the left
    previous = None
    for i in range(n):
        cost = np.abs(b - a[i]).mean(axis=1)
        if previous is None:
            diagonal = np.full(m, np.inf)
            diagonal[0] = 0.0
            above = np.full(m, np.inf)
        else:
            diagonal = np.concatenate(([np.inf], previous[:-1]))
            above = previous + penalty
        best = np.minimum(diagonal, above)
        # A run from the left: D[j] = min(best[j] + c[j], D[j-1] + c[j] + penalty), solved for the
        # whole row with a running minimum.
        run = np.cumsum(cost + penalty)
        start = best + cost - run
        running = np.minimum.accumulate(start)
        row = run + running
        moves[i] = np.where(running < start, 2, np.where(diagonal <= above, 0, 1))
        previous = row
    path = []
    i, j = n - 1, m - 1
    while i >= 0 and j >= 0:
        path.append((i, j))
        move = moves[i, j]
        if move == 0:
            i, j = i - 1, j - 1
        elif move == 1:
            i -= 1
        else:
            j -= 1
    return np.array(path[::-1])


def similarity(a, b, rate, levels_a=None, levels_b=None):
    A = band_levels(a, rate) if levels_a is None else levels_a
    B = band_levels(b, rate) if levels_b is None else levels_b
    floor = max(np.percentile(A, 99), np.percentile(B, 99)) - SIM_RANGE_DB
    A = np.maximum(A - floor, 0.0)
    B = np.maximum(B - floor, 0.0)
    path = dtw_path(A, B, SIM_STEP_PENALTY_DB)
    va = A[path[:, 0]].ravel()
    vb = B[path[:, 1]].ravel()
    if va.std() == 0 or vb.std() == 0:
        return 1.0 if np.array_equal(va, vb) else 0.0
    return float(np.corrcoef(va, vb)[0, 1])


CLICK_RATIO = 12.0
CLICK_FLOOR = 0.001
CLICK_CONTEXT_S = 0.020
CLICK_GAP_S = 0.020


def clicks(x, rate):
    x = x if x.ndim == 2 else x[:, None]
    rms = np.sqrt(np.mean(x.astype(np.float64) ** 2))
    scale = 0.1 / rms if rms > 0 else 1.0
    half = int(CLICK_CONTEXT_S * rate) // 2
    own = max(1, rate // 2000)
    found = []
    for c in range(x.shape[1]):
        v = x[:, c].astype(np.float64) * scale
        d = np.zeros(len(v))
        d[2:] = v[2:] - 2 * v[1:-1] + v[:-2]
        # Energy of d over the context around each sample, less the sample's own millisecond.
        padded = np.concatenate((np.zeros(half + 1), d * d, np.zeros(half + 1)))
        energy = np.cumsum(padded)
        n = len(d)
        around = energy[2 * half + 1:2 * half + 1 + n] - energy[:n]
        mine = energy[half + 1 + own:half + 1 + own + n] - energy[half - own:half - own + n]
        local = np.sqrt(np.maximum(around - mine, 0.0) / (2 * half - 2 * own))
        hits = np.nonzero((np.abs(d) > CLICK_RATIO * local) & (np.abs(d) > CLICK_FLOOR))[0]
        found.extend(hits.tolist())
    found.sort()
    times = []
    gap = int(CLICK_GAP_S * rate)
    last = -gap - 1
    for n in found:
        if n - last > gap:
            times.append(n / rate)
        last = n
    return times


def clicks_per_minute(x, rate):
    minutes = len(x) / rate / 60.0
    return len(clicks(x, rate)) / minutes if minutes > 0 else 0.0


TRACK_HOP_S = 0.010
TRACK_WINDOW = 1024
TRACK_SILENT_DB = -50.0


def from_onset(x, threshold=0.01):
    """The render from its first frame above `threshold` of its peak, so that renders whose
    players start the song a few milliseconds apart line up."""
    level = np.abs(x).max(axis=1) if x.ndim == 2 else np.abs(x)
    peak = level.max() if len(level) else 0.0
    if peak == 0:
        return x
    return x[int(np.argmax(level > threshold * peak)):]


def track(x, rate):
    """Arrays time, pitch (Hz or nan), loudness (dB), pan (0..1 or nan), one per 10 ms."""
    x = x if x.ndim == 2 else np.stack([x, x], axis=1)
    hop = int(TRACK_HOP_S * rate)
    frames = max(0, (len(x) - TRACK_WINDOW) // hop + 1)
    window = np.hanning(TRACK_WINDOW)
    times, pitch, loud, pan = [], [], [], []
    for f in range(frames):
        seg = x[f * hop:f * hop + TRACK_WINDOW].astype(np.float64)
        centre = seg[TRACK_WINDOW // 2 - hop // 2:TRACK_WINDOW // 2 + hop // 2]
        left = np.sqrt(np.mean(centre[:, 0] ** 2))
        right = np.sqrt(np.mean(centre[:, 1] ** 2))
        both = np.sqrt(np.mean((centre[:, 0] + centre[:, 1]) ** 2))
        spectrum = np.abs(np.fft.rfft((seg[:, 0] + seg[:, 1]) * window))
        k = int(np.argmax(spectrum[1:-1])) + 1
        a, b, c = spectrum[k - 1], spectrum[k], spectrum[k + 1]
        shift = 0.5 * (a - c) / (a - 2 * b + c) if (a - 2 * b + c) != 0 else 0.0
        times.append((f * hop + TRACK_WINDOW / 2) / rate)
        pitch.append((k + shift) * rate / TRACK_WINDOW)
        loud.append(20 * np.log10(both + 1e-12))
        pan.append(right / (left + right) if left + right > 0 else np.nan)
    times, pitch, loud, pan = map(np.array, (times, pitch, loud, pan))
    if len(loud):
        loud = loud - loud.max()
        silent = loud < TRACK_SILENT_DB
        pitch[silent] = np.nan
        pan[silent] = np.nan
    return times, pitch, loud, pan
