#include "engine/Math.h"

namespace engine {

Quaternion Quaternion::Euler(Vector3 d) {
    // Z, then X, then Y, as 2D engines conventionally compose them. In double, like eulerAngles().
    constexpr double kHalfRad = 3.14159265358979323846 / 360.0;
    const double cx = std::cos(d.x * kHalfRad), sx = std::sin(d.x * kHalfRad);
    const double cy = std::cos(d.y * kHalfRad), sy = std::sin(d.y * kHalfRad);
    const double cz = std::cos(d.z * kHalfRad), sz = std::sin(d.z * kHalfRad);
    Quaternion q;
    q.w = static_cast<float>(cy * cx * cz + sy * sx * sz);
    q.x = static_cast<float>(cy * sx * cz + sy * cx * sz);
    q.y = static_cast<float>(sy * cx * cz - cy * sx * sz);
    q.z = static_cast<float>(cy * cx * sz - sy * sx * cz);
    return q;
}

namespace {
float Wrap360(float deg) {
    float r = std::fmod(deg, 360.0f);
    if (r < 0) r += 360.0f;
    if (r >= 360.0f) r -= 360.0f;
    return r;
}
}  // namespace

Vector3 Quaternion::eulerAngles() const {
    // Inverse of Euler() above: the angles are read off the rotation matrix of q = qy * qx * qz. The
    // x angle is atan2 of its sine and cosine, never asin, so it stays exact close to +-90 degrees,
    // and y and z stay defined down to a cosine of almost 0. In double, so the pair round-trips.
    const double X = x, Y = y, Z = z, W = w;
    const double norm = X * X + Y * Y + Z * Z + W * W;
    if (!(norm > 0)) return {0, 0, 0};  // no rotation at all (or NaN): nothing to read
    const double s = 2.0 / norm;
    const double m12 = s * (Y * Z - W * X);        // -sin x
    const double m10 = s * (X * Y + W * Z);        // cos x sin z
    const double m11 = 1.0 - s * (X * X + Z * Z);  // cos x cos z
    const double m02 = s * (X * Z + W * Y);        // cos x sin y
    const double m22 = 1.0 - s * (X * X + Y * Y);  // cos x cos y
    const double cosX = std::hypot(m10, m11);
    const double ex = std::atan2(-m12, cosX);
    double ey;
    double ez;
    if (cosX > 1e-12) {
        ey = std::atan2(m02, m22);
        ez = std::atan2(m10, m11);
    } else {
        // At the pole only y - z (or y + z) is defined; all of it goes to y.
        const double m00 = 1.0 - s * (Y * Y + Z * Z);
        const double m20 = s * (X * Z - W * Y);
        ey = std::atan2(-m20, m00);
        ez = 0;
    }
    constexpr double kDeg = 180.0 / 3.14159265358979323846;
    return {Wrap360(static_cast<float>(ex * kDeg)), Wrap360(static_cast<float>(ey * kDeg)),
            Wrap360(static_cast<float>(ez * kDeg))};
}

}  // namespace engine
