/*
 * Defines the two shared slots, empty until a record is published, and a reset that leaves them
 * untouched.
 */
#include "platform/vehicle/MobileDriveInput.hpp"

namespace Engine {

MobileDriveInput* MobileDriveInput::VehicleSlot = nullptr;
MobileDriveInput* MobileDriveInput::CameraSlot = nullptr;

void MobileDriveInput::Reset() {
    Steer = 0.0f;
    Forward = 0.0f;
    Backward = 0.0f;
    ZoomAxis = 0.0f;
    ReadLookInput = false;
}

} // namespace Engine
