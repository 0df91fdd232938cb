#include "engine/Math.h"

namespace engine {

Quaternion Quaternion::Euler(Vector3 d) {
    // Z, then X, then Y, as 2D engines conventionally compose them.
    const float cx = std::cos(d.x * kDegToRad * 0.5f), sx = std::sin(d.x * kDegToRad * 0.5f);
    const float cy = std::cos(d.y * kDegToRad * 0.5f), sy = std::sin(d.y * kDegToRad * 0.5f);
    const float cz = std::cos(d.z * kDegToRad * 0.5f), sz = std::sin(d.z * kDegToRad * 0.5f);
    Quaternion q;
    q.w = cy * cx * cz + sy * sx * sz;
    q.x = cy * sx * cz + sy * cx * sz;
    q.y = sy * cx * cz - cy * sx * sz;
    q.z = cy * cx * sz - sy * sx * cz;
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
    // Inverse of Euler() above.
    const float sinX = 2.0f * (w * x - y * z);
    float ex;
    float ey;
    float ez;
    if (std::fabs(sinX) >= 0.9999f) {
        ex = std::copysign(90.0f, sinX);
        ey = 2.0f * std::atan2(y, w) * kRadToDeg;
        ez = 0;
    } else {
        ex = std::asin(sinX) * kRadToDeg;
        ey = std::atan2(2.0f * (w * y + x * z), 1.0f - 2.0f * (x * x + y * y)) * kRadToDeg;
        ez = std::atan2(2.0f * (w * z + x * y), 1.0f - 2.0f * (x * x + z * z)) * kRadToDeg;
    }
    return {Wrap360(ex), Wrap360(ey), Wrap360(ez)};
}

}  // namespace engine
