#pragma once

namespace Engine {

class Rigidbody;

/// The sideways force of one axle's tyres, applied at the axle on `body`: the axle sits `axleZ`
/// metres along the body's forward axis from its origin, its wheels turned `steerDegrees` to the
/// right. The force is the slip angle × `cornering` (1/rad) × `load` (N), never more than
/// `grip` × `load`, and never more than cancels the axle's sideways speed within the step of
/// `dt` seconds, so at parking speeds the tyres roll without sliding.
void ApplyTyreForce(Rigidbody& body, float dt, float axleZ, float steerDegrees, float load, float cornering,
                    float grip);

} // namespace Engine
