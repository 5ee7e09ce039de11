#include "image/codecs/LabToSrgb.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kD65x = 0.3127, kD65y = 0.3290;
constexpr int kSteps = 4096;

// The cone response matrix of the Bradford transform and its inverse.
constexpr double kBradford[3][3] = {{0.8951, 0.2664, -0.1614}, {-0.7502, 1.7135, 0.0367}, {0.0389, -0.0685, 1.0296}};
constexpr double kBradfordInverse[3][3] = {
    {0.9869929, -0.1470543, 0.1599627}, {0.4323053, 0.5183603, 0.0492912}, {-0.0085287, 0.0400428, 0.9684867}};
// XYZ (D65) to linear sRGB.
constexpr double kXyzToSrgb[3][3] = {{3.2406, -1.5372, -0.4986}, {-0.9689, 1.8758, 0.0415}, {0.0557, -0.2040, 1.0570}};

void WhiteOf(double x, double y, double* xyz) {
    xyz[0] = x / y;
    xyz[1] = 1.0;
    xyz[2] = (1.0 - x - y) / y;
}

void Apply(const double m[3][3], const double* v, double* out) {
    for (int r = 0; r < 3; ++r) out[r] = m[r][0] * v[0] + m[r][1] * v[1] + m[r][2] * v[2];
}

void Multiply(const double a[3][3], const double b[3][3], double out[3][3]) {
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) out[r][c] = a[r][0] * b[0][c] + a[r][1] * b[1][c] + a[r][2] * b[2][c];
}

// The inverse of Lab's companding: f(t) = t^(1/3) above (6/29)^3.
double Expanded(double f) {
    constexpr double kDelta = 6.0 / 29.0;
    return f > kDelta ? f * f * f : 3.0 * kDelta * kDelta * (f - 4.0 / 29.0);
}

uint8_t SrgbByte(double linear) {
    const double v = linear <= 0.0031308 ? 12.92 * linear : 1.055 * std::pow(linear, 1.0 / 2.4) - 0.055;
    return uint8_t(std::lround(std::clamp(v, 0.0, 1.0) * 255.0));
}

}  // namespace

LabToSrgb::LabToSrgb(double whiteX, double whiteY) {
    if (!(whiteX > 0 && whiteY > 0 && whiteX + whiteY < 1)) {
        whiteX = kD50x;
        whiteY = kD50y;
    }
    WhiteOf(whiteX, whiteY, m_white);
    double d65[3];
    WhiteOf(kD65x, kD65y, d65);

    // Bradford: to cone responses, scale from the source white to D65, back.
    double source[3], target[3];
    Apply(kBradford, m_white, source);
    Apply(kBradford, d65, target);
    double scaled[3][3];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) scaled[r][c] = kBradford[r][c] * target[r] / source[r];
    double adapt[3][3];
    Multiply(kBradfordInverse, scaled, adapt);
    Multiply(kXyzToSrgb, adapt, m_toRgb);

    // The rounded published matrices carry the white to (1, 1, 1) only
    // within 1e-4: each row is scaled so that it does so exactly.
    double white[3];
    Apply(m_toRgb, m_white, white);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) m_toRgb[r][c] /= white[r];

    m_encoded.resize(kSteps + 1);
    for (int i = 0; i <= kSteps; ++i) m_encoded[size_t(i)] = SrgbByte(double(i) / kSteps);
}

void LabToSrgb::Convert(double lightness, double a, double b, uint8_t* bgr) const {
    const double fy = (lightness + 16.0) / 116.0;
    const double relative[3] = {Expanded(fy + a / 500.0), Expanded(fy), Expanded(fy - b / 200.0)};
    const double xyz[3] = {relative[0] * m_white[0], relative[1] * m_white[1], relative[2] * m_white[2]};
    double rgb[3];
    Apply(m_toRgb, xyz, rgb);
    for (int c = 0; c < 3; ++c) {
        const double at = std::clamp(rgb[c], 0.0, 1.0) * kSteps;
        bgr[2 - c] = m_encoded[size_t(std::lround(at))];
    }
}
