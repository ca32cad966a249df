"""Reference model of Corvane's audio output, in plain Python.

A second, deliberately separate implementation of the instrument's sound path:
parameter dispatch, pattern store, step clock, note handling, wavetable
oscillator, resonant filter, envelopes and output stage, driven by the same
host sequence as the offline renderer (parameter reset with the defaults,
sample rate, playback reset, user settings, then 64-frame blocks).
compare_render.py checks the C++ program against it sample by sample.

Only the standard library is used, so that /usr/bin/python3 runs it anywhere.
"""

import math
import struct

TINY = 1.1754943508222875e-38  # keeps recursive sections out of denormals
DB_TO_LOG = 0.11512925464970228  # ln(10) / 20
SEMITONE_LOG = 0.05776226504666211  # ln(2) / 12
KEY0_PITCH = 8.175798915643707  # Hz of key 0 with a 440 Hz reference
KEY0_PER_TUNING = 0.018581361171917516  # KEY0_PITCH / 440
TWO_PI = 2.0 * math.pi
INT32_MAX = 2147483647


def round_half_up(x):
    """Rounds to the nearest whole number, halves upward."""
    whole = math.floor(x)
    return whole + 1 if x - whole >= 0.5 else whole


# ---------------------------------------------------------------------------
# Transform used to band-limit the tables (exact, not fast: a plain recursive
# complex FFT; any exact transform gives the same levels up to rounding).

TABLE_SIZE = 2048
_TWIDDLES = [complex(math.cos(TWO_PI * k / TABLE_SIZE), -math.sin(TWO_PI * k / TABLE_SIZE))
             for k in range(TABLE_SIZE // 2)]


def _fft(values, stride=1):
    """Forward complex DFT, X[b] = sum x[n] e^(-2 pi i b n / N), N dividing 2048."""
    n = len(values)
    if n == 1:
        return list(values)
    even = _fft(values[0::2], stride * 2)
    odd = _fft(values[1::2], stride * 2)
    half = n // 2
    out = [0j] * n
    for k in range(half):
        t = _TWIDDLES[k * stride] * odd[k]
        out[k] = even[k] + t
        out[k + half] = even[k] - t
    return out


def forward_packed(samples):
    """Unscaled real spectrum in the packed layout: entry 0 the mean term,
    entry 1 the Nyquist term, entries 2b / 2b+1 the real / imaginary part of
    bin b for 1 <= b < N/2."""
    spectrum = _fft([complex(v, 0.0) for v in samples])
    n = len(samples)
    packed = [0.0] * n
    packed[0] = spectrum[0].real
    packed[1] = spectrum[n // 2].real
    for b in range(1, n // 2):
        packed[2 * b] = spectrum[b].real
        packed[2 * b + 1] = spectrum[b].imag
    return packed


def inverse_packed(packed):
    """Real signal from a packed spectrum, scaled by 1/N (the conjugate half
    is implied)."""
    n = len(packed)
    full = [0j] * n
    full[0] = complex(packed[0], 0.0)
    full[n // 2] = complex(packed[1], 0.0)
    for b in range(1, n // 2):
        full[b] = complex(packed[2 * b], packed[2 * b + 1])
        full[n - b] = full[b].conjugate()
    # inverse through the forward transform of the conjugate
    result = _fft([v.conjugate() for v in full])
    scale = 1.0 / n
    return [v.real * scale for v in result]


# ---------------------------------------------------------------------------
# Band-limited wavetables.

SHAPE_SAW = 6
SHAPE_SHAPED_SQUARE = 5
LEVEL_COUNT = 12
GUARD = 4
DRIVE_DEFAULT = math.exp(4.2482694965740135)  # 36.9 dB


def saw_prototype():
    q = 1024
    return [i / (q - 1) if i < q else (i - q) / (TABLE_SIZE - q) - 1.0
            for i in range(TABLE_SIZE)]


def shaped_square_prototype(drive, offset, phase_shift):
    ramp = saw_prototype()
    shaped = [-math.tanh(drive * r + offset) for r in ramp]
    shift = round_half_up(phase_shift * TABLE_SIZE / 360)
    if shift == 0:
        return shaped
    m = abs(shift)
    while m > TABLE_SIZE:
        m -= TABLE_SIZE
    if shift > 0:  # rotate right by m
        return [shaped[(j - m) % TABLE_SIZE] for j in range(TABLE_SIZE)]
    return [shaped[(j + m) % TABLE_SIZE] for j in range(TABLE_SIZE)]


def with_guard(cycle):
    return cycle + cycle[:GUARD]


_level_cache = {}


def build_levels(prototype):
    """Level 0 is the prototype itself; level k keeps harmonics below
    1024 / 2^k and drops the mean. The clearing accumulates from level to
    level, exactly as one shared spectrum buffer would."""
    key = tuple(prototype)
    if key in _level_cache:  # generation is a pure function of the prototype
        return _level_cache[key]
    levels = [with_guard(list(prototype))]
    work = forward_packed(prototype)
    work[0] = 0.0
    work[1] = 0.0
    for k in range(1, LEVEL_COUNT):
        for entry in range(TABLE_SIZE >> k, TABLE_SIZE >> (k - 1)):
            work[entry] = 0.0
        levels.append(with_guard(inverse_packed(work)))
    _level_cache[key] = levels
    return levels


class BandLimitedTable:
    def __init__(self):
        self.width = 0.5
        self.shape = 0
        self.drive = DRIVE_DEFAULT
        self.offset = 4.37
        self.phase_shift = 180.0
        self.levels = [[0.0] * (TABLE_SIZE + GUARD) for _ in range(LEVEL_COUNT)]

    def set_shape(self, code):
        if code != self.shape:
            self.shape = code
            self.generate()

    def generate(self):
        # the voice only ever uses the saw and the shaped square
        if self.shape == SHAPE_SHAPED_SQUARE:
            self.generate_shaped()
        elif self.shape == SHAPE_SAW:
            self.levels = build_levels(saw_prototype())
        else:
            raise NotImplementedError("shape %d is not used by the voice" % self.shape)

    def generate_shaped(self):
        self.levels = build_levels(
            shaped_square_prototype(self.drive, self.offset, self.phase_shift))

    def set_drive(self, gain):
        self.drive = gain
        self.generate_shaped()


# ---------------------------------------------------------------------------
# Oscillator: reads two tables at the same position, linear interpolation,
# level chosen from the exponent bits of the phase increment.

def level_for_increment(increment):
    bits = struct.unpack("<Q", struct.pack("<d", increment))[0]
    level = ((bits >> 52) & 0x7FF) - 1021
    return min(max(level, 0), LEVEL_COUNT - 1)


class TableOscillator:
    def __init__(self, table_a, table_b):
        self.table_length = float(TABLE_SIZE)
        self.phase = 0.0
        self.frequency = 440.0
        self.rate = 44100.0
        self.rate_reciprocal = 1.0 / self.rate
        self.increment = 20.433560090702947
        self.blend = 0.0
        self.table_a = table_a
        self.table_b = table_b

    def set_sample_rate(self, host_rate):
        if 4.0 * host_rate > 0:
            self.rate = 4.0 * host_rate
        self.rate_reciprocal = 1.0 / self.rate
        self.increment = self.frequency * self.table_length * self.rate_reciprocal

    def set_frequency(self, hz):
        if 0.0 < hz < 20000.0:
            self.frequency = hz
        self.increment = self.frequency * self.table_length * self.rate_reciprocal

    def next_sample(self):
        while self.phase >= self.table_length:
            self.phase -= self.table_length
        level = level_for_increment(self.increment)
        i = math.floor(self.phase)
        f = self.phase - i
        a_table = self.table_a.levels[level]
        b_table = self.table_b.levels[level]
        a = (1.0 - f) * a_table[i] + f * a_table[i + 1]
        b = (1.0 - f) * b_table[i] + f * b_table[i + 1]
        self.phase += self.increment
        return (1.0 - self.blend) * a + 0.5 * self.blend * b


# ---------------------------------------------------------------------------
# First- and second-order sections.

PASS_THROUGH, HIGH_PASS, ALL_PASS, LOW_PASS, NOTCH = range(5)


class OnePoleSection:
    def __init__(self, kind, cutoff):
        self.kind = PASS_THROUGH
        self.cutoff = 20000.0
        self.rate = 44100.0
        self.inverse_rate = 1.0 / 44100.0
        self.x1 = self.y1 = 0.0
        self.kind = kind
        self.set_cutoff(cutoff)

    def set_cutoff(self, hz):
        self.cutoff = hz
        self.design()

    def set_rate(self, rate):
        if rate > 0:
            self.rate = rate
        self.inverse_rate = 1.0 / self.rate
        self.design()

    def design(self):
        if self.kind == HIGH_PASS:
            p = math.exp(-TWO_PI * self.cutoff * self.inverse_rate)
            self.b0, self.b1, self.a1 = (1.0 + p) / 2.0, -(1.0 + p) / 2.0, p
        elif self.kind == ALL_PASS:
            t = math.tan(math.pi * self.cutoff * self.inverse_rate)
            self.b0 = (t - 1.0) / (t + 1.0)
            self.b1, self.a1 = 1.0, -self.b0
        else:
            self.b0, self.b1, self.a1 = 1.0, 0.0, 0.0

    def clear(self):
        self.x1 = self.y1 = 0.0

    def step(self, x):
        y = self.b0 * x + self.b1 * self.x1 + self.a1 * self.y1 + TINY
        self.x1 = x
        self.y1 = y
        return y


class BiquadSection:
    def __init__(self, kind, frequency, q=1.0, bandwidth=None):
        self.kind = kind
        self.frequency = frequency
        self.q = q
        self.bandwidth = 2.0 * math.log2(1.9318516525781364) if bandwidth is None else bandwidth
        self.rate = 44100.0
        self.x1 = self.x2 = self.y1 = self.y2 = 0.0
        self.design()

    def set_rate(self, rate):
        if rate > 0:
            self.rate = rate
        self.design()

    def design(self):
        w = TWO_PI * self.frequency / self.rate
        sn, cs = math.sin(w), math.cos(w)
        if self.kind == LOW_PASS:
            alpha = sn / (2.0 * self.q)
            n = 1.0 / (1.0 + alpha)
            self.b1 = (1.0 - cs) * n
            self.b0 = self.b2 = self.b1 / 2.0
            self.a1 = 2.0 * cs * n
            self.a2 = (alpha - 1.0) * n
        elif self.kind == NOTCH:
            alpha = sn * math.sinh(math.log(2.0) / 2.0 * self.bandwidth * w / sn)
            n = 1.0 / (1.0 + alpha)
            self.b0 = self.b2 = n
            self.b1 = -2.0 * cs * n
            self.a1 = 2.0 * cs * n
            self.a2 = (alpha - 1.0) * n
        else:
            self.b0, self.b1, self.b2, self.a1, self.a2 = 1.0, 0.0, 0.0, 0.0, 0.0

    def clear(self):
        self.x1 = self.x2 = self.y1 = self.y2 = 0.0

    def step(self, x):
        y = (self.b0 * x + self.b1 * self.x1 + self.b2 * self.x2 + self.a1 * self.y1
             + self.a2 * self.y2 + TINY)
        self.x2, self.x1 = self.x1, x
        self.y2, self.y1 = self.y1, y
        return y


# ---------------------------------------------------------------------------
# Twelfth-order low-pass that brings the oversampled signal to the host rate.

DECIMATOR_A = [-9.189160465218947, 40.1775536968705, -110.11636661771178, 210.18506612078195,
               -293.8474477190324, 308.16345558359234, -244.06786780384243, 144.81877911392738,
               -62.7706921517242, 18.867762095902137, -3.5327094230551848, 0.3118318927520315]
DECIMATOR_B0 = 0.00013671732099945628
DECIMATOR_B = [-0.0005553850126560638, 0.0013681887636296387, -0.0022158566490711852,
               0.0028320091007278322, -0.0029776933151090413, 0.003028362824351499,
               -0.0029776933151090413, 0.002832009100727833, -0.002215856649071186,
               0.0013681887636296393, -0.0005553850126560638, 0.00013671732099945636]


class AntiAliasDecimator:
    def __init__(self):
        self.history = [0.0] * 12  # w[n-1] ... w[n-12], newest first

    def clear(self):
        self.history = [0.0] * 12

    def _recursion(self, x):
        feedback = 0.0
        for a, w_old in zip(DECIMATOR_A, self.history):
            feedback += a * w_old
        return x + TINY - feedback

    def feed(self, x):
        """Recursive part only: the first three of every four sub-samples
        are never read."""
        w = self._recursion(x)
        self.history.pop()
        self.history.insert(0, w)

    def push(self, x):
        w = self._recursion(x)
        r = DECIMATOR_B0 * w
        for b, w_old in zip(DECIMATOR_B, self.history):
            r += b * w_old
        self.history.pop()
        self.history.insert(0, w)
        return r


# ---------------------------------------------------------------------------
# Resonant four-stage filter with high-passed feedback.

class LadderFilter:
    def __init__(self, feedback_high_pass):
        self.s1 = self.s2 = self.s3 = self.s4 = 0.0
        self.coeff_g = 0.0
        self.feedback_gain = 0.0
        self.output_gain = 1.0
        self.cutoff = 1000.0
        self.resonance = 0.0
        self.rate = 44100.0
        self.radians_per_hz = TWO_PI / 44100.0
        self.feedback_high_pass = feedback_high_pass

    def set_resonance(self, percent):
        r = percent * 0.01
        self.resonance = (1.0 - math.exp(-3.0 * r)) / (1.0 - math.exp(-3.0))
        self.compute_coefficients()

    def filter_reset(self):
        self.compute_coefficients()

    def compute_coefficients(self):
        """Fitted coefficient set: stage coefficient, feedback gain and output
        gain as rational/polynomial functions of the normalised cutoff."""
        rs = self.resonance
        omega = self.cutoff * self.radians_per_hz
        y = omega * 0.7071067811865476 / TWO_PI
        self.coeff_g = (6.1922189 * y + 0.00045522346) / (4.4156345 * y * y + 12.358354 * y + 1.0)
        p = (((((y + 7198.6997) * y - 5837.7917) * y - 476.47308) * y + 614.95611) * y
             + 213.87126) * y + 16.998792
        self.feedback_gain = rs * p
        self.output_gain = ((p * 0.058823529411764705 - 1.0) * rs + 1.0) * (rs + 1.0)

    def set_filter_rate(self, rate):
        """A rate change leaves interim coefficients from the analogue-style
        design until the next reset or cutoff change replaces them."""
        if rate > 0:
            self.rate = rate
        self.radians_per_hz = TWO_PI / self.rate
        rs = self.resonance
        omega = self.cutoff * self.radians_per_hz
        tq = math.tan((omega - math.pi) / 4.0)
        t = tq / (math.sin(omega) - tq * math.cos(omega))
        g = rs * t - (1.0 - rs) * math.exp(-omega)
        self.coeff_g = g + 1.0
        self.feedback_gain = 4.25 * rs / (
            (g + 1.0) ** 2 / (1.0 + 2.0 * g * math.cos(omega) + g * g)) ** 2

    def update_cutoff(self, voice, e, a):
        fc = voice.base_cutoff * 2.0 ** ((e - voice.env_mod_offset) * voice.env_mod_scale
                                         + a * voice.accent_level)
        if fc == self.cutoff:  # compared before the clamp, on purpose
            return
        fc = min(max(fc, 200.0), 20000.0)
        self.cutoff = fc
        self.compute_coefficients()

    def clear(self):
        self.s1 = self.s2 = self.s3 = self.s4 = 0.0

    def process(self, x):
        g = self.coeff_g
        s1, s2, s3, s4 = self.s1, self.s2, self.s3, self.s4
        f = self.feedback_high_pass.step(self.feedback_gain * s4)
        s1 = s1 + 2.0 * g * (x - f - s1 + s2)
        s2 = s2 + g * (s1 - 2.0 * s2 + s3)
        s3 = s3 + g * (s2 - 2.0 * s3 + s4)
        s4 = s4 + g * (s3 - 2.0 * s4)
        self.s1, self.s2, self.s3, self.s4 = s1, s2, s3, s4
        return 2.0 * self.output_gain * s4


# ---------------------------------------------------------------------------
# Envelopes and smoothers, stepped once per host sample.

class DecayEnvelope:
    def __init__(self, time_ms):
        self.value = 1.0
        self.rate = 44100.0
        self.set_time(time_ms)

    def set_time(self, ms):
        self.time = ms
        self.coefficient = math.exp(-1.0 / (self.time * 0.001 * self.rate))
        self.restart_value = 1.0 / self.coefficient

    def set_rate(self, rate):
        if rate > 0:
            self.rate = rate
            self.set_time(self.time)

    def restart(self):
        self.value = self.restart_value  # the next step yields exactly 1

    def step(self):
        self.value *= self.coefficient
        return self.value


class AmpEnvelope:
    def __init__(self):
        self.rate = 44100.0
        self.time_step = 1000.0 / 44100.0
        self.sustain = 0.0
        self.level = 0.0
        self.elapsed = 0.0
        self.gate_on = False
        self.attack_time = self.decay_time = self.release_time = 0.0
        self.set_attack_time(0.0)
        self.set_decay_time(1230.0)
        self.set_release_time(0.5)

    def _coefficient(self, ms):
        if ms > 0:
            return ms, 1.0 - math.exp(-1.0 / (self.rate * 0.001 * ms))
        return 0.0, 1.0

    def _update_ends(self):
        self.attack_end = self.attack_time
        self.decay_end = self.attack_time + self.decay_time

    def set_attack_time(self, ms):
        self.attack_time, self.attack_coef = self._coefficient(ms)
        self._update_ends()

    def set_decay_time(self, ms):
        self.decay_time, self.decay_coef = self._coefficient(ms)
        self._update_ends()

    def set_release_time(self, ms):
        self.release_time, self.release_coef = self._coefficient(ms)
        self._update_ends()

    def set_rate(self, rate):
        if rate > 0:
            self.rate = rate
        self.time_step = 1000.0 / self.rate
        self.set_attack_time(self.attack_time)
        self.set_decay_time(self.decay_time)
        self.set_release_time(self.release_time)

    def start(self):
        self.elapsed = 0.0
        self.gate_on = True

    def release(self):
        self.gate_on = False
        self.elapsed = self.attack_time + self.decay_time + self.time_step

    def step(self):
        if self.elapsed <= self.attack_end:
            self.level += (1.0 - self.level) * self.attack_coef
            self.elapsed += self.time_step
        elif self.elapsed <= self.decay_end:
            self.level += (self.sustain - self.level) * self.decay_coef
            self.elapsed += self.time_step
        elif self.gate_on:
            self.level += (self.sustain - self.level) * self.decay_coef
        else:
            self.level += (0.0 - self.level) * self.release_coef
            self.elapsed += self.time_step
        return self.level


class Smoother:
    def __init__(self, time_ms):
        self.value = 0.0
        self.rate = 44100.0
        self.set_time(time_ms)

    def set_time(self, ms):
        self.time = ms
        self.coefficient = math.exp(-1.0 / (self.rate * 0.001 * self.time)) if ms > 0 else 0.0

    def set_rate(self, rate):
        if rate > 0:
            self.rate = rate
            self.set_time(self.time)

    def step(self, target):
        self.value = target + (self.value - target) * self.coefficient
        return self.value


# ---------------------------------------------------------------------------
# Pattern store.

STEPS = 16
PATTERNS = 24


class Step:
    def __init__(self):
        self.key = 0
        self.octave = 0
        self.accent = False
        self.slide = False
        self.gate = False


class Pattern:
    def __init__(self):
        self.steps = [Step() for _ in range(STEPS)]
        self.step_count = STEPS
        self.gate_length = 0.5


class CRandom:
    """The C runtime's unseeded rand(): 32-bit LCG, 15-bit results."""

    def __init__(self):
        self.state = 1

    def next(self):
        self.state = (self.state * 214013 + 2531011) & 0xFFFFFFFF
        return (self.state >> 16) & 0x7FFF


STOP, MIDI_PLAY, KEY_SYNC, HOST_SYNC, INTERNAL_SYNC = range(5)


class PatternSequencer:
    def __init__(self):
        self.patterns = [Pattern() for _ in range(PATTERNS)]
        self.octave_bank = 0
        self.current_pattern = 0
        self.grid_dirty = True
        self.random = CRandom()
        self.sync_mode = STOP
        self.running = False
        self.tempo = 140.0
        self.rate = 44100.0
        self.samples_to_next_step = 0
        self.step_index = 0
        self.step_timing_error = 0.0
        self.gate_countdown = 0
        self.slide_next = False

    def clear_pattern(self, p):
        for s in self.patterns[p].steps:
            s.key, s.octave, s.accent, s.slide, s.gate = 0, 0, False, False, True

    def _draw(self, scale, add):
        r = self.random.next()
        u = ((r * 1664525 + 1013904223) & 0xFFFFFFFF) / 4294967296.0
        return round_half_up(u * scale + add)

    def randomize_pattern(self, p):
        for s in self.patterns[p].steps:
            s.key = self._draw(12.0, 0.0)
            s.octave = self._draw(2.0, -1.0)
            s.accent = self._draw(1.0, 0.0) == 1
            s.slide = self._draw(5.0, 0.0) == 4
            s.gate = self._draw(11.0, 0.0) < 9

    def apply_grid_cell(self, cell, value):
        row, column = divmod(cell, STEPS)
        on = value == 1.0
        step = self.patterns[self.current_pattern].steps[column]
        if row <= 12:
            if on:
                step.key = 12 - row
        elif row == 13:
            step.octave = 1 if on else 0
        elif row == 14:
            step.octave = -1 if on else 0
        elif row == 15:
            step.accent = on
        elif row == 16:
            step.slide = on
        else:
            step.gate = on

    def step_length(self):
        return 60.0 / self.tempo * 0.25 * self.rate


# ---------------------------------------------------------------------------
# The voice.

class SynthVoice:
    def __init__(self):
        self.table_a = BandLimitedTable()
        self.table_b = BandLimitedTable()
        self.osc = TableOscillator(self.table_a, self.table_b)
        self.table_a.set_shape(SHAPE_SAW)
        self.table_b.set_shape(SHAPE_SHAPED_SQUARE)
        self.feedback_high_pass = OnePoleSection(HIGH_PASS, 150.0)
        self.filter = LadderFilter(self.feedback_high_pass)
        self.amp_envelope = AmpEnvelope()
        self.decay_envelope = DecayEnvelope(200.0)
        self.glide = Smoother(60.0)
        self.amp_smoother = BiquadSection(LOW_PASS, 200.0, q=0.7071067811865476)
        self.accent_smoother = Smoother(15.0)
        self.osc_high_pass = OnePoleSection(HIGH_PASS, 44.486)
        self.out_high_pass = OnePoleSection(HIGH_PASS, 24.167)
        self.all_pass = OnePoleSection(ALL_PASS, 14.008)
        self.notch = BiquadSection(NOTCH, 7.5164, bandwidth=4.7)
        self.decimator = AntiAliasDecimator()
        self.seq = PatternSequencer()

        self.tuning = 440.0
        self.target_pitch = 440.0
        self.volume_gain = 1.0
        self.base_cutoff = 1000.0
        self.env_mod = 25.0
        self.accent_amount = 0.0
        self.accent_level = 0.0
        self.normal_decay = 1000.0
        self.accent_decay = 200.0
        self.normal_release = 1.0
        self.accent_release = 50.0
        self.base_note = -1
        self.awaiting_first_note = True
        self.clear_notes_request = False
        self.held_notes = []  # most recently pressed first

        self.filter.filter_reset()
        self.set_sample_rate(44100.0)
        for table in (self.table_a, self.table_b):
            table.width = 0.5
            table.generate()
        self.update_env_mod_constants()

    # -- rates and reset --------------------------------------------------
    def set_sample_rate(self, host_rate):
        for block in (self.decay_envelope, self.amp_envelope, self.glide, self.accent_smoother,
                      self.amp_smoother, self.out_high_pass, self.all_pass, self.notch):
            block.set_rate(host_rate)
        if host_rate > 0:
            self.seq.rate = host_rate
        over = 4.0 * host_rate
        self.osc.set_sample_rate(host_rate)
        self.osc_high_pass.set_rate(over)
        self.filter.set_filter_rate(over)
        self.feedback_high_pass.set_rate(over)

    def reset_for_playback(self, host_rate):
        self.set_sample_rate(host_rate)
        self.filter.filter_reset()
        self.amp_envelope.sustain = math.exp(-6.907755278982137)
        self.table_b.drive = math.exp(4.2482694965740135)
        self.table_b.generate_shaped()
        self.table_b.offset = 4.37
        self.table_b.generate_shaped()
        self.table_b.phase_shift = 189.0
        self.table_b.generate_shaped()
        self.osc_high_pass.set_cutoff(44.5)
        self.feedback_high_pass.set_cutoff(150.0)
        self.out_high_pass.set_cutoff(24.0)

    # -- sound settings ---------------------------------------------------
    def update_env_mod_constants(self):
        d = math.log(self.base_cutoff / 313.8152786059267) / math.log(7.630004496448776)
        m = self.env_mod / 100.0
        self.env_mod_scale = ((3.773996325111173 * m + 0.736965594166206) * (1.0 - d)
                              + (4.194548788411135 * m + 0.864344900642434) * d)
        self.env_mod_offset = 0.048292930943553 * d + 0.294391201442418

    def set_cutoff(self, hz):
        self.base_cutoff = hz
        self.update_env_mod_constants()

    def set_env_mod(self, percent):
        self.env_mod = percent
        self.update_env_mod_constants()

    def set_resonance(self, percent):
        self.filter.set_resonance(percent)

    def set_decay(self, ms):
        self.normal_decay = ms

    def set_accent(self, percent):
        self.accent_amount = percent * 0.01

    def set_volume(self, db):
        self.volume_gain = math.exp(db * DB_TO_LOG)

    def set_tuning(self, hz):
        self.tuning = hz

    def set_waveform(self, value):
        self.osc.blend = 1.0 if value == 1.0 else 0.0

    def set_drive(self, db):
        self.table_b.set_drive(math.exp(db * DB_TO_LOG))

    # -- notes ------------------------------------------------------------
    def key_pitch(self, key):
        return math.exp(key * SEMITONE_LOG) * self.tuning * KEY0_PER_TUNING

    def _apply_accent(self, accent):
        if accent:
            self.accent_level = self.accent_amount
            if self.accent_decay > 0.001:
                self.decay_envelope.set_time(self.accent_decay)
            self.amp_envelope.set_release_time(self.accent_release)
        else:
            self.accent_level = 0.0
            if self.normal_decay > 0.001:
                self.decay_envelope.set_time(self.normal_decay)
            self.amp_envelope.set_release_time(self.normal_release)

    def start_note(self, key, accent):
        if self.awaiting_first_note:
            # the very first note starts from a clean signal path
            self.osc.phase = 0.0
            for block in (self.feedback_high_pass, self.filter, self.osc_high_pass,
                          self.out_high_pass, self.all_pass, self.notch, self.decimator,
                          self.amp_smoother):
                block.clear()
        self._apply_accent(accent)
        self.target_pitch = self.key_pitch(key)
        self.glide.value = self.target_pitch
        self.decay_envelope.restart()
        self.amp_envelope.start()
        self.awaiting_first_note = False

    def glide_to_note(self, key, accent):
        self.target_pitch = self.key_pitch(key)
        self._apply_accent(accent)
        self.awaiting_first_note = False

    def end_note(self):
        if self.held_notes:
            self.target_pitch = self.key_pitch(self.base_note)
        else:
            self.amp_envelope.release()

    def handle_note(self, key, velocity):
        seq = self.seq
        if self.clear_notes_request:
            self.clear_notes_request = False
            self.held_notes = []
            self.end_note()
            self.base_note = -1
        if seq.sync_mode >= KEY_SYNC:
            if velocity != 0:
                seq.running = True
                seq.samples_to_next_step = -1
                seq.step_index = 0
                seq.step_timing_error = 0.0
                seq.gate_countdown = INT32_MAX
                seq.slide_next = False
                self.base_note = key
            else:
                seq.running = False
                self.end_note()
                self.base_note = -1
        elif velocity != 0:
            accent = velocity >= 100
            if not self.held_notes:
                self.start_note(key, accent)
            else:
                self.glide_to_note(key, accent)
            self.base_note = key
            self.held_notes.insert(0, key if 0 <= key <= 127 else 64)
        else:
            k = key if 0 <= key <= 127 else 64
            self.held_notes = [h for h in self.held_notes if h != k]
            self.base_note = self.held_notes[0] if self.held_notes else -1
            self.end_note()
        self.awaiting_first_note = False

    # -- one host sample ----------------------------------------------------
    def render_sample(self):
        if self.awaiting_first_note:
            return 0.0
        self.osc.set_frequency(self.glide.step(self.target_pitch))
        e = self.decay_envelope.step()
        a = self.accent_smoother.step(e if self.accent_level > 0 else 0.0)
        self.filter.update_cutoff(self, e, a)
        level = self.amp_envelope.step()
        if self.amp_envelope.gate_on:
            level += (0.45 + 4.0 * self.accent_level) * e
        amplitude = self.amp_smoother.step(level)

        osc, high_pass, ladder, decimator = self.osc, self.osc_high_pass, self.filter, self.decimator
        for _ in range(3):
            decimator.feed(ladder.process(high_pass.step(-osc.next_sample())))
        s = decimator.push(ladder.process(high_pass.step(-osc.next_sample())))

        s = self.all_pass.step(s)
        s = self.out_high_pass.step(s)
        s = self.notch.step(s)
        return amplitude * s * self.volume_gain


# ---------------------------------------------------------------------------
# Step clock.

def clock_frame(voice):
    seq = voice.seq
    countdown = seq.gate_countdown - 1
    seq.gate_countdown = countdown
    if countdown < 0:
        seq.gate_countdown = 0
        voice.end_note()
    elif countdown == 0 or not seq.running:
        voice.end_note()
    if not seq.running:
        return
    if seq.samples_to_next_step > 0:
        seq.samples_to_next_step -= 1
        return

    # step length with its rounding error carried from step to step
    x = seq.step_length()
    n = round_half_up(x)
    error = (n - x) + seq.step_timing_error
    if error < -0.5:
        error += 1.0
        n += 1
    elif error >= 0.5:
        error -= 1.0
        n -= 1
    seq.step_timing_error = error
    seq.samples_to_next_step = n

    pattern = seq.patterns[seq.current_pattern]
    step = pattern.steps[seq.step_index]
    seq.step_index = (seq.step_index + 1) % pattern.step_count
    if not step.gate or voice.base_note == -1:
        return
    note = min(max(step.key + 12 * step.octave + voice.base_note, 0), 127)
    if not seq.slide_next:
        voice.start_note(note, step.accent)
    else:
        voice.glide_to_note(note, step.accent)
    following = seq.patterns[seq.current_pattern].steps[seq.step_index]
    if step.slide and following.gate:
        seq.gate_countdown = INT32_MAX
        seq.slide_next = True
    else:
        gate = (pattern.gate_length * seq.rate) * (60.0 / seq.tempo * 0.25)
        seq.gate_countdown = round_half_up(gate)
        seq.slide_next = False


# ---------------------------------------------------------------------------
# Parameters of the plug-in.

SOUND_NAMES = ["Octav 2", "Octav 3", "Cut off", "Resonace", "Waveform", "Tuning", "Env mode",
               "Decay", "Accent", "Volume", "Tempo", "Drive", "Stop", "Host Sync", "Key Sync",
               "Internal Sync", "Midi Play", "Loop size", "Pattern copy", "Pattern clear",
               "Pattern randomize"]
SOUND_DEFAULTS = [0.0, 0.0, 500.0, 50.0, 0.0, 440.0, 25.0, 400.0, 50.0, -17.0, 120.0, 36.9,
                  0.0, 0.0, 0.0, 1.0, 0.0, 1.0, 0.0, 0.0, 0.0]


def parameter_names():
    names = ["Led button %d" % i for i in range(16)]
    names += ["Sequencer button %d" % c for c in range(288)]
    names += ["Pattern button%d" % k for k in range(12)]
    return names + SOUND_NAMES


def parameter_defaults():
    defaults = [0.0] * 16
    defaults += [1.0 if c >= 272 else 0.0 for c in range(288)]
    defaults += [0.0] * 12
    return defaults + SOUND_DEFAULTS


PARAMETER_INDEX = {name: i for i, name in enumerate(parameter_names())}

# the offline host supplies no host time information: in Host Sync the
# transport stands


class Corvane:
    def __init__(self):
        self.voice = SynthVoice()
        seq = self.voice.seq
        seq.sync_mode = INTERNAL_SYNC
        self.voice.clear_notes_request = True
        for p in range(PATTERNS):
            seq.clear_pattern(p)
        self.loop_size = 1
        self.chain_position = 0
        self.chain_latch = False
        self.host_resync_request = False
        self.host_stopped = False
        self.host_mode_last_block = False
        self.stop_fade_length = 1.0
        self.stop_fade_left = 0.0
        self.sample_rate = 44100.0
        self.midi_queue = []  # [offset, status, data1, data2], in offset order

    # -- parameter dispatch -----------------------------------------------
    def parameter_reset(self):
        for index, value in enumerate(parameter_defaults()):
            self.on_param_change(index, value)

    def on_param_change(self, index, v):
        voice, seq = self.voice, self.voice.seq
        on = v == 1.0
        if index < 16:
            return
        if index < 304:
            seq.apply_grid_cell(index - 16, v)
        elif index < 316:
            if on:
                seq.current_pattern = index - 304 + 12 * seq.octave_bank
        else:
            name = SOUND_NAMES[index - 316]
            setters = {"Cut off": voice.set_cutoff, "Resonace": voice.set_resonance,
                       "Waveform": voice.set_waveform, "Tuning": voice.set_tuning,
                       "Env mode": voice.set_env_mod, "Decay": voice.set_decay,
                       "Accent": voice.set_accent, "Volume": voice.set_volume,
                       "Drive": voice.set_drive}
            modes = {"Stop": STOP, "Midi Play": MIDI_PLAY, "Key Sync": KEY_SYNC,
                     "Host Sync": HOST_SYNC, "Internal Sync": INTERNAL_SYNC}
            if name in setters:
                setters[name](v)
            elif name == "Tempo":
                seq.tempo = v
            elif name == "Loop size":
                self.loop_size = int(v)
            elif name in modes and on:
                self.switch_mode(modes[name])
            elif name == "Octav 2" and on:
                seq.octave_bank = 0
                if seq.current_pattern >= 12:
                    seq.current_pattern -= 12
            elif name == "Octav 3" and on:
                seq.octave_bank = 1
                if seq.current_pattern < 12:
                    seq.current_pattern += 12
            elif name == "Pattern clear" and on:
                seq.clear_pattern(seq.current_pattern)
            elif name == "Pattern randomize" and on:
                seq.randomize_pattern(seq.current_pattern)

    def switch_mode(self, mode):
        seq = self.voice.seq
        seq.sync_mode = mode
        self.voice.clear_notes_request = True
        if mode in (MIDI_PLAY, KEY_SYNC):
            seq.running = False
        if mode == HOST_SYNC:
            self.host_resync_request = True
        elif mode != STOP:
            self.host_resync_request = False

    # -- audio callbacks --------------------------------------------------
    def reset_callback(self, sample_rate):
        self.sample_rate = sample_rate
        self.voice.reset_for_playback(sample_rate)

    def midi_callback(self, offset, status, data1, data2):
        position = len(self.midi_queue)
        while position > 0 and self.midi_queue[position - 1][0] > offset:
            position -= 1
        self.midi_queue.insert(position, [offset, status, data1, data2])

    def advance_chain(self):
        seq = self.voice.seq
        if self.loop_size <= 1:
            return
        if seq.step_index != 0:
            self.chain_latch = False
        elif not self.chain_latch:
            self.chain_latch = True
            self.chain_position = (self.chain_position + 1) % self.loop_size
            seq.current_pattern = self.chain_position
            seq.grid_dirty = True

    def stopped_host_frame(self):
        # Host Sync with the transport stopped (always so in the standalone
        # host): the note ends and the output fades out over 5 ms while the
        # voice goes on rendering
        voice, seq = self.voice, self.voice.seq
        if not self.host_stopped:
            self.host_stopped = True
            seq.gate_countdown = 0
            seq.slide_next = False
            self.stop_fade_length = max(1.0, round_half_up(self.sample_rate * 0.005))
            self.stop_fade_left = self.stop_fade_length
        voice.end_note()
        if voice.awaiting_first_note:
            return 0.0
        out = voice.render_sample()
        if self.stop_fade_left <= 0.0:
            return 0.0
        gain = self.stop_fade_left / self.stop_fade_length
        self.stop_fade_left -= 1.0
        return out * gain

    def take_midi(self, offset, status, data1, data2):
        voice, seq = self.voice, self.voice.seq
        kind = status >> 4
        if seq.sync_mode in (MIDI_PLAY, KEY_SYNC):
            if kind == 9:
                voice.handle_note(data1, data2)
            elif kind == 8:
                voice.handle_note(data1, 0)
        elif seq.sync_mode in (HOST_SYNC, INTERNAL_SYNC):
            if kind == 9 and 48 <= data1 <= 71:
                seq.current_pattern = data1 - 48
                seq.grid_dirty = True

    def release_notes_after_mode_switch(self):
        # a mode switch releases the held keys and the sounding note at the
        # next block in every mode; a running sequencer keeps its base note
        voice, seq = self.voice, self.voice.seq
        if not voice.clear_notes_request:
            return
        voice.clear_notes_request = False
        if seq.sync_mode in (MIDI_PLAY, KEY_SYNC):
            seq.running = False
        base = voice.base_note
        voice.held_notes = []
        voice.end_note()
        voice.base_note = base if seq.running else -1

    def block_callback(self, frame_count):
        voice, seq = self.voice, self.voice.seq
        out = [0.0] * frame_count
        self.release_notes_after_mode_switch()
        host_mode = seq.sync_mode == HOST_SYNC
        if not host_mode:
            self.host_stopped = False
            # leaving Host Sync: at most one step at "Tempo" to the next step
            if self.host_mode_last_block:
                seq.samples_to_next_step = min(seq.samples_to_next_step,
                                               round_half_up(seq.step_length()))
        self.host_mode_last_block = host_mode
        if seq.sync_mode in (HOST_SYNC, INTERNAL_SYNC) and not seq.running:
            voice.handle_note(36, 64)
        if seq.sync_mode != STOP and seq.grid_dirty:
            seq.grid_dirty = False  # the editor would be sent the grid here
        taken = 0
        for i in range(frame_count):
            if seq.sync_mode == HOST_SYNC:
                # the standalone host gives no position: the transport stands
                while taken < len(self.midi_queue) and self.midi_queue[taken][0] <= i:
                    self.take_midi(*self.midi_queue[taken])
                    taken += 1
                out[i] = self.stopped_host_frame()
                continue
            if seq.sync_mode == INTERNAL_SYNC:
                self.advance_chain()
            while taken < len(self.midi_queue) and self.midi_queue[taken][0] <= i:
                self.take_midi(*self.midi_queue[taken])
                taken += 1
            if voice.awaiting_first_note:
                continue
            if seq.sync_mode in (KEY_SYNC, HOST_SYNC, INTERNAL_SYNC):
                clock_frame(voice)
            out[i] = voice.render_sample()
        self.midi_queue = [[m[0] - frame_count] + m[1:] for m in self.midi_queue[taken:]]
        return out


# ---------------------------------------------------------------------------
# The offline host.

BLOCK_FRAMES = 64


def render(sample_rate, frame_count, settings=(), events=()):
    """Renders like the offline renderer.

    settings: (name, value) pairs applied after the playback reset.
    events: (frame, item) in time order, item either (status, data1, data2)
            for MIDI or (name, value) for a parameter change made just before
            the 64-frame block that holds the frame.
    Returns the mono output, one float per frame.
    """
    plugin = Corvane()
    plugin.parameter_reset()
    plugin.reset_callback(float(sample_rate))
    for name, value in settings:
        plugin.on_param_change(PARAMETER_INDEX[name], float(value))
    output = []
    events = list(events)
    next_event = 0
    for start in range(0, frame_count, BLOCK_FRAMES):
        frames = min(BLOCK_FRAMES, frame_count - start)
        while next_event < len(events) and events[next_event][0] < start + frames:
            frame, item = events[next_event]
            next_event += 1
            if isinstance(item[0], str):
                plugin.on_param_change(PARAMETER_INDEX[item[0]], float(item[1]))
            else:
                plugin.midi_callback(max(0, frame - start), *item)
        output.extend(plugin.block_callback(frames))
    return output
