#pragma once

#include "platform/engine/Behaviour.hpp"
#include "platform/engine/Callbacks.hpp"
#include "platform/engine/Object.hpp"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <vector>

namespace Engine {

class Transform;
class World;

/// The follow camera's ways of looking at its target.
enum class CameraMode {
    /// Locked behind and above the target, turning with it.
    AttachTo = 0,
    /// Behind and above the target, gliding after its position and heading.
    SmoothFollow = 1,
    /// Around the target: drag to turn and tilt, the zoom axis to come closer or go further.
    MouseOrbit = 2,
    /// From a fixed authored point, turned towards the target.
    LookAt = 3,
    /// Straight down from above a point that the player drags over the ground.
    Free = 4,
};

/// Number of camera modes; the next mode after the last is the first.
constexpr int CAMERA_MODE_COUNT = 5;

/// The mode after `mode` (Free wraps to AttachTo).
CameraMode NextCameraMode(CameraMode mode);

/// Authored tuning of the rig, per mode. Lengths in metres, angles in degrees, times in seconds.
struct VehicleCameraRigTuning {
    struct Attach {
        float Height = 25.0f;
        /// Behind the target, along its backward axis.
        float Distance = 8.0f;
    };
    struct Follow {
        float Height = 25.0f;
        float Distance = 10.0f;
        /// Time for the gap between view and target position to shrink to 1/e (about 37 %);
        /// 0 follows at once.
        float PositionSmoothTime = 0.3f;
        /// The same for the gap between view heading and target heading.
        float HeadingSmoothTime = 0.6f;
    };
    struct Orbit {
        /// Distance from the target when the mode is entered, kept within the limits.
        float Distance = 30.0f;
        float MinDistance = 10.0f;
        float MaxDistance = 80.0f;
        /// Elevation above the ground plane when entered: 0 level with the target, 90 above.
        float Pitch = 60.0f;
        float MinPitch = 15.0f;
        float MaxPitch = 90.0f;
        /// Degrees per pixel of drag.
        float YawSpeed = 0.25f;
        float PitchSpeed = 0.25f;
        /// Metres per second at full zoom axis (1 comes closer, −1 goes away).
        float ZoomSpeed = 30.0f;
    };
    struct LookAt {
        /// World position of the camera.
        glm::vec3 Point{0.0f, 30.0f, -30.0f};
    };
    struct Free {
        /// Height above the ground point when the mode is entered, kept within the limits.
        float Height = 40.0f;
        float MinHeight = 10.0f;
        float MaxHeight = 120.0f;
        /// Metres of ground per pixel of drag.
        float PanSpeed = 0.05f;
        /// Metres per second at full zoom axis.
        float ZoomSpeed = 30.0f;
    };

    /// The opening view of a level (see VehicleCameraRig::ShowAtStart).
    struct Opening {
        /// Seconds of play the opening view holds before it glides into the mode's own view.
        float Hold = 1.5f;
        /// Time for the gap between the opening view and the mode's own to shrink to 1/e.
        float GlideTime = 0.7f;
        /// Ground kept free around what it shows, metres, on every side.
        float Margin = 3.0f;
    };

    Attach AttachTo;
    Follow SmoothFollow;
    Opening Start;
    Orbit MouseOrbit;
    LookAt LookAtPoint;
    Free FreePan;
    /// Vertical field of view, in degrees (0 .. 180, exclusive).
    float FieldOfView = 50.0f;
};

/// The follow camera: a behaviour on the scene's camera object that puts its own transform
/// where the current mode wants the camera, looking at the view's ground point (`Focus`), and
/// reports the top-down view the drawing needs (`Focus`, `Heading`, `ViewHeight`).
///
/// When: once per frame after every LateUpdate (the engine's AfterLateUpdate hook), so it sees
/// the target where this frame's updates left it. Each such step it first serves a pending
/// `CameraChangeRequested` (clears it, moves to the next mode, raises `ModeChanged`), then
/// places the camera. It moves on scaled frame time: at time scale 0 smoothing and zoom stand
/// still. A disabled or inactive rig does nothing at all: it neither moves nor reads nor clears
/// the request, so a request made meanwhile is served in its first step once enabled again. A
/// newly created rig drops a request left over from before it existed (an earlier level's).
///
/// Look input (orbit and free modes): while `MobileDriveInput::CameraSlot` holds a record,
/// exactly while its `ReadLookInput` is true; otherwise while the primary mouse button is held.
/// The drag is the pointer's movement (`Input::MousePosition`) between two steps with look
/// input; the first step of a drag moves nothing. The zoom axis is the camera slot's `ZoomAxis`,
/// plus the mouse wheel: one notch away from the player comes as much closer as the full axis
/// does in 0.1 s (3 m with the default zoom speeds), towards the player goes as far away.
///
/// Without a target (never set, or destroyed) the following modes hold the camera where it is;
/// the free mode needs none.
///
/// Authored fields: "mode" (a name such as "SmoothFollow", or its number; default
/// "SmoothFollow"), "fieldOfView", and one object per mode: "attach" {"height", "distance"},
/// "follow" {"height", "distance", "positionSmoothTime", "headingSmoothTime"}, "orbit"
/// {"distance", "minDistance", "maxDistance", "pitch", "minPitch", "maxPitch", "yawSpeed",
/// "pitchSpeed", "zoomSpeed"}, "lookAt" {"point": [x, y, z]}, "free" {"height", "minHeight",
/// "maxHeight", "panSpeed", "zoomSpeed"}, "start" {"hold", "glideTime", "margin"}; see
/// VehicleCameraRigTuning for units and defaults.
class VehicleCameraRig final : public Behaviour {
    BUSBAY_COMPONENT(VehicleCameraRig)
public:
    /// Set by the touch controls (or a key) to ask for the next mode; served and cleared by the
    /// rig after the frame's updates. Several requests before then make one change.
    static inline bool CameraChangeRequested = false;

    void LoadFields(const JsonFields& fields) override;

    /// What the camera follows; kept weakly, so it reads as null once the object is destroyed.
    /// Setting a target puts the view on it at once; following modes glide only after it.
    void SetTarget(Transform* target);
    Transform* Target() const { return _target.Get(); }

    /// Opens on a view, turned as the following view is, that shows the target and every one of
    /// `points` (world) on a screen of `Screen`'s shape, with `Start.Margin` to spare, and never
    /// closer than the mode's own view; it holds for `Start.Hold` seconds of play, then glides
    /// into the mode's own view. Only the two following modes (AttachTo, SmoothFollow) open so;
    /// a change of mode ends the opening. Call it after `SetTarget`.
    void ShowAtStart(const std::vector<glm::vec3>& points);
    /// Whether the opening view still shows (held or gliding).
    bool IsOpening() const { return _opening > 0.0f; }

    CameraMode CurrentMode() const { return _mode; }
    /// Sets the free mode's view (CameraMode::Free) for something else that moves it (the view
    /// of a watched replay): the ground point `focus` seen straight down from `height` metres
    /// (kept within the free mode's limits), the top of the screen towards `heading` degrees.
    /// The camera goes there in the rig's next step, if the rig is then in the free mode.
    void SetFreeView(glm::vec3 focus, float height, float heading);
    /// Changes the mode at once and raises `ModeChanged`; the same mode again does nothing.
    /// A value outside the enum throws std::invalid_argument.
    void SetMode(CameraMode mode);
    /// Raised with the new mode on every change of mode.
    Callbacks<CameraMode> ModeChanged;

    VehicleCameraRigTuning& Tuning() { return _tuning; }
    const VehicleCameraRigTuning& Tuning() const { return _tuning; }

    /// The ground point at the centre of the view, world metres.
    glm::vec3 Focus() const { return _viewFocus; }
    /// Where the top of the screen points, in degrees about the world's up axis (0 = +z,
    /// 90 = +x), in −180 .. 180.
    float Heading() const { return _heading; }
    /// Metres of world seen from the bottom to the top of the screen at the focus.
    float ViewHeight() const { return _viewHeight; }

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void Step();
    void EnterMode(CameraMode mode);
    /// Puts the transform at `position`, looking at the focus, and works out the view height.
    void Place(glm::vec3 position);
    void Place(glm::vec3 position, glm::vec3 focus);
    /// The following modes' placement: behind and above the focus, drawn out towards the
    /// opening view while it shows.
    void PlaceFollowing(float height, float distance);

    VehicleCameraRigTuning _tuning;
    CameraMode _mode = CameraMode::SmoothFollow;
    Ref<Transform> _target;

    glm::vec3 _focus{0.0f};
    /// The ground point the view looks at: the focus, or on the way from the opening view to it.
    glm::vec3 _viewFocus{0.0f};
    float _heading = 0.0f;
    /// The opening view's share of the view, 1 .. 0; its centre and height; seconds it still holds.
    float _opening = 0.0f;
    glm::vec3 _openingFocus{0.0f};
    float _openingViewHeight = 0.0f;
    float _openingHold = 0.0f;
    float _viewHeight = 0.0f;
    float _orbitYaw = 0.0f;
    float _orbitPitch = 0.0f;
    float _orbitDistance = 0.0f;
    float _freeHeight = 0.0f;

    bool _wasLooking = false;
    glm::vec2 _lastPointer{0.0f};

    World* _hookWorld = nullptr;
    int _hook = 0;
};

} // namespace Engine
