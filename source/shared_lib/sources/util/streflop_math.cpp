// Deterministic single-precision math.
//
// The coefficient tables and split constants below are those of the
// single-precision fdlibm:
//   Copyright (C) 1993 by Sun Microsystems, Inc. All rights reserved.
//   Developed at SunPro, a Sun Microsystems, Inc. business.
//   Permission to use, copy, modify, and distribute this software is freely
//   granted, provided that this notice is preserved.
//
// Everything works on the 32-bit pattern of a float (sign bit 31, 8 exponent
// bits, 23 fraction bits) in unsigned arithmetic, so that no step depends on how
// a compiler treats signed shifts or overflow.

#include "util/streflop_math.h"

#include <cstdint>
#include <cstring>

namespace Shared { namespace Util {

namespace {

const uint32_t signMask = 0x80000000u;
const uint32_t magnitudeMask = 0x7fffffffu;
const uint32_t exponentMask = 0x7f800000u;
const uint32_t fractionMask = 0x007fffffu;
const uint32_t hiddenBit = 0x00800000u;

uint32_t toBits(float x) {
    uint32_t bits;
    std::memcpy(&bits, &x, sizeof(bits));
    return bits;
}

float fromBits(uint32_t bits) {
    float x;
    std::memcpy(&x, &bits, sizeof(x));
    return x;
}

// The biased exponent field.
int exponentField(uint32_t bits) {
    return static_cast<int>((bits >> 23) & 0xffu);
}

#if !defined(__SSE_MATH__)
// Arithmetic halving of a small signed number without relying on the
// implementation-defined right shift of negative values.
int32_t halveDown(int32_t value) {
    return ((value + 256) >> 1) - 128;
}
#endif

// Arc tangent tables: atan(0.5), atan(1), atan(1.5), atan(inf) as head and tail,
// and the eleven polynomial terms.
const float atanHi[] = {4.6364760399e-01f, 7.8539812565e-01f, 9.8279368877e-01f, 1.5707962513e+00f};
const float atanLo[] = {5.0121582440e-09f, 3.7748947079e-08f, 3.4473217170e-08f, 7.5497894159e-08f};
const float atanTerms[] = {3.3333334327e-01f,  -2.0000000298e-01f, 1.4285714924e-01f, -1.1111110449e-01f,
                           9.0908870101e-02f,  -7.6918758452e-02f, 6.6610731184e-02f, -5.8335702866e-02f,
                           4.9768779427e-02f,  -3.6531571299e-02f, 1.6285819933e-02f};

const float piOver4 = 7.8539818525e-01f;
const float piOver2 = 1.5707963705e+00f;
const float pi = 3.1415927410e+00f;
const float piLo = -8.7422776573e-08f;

// Sine and cosine polynomial terms.
const float sinS1 = -1.6666667163e-01f;
const float sinS2 = 8.3333337680e-03f;
const float sinS3 = -1.9841270114e-04f;
const float sinS4 = 2.7557314297e-06f;
const float sinS5 = -2.5050759689e-08f;
const float sinS6 = 1.5896910177e-10f;
const float cosC1 = 4.1666667908e-02f;
const float cosC2 = -1.3888889225e-03f;
const float cosC3 = 2.4801587642e-05f;
const float cosC4 = -2.7557314297e-07f;
const float cosC5 = 2.0875723372e-09f;
const float cosC6 = -1.1359647598e-11f;

// 2/pi in 8-bit pieces (396 hex digits).
const int32_t twoOverPi[] = {
    0xA2, 0xF9, 0x83, 0x6E, 0x4E, 0x44, 0x15, 0x29, 0xFC, 0x27, 0x57, 0xD1, 0xF5, 0x34, 0xDD, 0xC0, 0xDB, 0x62,
    0x95, 0x99, 0x3C, 0x43, 0x90, 0x41, 0xFE, 0x51, 0x63, 0xAB, 0xDE, 0xBB, 0xC5, 0x61, 0xB7, 0x24, 0x6E, 0x3A,
    0x42, 0x4D, 0xD2, 0xE0, 0x06, 0x49, 0x2E, 0xEA, 0x09, 0xD1, 0x92, 0x1C, 0xFE, 0x1D, 0xEB, 0x1C, 0xB1, 0x29,
    0xA7, 0x3E, 0xE8, 0x82, 0x35, 0xF5, 0x2E, 0xBB, 0x44, 0x84, 0xE9, 0x9C, 0x70, 0x26, 0xB4, 0x5F, 0x7E, 0x41,
    0x39, 0x91, 0xD6, 0x39, 0x83, 0x53, 0x39, 0xF4, 0x9C, 0x84, 0x5F, 0x8B, 0xBD, 0xF9, 0x28, 0x3B, 0x1F, 0xF8,
    0x97, 0xFF, 0xDE, 0x05, 0x98, 0x0F, 0xEF, 0x2F, 0x11, 0x8B, 0x5A, 0x0A, 0x6D, 0x1F, 0x6D, 0x36, 0x7E, 0xCF,
    0x27, 0xCB, 0x09, 0xB7, 0x4F, 0x46, 0x3F, 0x66, 0x9E, 0x5F, 0xEA, 0x2D, 0x75, 0x27, 0xBA, 0xC7, 0xEB, 0xE5,
    0xF1, 0x7B, 0x3D, 0x07, 0x39, 0xF7, 0x8A, 0x52, 0x92, 0xEA, 0x6B, 0xFB, 0x5F, 0xB1, 0x1F, 0x8D, 0x5D, 0x08,
    0x56, 0x03, 0x30, 0x46, 0xFC, 0x7B, 0x6B, 0xAB, 0xF0, 0xCF, 0xBC, 0x20, 0x9A, 0xF4, 0x36, 0x1D, 0xA9, 0xE3,
    0x91, 0x61, 0x5E, 0xE6, 0x1B, 0x08, 0x65, 0x99, 0x85, 0x5F, 0x14, 0xA0, 0x68, 0x40, 0x8D, 0xFF, 0xD8, 0x80,
    0x4D, 0x73, 0x27, 0x31, 0x06, 0x06, 0x15, 0x56, 0xCA, 0x73, 0xA8, 0xC9, 0x60, 0xE2, 0x7B, 0xC0, 0x8C, 0x6B,
};
const int twoOverPiCount = static_cast<int>(sizeof(twoOverPi) / sizeof(twoOverPi[0]));

// High words of n*pi/2 for n = 1..32 with the last 8 bits cleared: an argument
// this close to a multiple of pi/2 needs the longer reduction.
const uint32_t multiplesOfPiOver2HighWords[] = {
    0x3fc90f00, 0x40490f00, 0x4096cb00, 0x40c90f00, 0x40fb5300, 0x4116cb00, 0x412fed00, 0x41490f00,
    0x41623100, 0x417b5300, 0x418a3a00, 0x4196cb00, 0x41a35c00, 0x41afed00, 0x41bc7e00, 0x41c90f00,
    0x41d5a000, 0x41e23100, 0x41eec200, 0x41fb5300, 0x4203f200, 0x420a3a00, 0x42108300, 0x4216cb00,
    0x421d1400, 0x42235c00, 0x4229a500, 0x422fed00, 0x42363600, 0x423c7e00, 0x4242c700, 0x42490f00};

// pi/2 split into pieces of 17 bits each with the rest after each piece.
const float twoOverPi24 = 6.3661980629e-01f;
const float pio2Piece1 = 1.5707855225e+00f;
const float pio2Tail1 = 1.0804334124e-05f;
const float pio2Piece2 = 1.0804273188e-05f;
const float pio2Tail2 = 6.0770999344e-11f;
const float pio2Piece3 = 6.0770943833e-11f;
const float pio2Tail3 = 6.1232342629e-17f;

// pi/2 in pieces of 8 bits for the large reduction.
const float pio2Pieces[] = {1.5703125000e+00f, 4.5776367188e-04f, 2.5987625122e-05f, 7.5437128544e-08f,
                            6.0026650317e-11f, 7.3896444519e-13f, 5.3845816694e-15f, 5.6378512969e-18f,
                            8.3009228831e-20f, 3.2756352257e-22f, 6.3331015649e-25f};
const int initialTermCount[] = {4, 7, 9};
const float two8 = 2.5600000000e+02f;
const float twoMinus8 = 3.9062500000e-03f;

const float two25 = 3.355443200e+07f;
const float twoMinus25 = 2.9802322388e-08f;
const float huge = 1.0e+30f;
const float tiny = 1.0e-30f;

// |x| at or below about pi/4: no reduction needed.
const uint32_t quarterPiBits = 0x3f490fd8u;
// Below this kernel arguments are returned as they are (2^-27).
const uint32_t kernelTinyBits = 0x32000000u;

// The remainder after one reduction step r - fn * piece, with the product's
// rounding error folded into the new tail w.
void reduceOnce(float fn, float piece, float pieceTail, float &r, float &w) {
    const float t = r;
    w = fn * piece;
    r = t - w;
    w = fn * pieceTail - ((t - r) - w);
}

// The reduction of |x| turned into that of x: a negative x negates n and both
// parts of the remainder.
int32_t mirrorForSign(float x, int32_t n, float y[2]) {
    if (toBits(x) & signMask) {
        y[0] = -y[0];
        y[1] = -y[1];
        return -n;
    }
    return n;
}

// Arguments below 3pi/4: one subtraction of pi/2 (two pieces near pi/2 itself).
int32_t remPio2Near(float x, uint32_t magnitude, float y[2]) {
    const bool nearPiOver2 = (magnitude >> 4) == 0x3fc90fdu;
    const float sign = (toBits(x) & signMask) ? -1.0f : 1.0f;
    // Negating the constants keeps every step the same operation as for a
    // positive argument, mirrored.
    float z = x - sign * pio2Piece1;
    float tail = sign * pio2Tail1;
    if (nearPiOver2) {
        z = z - sign * pio2Piece2;
        tail = sign * pio2Tail2;
    }
    y[0] = z - tail;
    y[1] = (z - y[0]) - tail;
    return sign > 0.0f ? 1 : -1;
}

// Arguments up to 2^7 * pi/2: Cody-Waite reduction in up to three passes.
int32_t remPio2Medium(float x, uint32_t magnitude, float y[2]) {
    const float t = streflopFabsf(x);
    const int32_t n = static_cast<int32_t>(t * twoOverPi24 + 0.5f);
    const float fn = static_cast<float>(n);
    float r = t - fn * pio2Piece1;
    float w = fn * pio2Tail1;
    y[0] = r - w;
    const bool closeToMultiple = n >= 32 || (magnitude & 0xffffff00u) == multiplesOfPiOver2HighWords[n - 1];
    if (closeToMultiple) {
        const int exponentOfX = static_cast<int>(magnitude >> 23);
        if (exponentOfX - exponentField(toBits(y[0])) > 8) {
            reduceOnce(fn, pio2Piece2, pio2Tail2, r, w);
            y[0] = r - w;
            if (exponentOfX - exponentField(toBits(y[0])) > 25) {
                reduceOnce(fn, pio2Piece3, pio2Tail3, r, w);
                y[0] = r - w;
            }
        }
    }
    y[1] = (r - y[0]) - w;
    return mirrorForSign(x, n, y);
}

// Finite arguments beyond 2^7 * pi/2: split into 8-bit pieces for the kernel.
int32_t remPio2Large(float x, uint32_t magnitude, float y[2]) {
    const int e0 = static_cast<int>(magnitude >> 23) - 134;
    float z = fromBits(magnitude - (static_cast<uint32_t>(e0) << 23));
    float pieces[3];
    for (int i = 0; i < 2; ++i) {
        pieces[i] = static_cast<float>(static_cast<int32_t>(z));
        z = (z - pieces[i]) * two8;
    }
    pieces[2] = z;
    int count = 3;
    while (pieces[count - 1] == 0.0f) {
        --count;
    }
    const int32_t n = streflopKernelRemPio2f(pieces, y, e0, count, 2);
    return mirrorForSign(x, n, y);
}

// Working storage of the large reduction; 20 entries cover every float argument.
const int kernelCapacity = 20;

// q[jz..0] distilled into 8-bit integer pieces, most significant last; returns
// the leading value that remains.
float distill(const float *q, int jz, int32_t *pieces) {
    float z = q[jz];
    for (int i = 0, j = jz; j > 0; ++i, --j) {
        const float high = static_cast<float>(static_cast<int32_t>(twoMinus8 * z));
        pieces[i] = static_cast<int32_t>(z - two8 * high);
        z = q[j - 1] + high;
    }
    return z;
}

// Product term i of the argument pieces with the table entries f.
float productTerm(const float *x, const float *f, int jx, int i) {
    float sum = 0.0f;
    for (int j = 0; j <= jx; ++j) {
        sum += x[j] * f[jx + i - j];
    }
    return sum;
}

}  // namespace

float streflopFabsf(float x) {
    return fromBits(toBits(x) & magnitudeMask);
}

float streflopCopysignf(float x, float y) {
    return fromBits((toBits(x) & magnitudeMask) | (toBits(y) & signMask));
}

#if defined(__SSE_MATH__)
// IEEE 754 asks every square root to be correctly rounded, and SSE's sqrtss is:
// with the default rounding and no flush to zero (the program never changes
// either) it gives the bits of the loop below on every x86-64.
float streflopSqrtf(float x) { return __builtin_sqrtf(x); }
#else
float streflopSqrtf(float x) {
    uint32_t bits = toBits(x);
    if ((bits & exponentMask) == exponentMask) {
        return x * x + x;  // NaN stays NaN, +inf stays +inf, -inf becomes NaN
    }
    if ((bits & magnitudeMask) == 0) {
        return x;  // +0 and -0
    }
    if (bits & signMask) {
        return (x - x) / (x - x);
    }
    int32_t exponent = exponentField(bits);
    if (exponent == 0) {
        int shifts = 0;
        while ((bits & hiddenBit) == 0) {
            bits <<= 1;
            ++shifts;
        }
        exponent = 1 - shifts;
    }
    exponent -= 127;
    uint32_t remainder = (bits & fractionMask) | hiddenBit;
    if (exponent & 1) {
        remainder += remainder;
    }
    exponent = halveDown(exponent);

    // One result bit per step, from 2^24 down; the remainder is kept doubled so
    // that the trial value stays an integer, and twiceRoot is twice the bits
    // found so far. The steps are written as selections, not branches: the root
    // bits of a run of arguments are as good as random, and a mispredicted
    // branch per step costs several times the step itself.
    remainder += remainder;
    uint32_t twiceRoot = 0;
    for (uint32_t bit = 0x01000000u; bit != 0; bit >>= 1) {
        const uint32_t trial = twiceRoot + bit;
        // remainder - trial wraps around to a value above remainder exactly
        // when the trial does not fit, so the smaller one is the new remainder.
        const uint32_t reduced = remainder - trial;
        twiceRoot = trial <= remainder ? trial + bit : twiceRoot;
        remainder = reduced < remainder ? reduced : remainder;
        remainder += remainder;
    }
    uint32_t root = twiceRoot >> 1;
    if (remainder != 0) {
        root += root & 1;  // round half to even on the extra bit
    }
    return fromBits((root >> 1) + 0x3f000000u + (static_cast<uint32_t>(exponent) << 23));
}
#endif

float streflopAtanf(float x) {
    const uint32_t bits = toBits(x);
    const uint32_t magnitude = bits & magnitudeMask;
    const bool negative = (bits & signMask) != 0;
    if (magnitude >= 0x50800000u) {  // |x| >= 2^34 (or NaN)
        if (magnitude > exponentMask) {
            return x + x;
        }
        return negative ? -(atanHi[3] + atanLo[3]) : atanHi[3] + atanLo[3];
    }
    int id;
    if (magnitude < 0x3ee00000u) {  // |x| < 0.4375
        if (magnitude < 0x31000000u) {  // |x| < 2^-29
            return x;
        }
        id = -1;
    } else {
        const float t = streflopFabsf(x);
        if (magnitude < 0x3f300000u) {  // < 0.6875
            id = 0;
            x = (2.0f * t - 1.0f) / (2.0f + t);
        } else if (magnitude < 0x3f980000u) {  // < 1.1875
            id = 1;
            x = (t - 1.0f) / (t + 1.0f);
        } else if (magnitude < 0x401c0000u) {  // < 2.4375
            id = 2;
            x = (t - 1.5f) / (1.0f + 1.5f * t);
        } else {
            id = 3;
            x = -1.0f / t;
        }
    }
    // The sum of the eleven terms split into an odd and an even polynomial.
    const float z = x * x;
    const float w = z * z;
    const float *a = atanTerms;
    const float s1 = z * (a[0] + w * (a[2] + w * (a[4] + w * (a[6] + w * (a[8] + w * a[10])))));
    const float s2 = w * (a[1] + w * (a[3] + w * (a[5] + w * (a[7] + w * a[9]))));
    if (id < 0) {
        return x - x * (s1 + s2);
    }
    const float result = atanHi[id] - ((x * (s1 + s2) - atanLo[id]) - x);
    return negative ? -result : result;
}

float streflopAtan2f(float y, float x) {
    const uint32_t xBits = toBits(x);
    const uint32_t yBits = toBits(y);
    const uint32_t xMagnitude = xBits & magnitudeMask;
    const uint32_t yMagnitude = yBits & magnitudeMask;
    if (xMagnitude > exponentMask || yMagnitude > exponentMask) {
        return x + y;
    }
    if (xBits == 0x3f800000u) {
        return streflopAtanf(y);
    }
    // Quadrant: bit 0 the sign of y, bit 1 the sign of x.
    const int m = static_cast<int>((yBits >> 31) | ((xBits >> 30) & 2u));
    if (yMagnitude == 0) {
        switch (m) {
        case 0:
        case 1:
            return y;
        case 2:
            return pi + tiny;
        default:
            return -pi - tiny;
        }
    }
    if (xMagnitude == 0) {
        return (yBits & signMask) ? -piOver2 - tiny : piOver2 + tiny;
    }
    if (xMagnitude == exponentMask) {
        if (yMagnitude == exponentMask) {
            switch (m) {
            case 0:
                return piOver4 + tiny;
            case 1:
                return -piOver4 - tiny;
            case 2:
                return 3.0f * piOver4 + tiny;
            default:
                return -3.0f * piOver4 - tiny;
            }
        }
        switch (m) {
        case 0:
            return 0.0f;
        case 1:
            return -0.0f;
        case 2:
            return pi + tiny;
        default:
            return -pi - tiny;
        }
    }
    if (yMagnitude == exponentMask) {
        return (yBits & signMask) ? -piOver2 - tiny : piOver2 + tiny;
    }
    const int k = exponentField(yMagnitude) - exponentField(xMagnitude);
    float z;
    if (k > 60) {
        z = piOver2;
    } else if ((xBits & signMask) && k < -60) {
        z = 0.0f;
    } else {
        z = streflopAtanf(streflopFabsf(y / x));
    }
    switch (m) {
    case 0:
        return z;
    case 1:
        return fromBits(toBits(z) ^ signMask);
    case 2:
        return pi - (z - piLo);
    default:
        return (z - piLo) - pi;
    }
}

float streflopFloorf(float x) {
    uint32_t bits = toBits(x);
    const int e = exponentField(bits) - 127;
    const bool negative = (bits & signMask) != 0;
    if (e < 0) {
        if (!negative) {
            return 0.0f;
        }
        return (bits & magnitudeMask) != 0 ? -1.0f : x;
    }
    if (e >= 23) {
        return e == 128 ? x + x : x;  // NaN and infinity, or already integral
    }
    const uint32_t fraction = fractionMask >> e;
    if ((bits & fraction) == 0) {
        return x;
    }
    if (negative) {
        bits += hiddenBit >> e;
    }
    return fromBits(bits & ~fraction);
}

float streflopFmodf(float x, float y) {
    const uint32_t sign = toBits(x) & signMask;
    const uint32_t xMagnitude = toBits(x) & magnitudeMask;
    const uint32_t yMagnitude = toBits(y) & magnitudeMask;
    if (yMagnitude == 0 || xMagnitude >= exponentMask || yMagnitude > exponentMask) {
        return (x * y) / (x * y);
    }
    if (xMagnitude < yMagnitude) {
        return x;
    }
    const float signedZero = fromBits(sign);
    if (xMagnitude == yMagnitude) {
        return signedZero;
    }

    // Integer significands with bit 23 set and their exponents; subnormals are
    // normalised by shifting, their exponents going on down from -126.
    auto split = [](uint32_t magnitude, int &exponent) {
        if (magnitude < hiddenBit) {
            exponent = -126;
            while (magnitude < hiddenBit) {
                magnitude <<= 1;
                --exponent;
            }
            return magnitude;
        }
        exponent = static_cast<int>(magnitude >> 23) - 127;
        return (magnitude & fractionMask) | hiddenBit;
    };
    int xExponent;
    int yExponent;
    uint32_t xSignificand = split(xMagnitude, xExponent);
    const uint32_t ySignificand = split(yMagnitude, yExponent);

    // Shift and subtract over the exponent difference: exact at every step.
    for (int n = xExponent - yExponent; n > 0; --n) {
        if (xSignificand >= ySignificand) {
            xSignificand -= ySignificand;
            if (xSignificand == 0) {
                return signedZero;
            }
        }
        xSignificand += xSignificand;
    }
    if (xSignificand >= ySignificand) {
        xSignificand -= ySignificand;
    }
    if (xSignificand == 0) {
        return signedZero;
    }
    int exponent = yExponent;
    while (xSignificand < hiddenBit) {
        xSignificand += xSignificand;
        --exponent;
    }
    if (exponent >= -126) {
        return fromBits(sign | (xSignificand - hiddenBit) | (static_cast<uint32_t>(exponent + 127) << 23));
    }
    // A subnormal result: the bits shifted out are zero since the remainder is a
    // multiple of the smallest subnormal.
    return fromBits(sign | (xSignificand >> (-126 - exponent)));
}

float streflopKernelSinf(float x, float y, int iy) {
    if ((toBits(x) & magnitudeMask) < kernelTinyBits && static_cast<int>(x) == 0) {
        return x;
    }
    const float z = x * x;
    const float v = z * x;
    const float r = sinS2 + z * (sinS3 + z * (sinS4 + z * (sinS5 + z * sinS6)));
    if (iy == 0) {
        return x + v * (sinS1 + z * r);
    }
    return x - ((z * (0.5f * y - v * r) - y) - v * sinS1);
}

float streflopKernelCosf(float x, float y) {
    const uint32_t magnitude = toBits(x) & magnitudeMask;
    if (magnitude < kernelTinyBits && static_cast<int>(x) == 0) {
        return 1.0f;
    }
    const float z = x * x;
    const float r = z * (cosC1 + z * (cosC2 + z * (cosC3 + z * (cosC4 + z * (cosC5 + z * cosC6)))));
    if (magnitude < 0x3e99999au) {  // |x| < 0.3
        return 1.0f - (0.5f * z - (z * r - x * y));
    }
    // Subtracting a quarter of x (or 0.28125) first keeps 1 - 0.5z exact enough.
    const float qx = magnitude > 0x3f480000u ? 0.28125f : fromBits(magnitude - 0x01000000u);
    const float hz = 0.5f * z - qx;
    const float a = 1.0f - qx;
    return a - (hz - (z * r - x * y));
}

int32_t streflopRemPio2f(float x, float y[2]) {
    const uint32_t magnitude = toBits(x) & magnitudeMask;
    if (magnitude <= quarterPiBits) {
        y[0] = x;
        y[1] = 0.0f;
        return 0;
    }
    if (magnitude < 0x4016cbe4u) {  // 3pi/4
        return remPio2Near(x, magnitude, y);
    }
    if (magnitude <= 0x43490f80u) {  // 2^7 * pi/2
        return remPio2Medium(x, magnitude, y);
    }
    if (magnitude >= exponentMask) {
        y[0] = y[1] = x - x;
        return 0;
    }
    return remPio2Large(x, magnitude, y);
}

int32_t streflopKernelRemPio2f(const float *x, float *y, int e0, int nx, int prec) {
    if (prec < 0 || prec > 2) {
        prec = 2;
    }
    const int jk = initialTermCount[prec];
    const int jp = jk;
    const int jx = nx - 1;
    int jv = (e0 - 3) / 8;
    if (jv < 0) {
        jv = 0;
    }
    int q0 = e0 - 8 * (jv + 1);

    // f[0..jx+jk] holds the table entries that meet the argument pieces.
    float f[kernelCapacity];
    float q[kernelCapacity];
    float fq[kernelCapacity];
    int32_t iq[kernelCapacity];
    for (int i = 0, j = jv - jx; i <= jx + jk; ++i, ++j) {
        f[i] = j < 0 ? 0.0f : static_cast<float>(twoOverPi[j]);
    }
    for (int i = 0; i <= jk; ++i) {
        q[i] = productTerm(x, f, jx, i);
    }

    int jz = jk;
    int32_t n;
    int32_t ih;
    float z;
    for (;;) {
        z = distill(q, jz, iq);

        // The integer part modulo 8 gives n; the fraction is what is left.
        z = streflopScalbnf(z, q0);
        z -= 8.0f * streflopFloorf(z * 0.125f);
        n = static_cast<int32_t>(z);
        z -= static_cast<float>(n);
        // ih: 0 when the fraction is below one half, else it is replaced by
        // 1 - fraction and n steps up. With q0 = 0 the half bit is the top bit
        // (bit 7) of the 8-bit piece; testing bit 8, which is always clear,
        // would leave remainders up to pi/2 for the kernels and wreck the
        // results of about one large argument in forty.
        ih = 0;
        if (q0 > 0) {
            const int32_t i = iq[jz - 1] >> (8 - q0);
            n += i;
            iq[jz - 1] -= i << (8 - q0);
            ih = iq[jz - 1] >> (7 - q0);
        } else if (q0 == 0) {
            ih = iq[jz - 1] >> 7;
        } else if (z >= 0.5f) {
            ih = 2;
        }

        if (ih > 0) {  // fraction above one half: take 1 - fraction, n + 1
            n += 1;
            bool carry = false;
            for (int i = 0; i < jz; ++i) {
                const int32_t piece = iq[i];
                if (!carry) {
                    if (piece != 0) {
                        carry = true;
                        iq[i] = 0x100 - piece;
                    }
                } else {
                    iq[i] = 0xff - piece;
                }
            }
            if (q0 == 1) {
                iq[jz - 1] &= 0x7f;
            } else if (q0 == 2) {
                iq[jz - 1] &= 0x3f;
            }
            if (ih == 2) {
                z = 1.0f - z;
                if (carry) {
                    z -= streflopScalbnf(1.0f, q0);
                }
            }
        }

        // A fraction that cancelled to zero needs more terms of 2/pi.
        if (z != 0.0f) {
            break;
        }
        int32_t lowPieces = 0;
        for (int i = jz - 1; i >= jk; --i) {
            lowPieces |= iq[i];
        }
        if (lowPieces != 0) {
            break;
        }
        int k = 1;
        while (k < jk && iq[jk - k] == 0) {
            ++k;
        }
        if (jz + k + jx >= kernelCapacity || jv + jz + k >= twoOverPiCount) {
            break;  // never reached by a float argument
        }
        for (int i = jz + 1; i <= jz + k; ++i) {
            f[jx + i] = static_cast<float>(twoOverPi[jv + i]);
            q[i] = productTerm(x, f, jx, i);
        }
        jz += k;
    }

    // Drop zero pieces, or split the leading value into 8-bit pieces.
    if (z == 0.0f) {
        jz -= 1;
        q0 -= 8;
        while (jz > 0 && iq[jz] == 0) {
            jz--;
            q0 -= 8;
        }
    } else {
        z = streflopScalbnf(z, -q0);
        if (z >= two8) {
            const float high = static_cast<float>(static_cast<int32_t>(twoMinus8 * z));
            iq[jz] = static_cast<int32_t>(z - two8 * high);
            jz += 1;
            q0 += 8;
            iq[jz] = static_cast<int32_t>(high);
        } else {
            iq[jz] = static_cast<int32_t>(z);
        }
    }

    // Back to floating point, then times pi/2.
    float scale = streflopScalbnf(1.0f, q0);
    for (int i = jz; i >= 0; --i) {
        q[i] = scale * static_cast<float>(iq[i]);
        scale *= twoMinus8;
    }
    for (int i = jz; i >= 0; --i) {
        float sum = 0.0f;
        for (int k = 0; k <= jp && k <= jz - i; ++k) {
            sum += pio2Pieces[k] * q[i + k];
        }
        fq[jz - i] = sum;
    }

    // Compress into head and tail.
    float sum = 0.0f;
    for (int i = jz; i >= 0; --i) {
        sum += fq[i];
    }
    y[0] = ih == 0 ? sum : -sum;
    if (prec > 0) {
        float tail = fq[0] - sum;
        for (int i = 1; i <= jz; ++i) {
            tail += fq[i];
        }
        y[1] = ih == 0 ? tail : -tail;
    }
    return n & 7;
}

float streflopSinf(float x) {
    const uint32_t magnitude = toBits(x) & magnitudeMask;
    if (magnitude <= quarterPiBits) {
        return streflopKernelSinf(x, 0.0f, 0);
    }
    if (magnitude >= exponentMask) {
        return x - x;
    }
    float y[2];
    switch (streflopRemPio2f(x, y) & 3) {
    case 0:
        return streflopKernelSinf(y[0], y[1], 1);
    case 1:
        return streflopKernelCosf(y[0], y[1]);
    case 2:
        return -streflopKernelSinf(y[0], y[1], 1);
    default:
        return -streflopKernelCosf(y[0], y[1]);
    }
}

float streflopCosf(float x) {
    const uint32_t magnitude = toBits(x) & magnitudeMask;
    if (magnitude <= quarterPiBits) {
        return streflopKernelCosf(x, 0.0f);
    }
    if (magnitude >= exponentMask) {
        return x - x;
    }
    float y[2];
    switch (streflopRemPio2f(x, y) & 3) {
    case 0:
        return streflopKernelCosf(y[0], y[1]);
    case 1:
        return -streflopKernelSinf(y[0], y[1], 1);
    case 2:
        return -streflopKernelCosf(y[0], y[1]);
    default:
        return streflopKernelSinf(y[0], y[1], 1);
    }
}

float streflopScalbnf(float x, int n) {
    uint32_t bits = toBits(x);
    const uint32_t magnitude = bits & magnitudeMask;
    if (magnitude == 0) {
        return x;
    }
    if (magnitude >= exponentMask) {
        return x + x;
    }
    int exponent = exponentField(bits);
    if (exponent == 0) {  // subnormal: normalise first
        x *= two25;
        bits = toBits(x);
        exponent = exponentField(bits) - 25;
    }
    // n is bounded before it is added, so the sum cannot overflow.
    if (n > 50000) {
        return huge * streflopCopysignf(huge, x);
    }
    if (n < -50000) {
        return tiny * streflopCopysignf(tiny, x);
    }
    exponent += n;
    if (exponent > 0xfe) {
        return huge * streflopCopysignf(huge, x);
    }
    if (exponent < -24) {
        return tiny * streflopCopysignf(tiny, x);
    }
    if (exponent > 0) {
        return fromBits((bits & 0x807fffffu) | (static_cast<uint32_t>(exponent) << 23));
    }
    // Subnormal result: one rounding, in the multiplication.
    return fromBits((bits & 0x807fffffu) | (static_cast<uint32_t>(exponent + 25) << 23)) * twoMinus25;
}

}}  // namespace Shared::Util
