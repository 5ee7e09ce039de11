#pragma once

#include <cstdint>
#include <vector>

// Converts CIE L*a*b* colours to 8-bit sRGB. Lab values are relative to a
// reference white (D50 for the Lab of print and of most files); the white is
// carried to the D65 white of sRGB by Bradford adaptation, so that neutral
// colours (a* = b* = 0) come out exactly grey and L* = 100 exactly white.
class LabToSrgb {
public:
    static constexpr double kD50x = 0.3457, kD50y = 0.3585;

    // The reference white as a chromaticity (x, y); an impossible one is
    // taken as D50.
    explicit LabToSrgb(double whiteX = kD50x, double whiteY = kD50y);

    // L* from 0 to 100, a* and b* about -128 to 127; writes blue, green, red.
    void Convert(double lightness, double a, double b, uint8_t* bgr) const;

private:
    double m_white[3];               // XYZ of the reference white, Y = 1
    double m_toRgb[3][3];            // reference XYZ to linear sRGB, adapted
    std::vector<uint8_t> m_encoded;  // linear 0..1 in kSteps steps to sRGB bytes
};
