#pragma once

namespace Engine {

/// The touch driving record the vehicle package polls. The on-screen controls own one and
/// publish it in the two static slots while they are shown; the vehicle's input reads
/// `VehicleSlot`, the camera rig's modes read `CameraSlot`. The slots never own the record.
struct MobileDriveInput {
    /// −1 full left .. 1 full right.
    float Steer = 0.0f;
    /// 0 .. 1 throttle.
    float Forward = 0.0f;
    /// 0 .. 1 brake, and reverse once stopped.
    float Backward = 0.0f;
    /// True when a free touch may turn the orbit camera.
    bool ReadLookInput = false;
    /// Zoom of the orbit camera, −1 .. 1.
    float ZoomAxis = 0.0f;

    /// Zeroes every value and clears ReadLookInput.
    void Reset();

    /// The record the vehicle's input component reads, or nullptr.
    static MobileDriveInput* VehicleSlot;
    /// The record the camera rig's modes read, or nullptr.
    static MobileDriveInput* CameraSlot;
};

} // namespace Engine
