/*
 * Turns a target's position and heading, or the player's drag and zoom, into the camera's
 * transform once a frame. Loading checks the tuning, Awake enters the stored mode, and OnEnable
 * hooks Step in after the late updates. Step serves a pending mode request, reads input, updates
 * the focus and heading that the modes share, and ends in Place, which writes the transform and
 * the view height. Because focus and heading outlive a change of mode, a new mode can start from
 * the view the last one left. ShowAtStart lays an opening view over the two following modes and
 * relies on the heading that SetTarget worked out.
 */
#include "platform/vehicle/VehicleCameraRig.hpp"

#include "platform/assets/ComponentRegistry.hpp"
#include "platform/assets/JsonFields.hpp"
#include "platform/engine/MathHelpers.hpp"
#include "platform/engine/Time.hpp"
#include "platform/engine/Transform.hpp"
#include "platform/engine/World.hpp"
#include "platform/input/Input.hpp"
#include "platform/render/Screen.hpp"
#include "platform/vehicle/MobileDriveInput.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <glm/common.hpp>
#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

namespace Engine {
namespace {

// The index of a name is the value of its CameraMode, so the order must match the enum. With too
// few names the rest of the array would be null pointers, which ReadMode must not compare with a
// string.
constexpr std::array<const char*, CAMERA_MODE_COUNT> MODE_NAMES{"AttachTo", "SmoothFollow", "MouseOrbit",
                                                                "LookAt", "Free"};
constexpr glm::vec3 WORLD_UP{0.0f, 1.0f, 0.0f};
/// Seconds of full zoom axis one notch of the mouse wheel stands for.
constexpr float WHEEL_NOTCH_SECONDS = 0.1f;
/// Closer than this the smoothed view counts as arrived (metres, degrees).
constexpr float ARRIVED_DISTANCE = 1e-4f;
constexpr float ARRIVED_DEGREES = 1e-3f;

/// The unit vector along the ground at a heading (0 = +z, 90 = +x).
glm::vec3 HeadingDirection(float degrees) {
    float r = glm::radians(degrees);
    // Sine goes to x and cosine to z, which makes HeadingOf's atan2(x, z) the exact inverse.
    return {std::sin(r), 0.0f, std::cos(r)};
}

/// The heading of a direction's ground part; `fallback` when it points straight up or down.
float HeadingOf(glm::vec3 direction, float fallback) {
    // With no ground part to speak of, atan2 would turn rounding noise into a heading, so the
    // caller's last heading stands instead.
    if (std::abs(direction.x) < 1e-6f && std::abs(direction.z) < 1e-6f) {
        return fallback;
    }
    return glm::degrees(std::atan2(direction.x, direction.z));
}

/// The camera position behind and above `focus` for a heading.
glm::vec3 BehindAndAbove(glm::vec3 focus, float heading, float height, float distance) {
    // For a focus at the origin, heading 0, height 25 and distance 10 this gives (0, 25, -10).
    return focus - HeadingDirection(heading) * distance + WORLD_UP * height;
}

void RequireAtLeast(const JsonFields& at, const char* key, float value, float minimum) {
    // The negated test also rejects NaN, which a plain value < minimum would let through.
    if (!(value >= minimum)) {
        at.Fail(key, "a value of " + std::to_string(minimum) + " or more");
    }
}

void RequireOrdered(const JsonFields& at, const char* minKey, float minimum, float maximum) {
    // Equal limits pass and pin the value. An inverted pair must not get through, because
    // std::clamp is undefined when its lower bound exceeds the upper.
    if (!(minimum <= maximum)) {
        at.Fail(minKey, "a lower limit no greater than the upper one");
    }
}

// Accepts a whole number or an exact, case-sensitive name. A number out of range, an unknown name
// and any other JSON type all drop through to the one Fail at the end, which must not return, as
// no value follows it. LoadFields calls this only when the key is present.
CameraMode ReadMode(const JsonFields& fields) {
    const auto& value = fields.Json()["mode"];
    if (value.is_number_integer()) {
        int32_t number = 0;
        fields.Read("mode", number);
        if (number >= 0 && number < CAMERA_MODE_COUNT) {
            return static_cast<CameraMode>(number);
        }
    } else if (value.is_string()) {
        std::string name;
        fields.Read("mode", name);
        for (size_t i = 0; i < MODE_NAMES.size(); ++i) {
            if (name == MODE_NAMES[i]) {
                return static_cast<CameraMode>(i);
            }
        }
    }
    fields.Fail("mode", "a camera mode: AttachTo, SmoothFollow, MouseOrbit, LookAt, Free, or 0 to 4");
}

// Each group's limits are compared after all its fields have been read, so a check sees the final
// minimum and maximum whatever their order in the JSON.
void ReadTuning(const JsonFields& fields, VehicleCameraRigTuning& tuning) {
    fields.Read("fieldOfView", tuning.FieldOfView);
    // Both ends are excluded because view heights are multiplied by the tangent of half this
    // angle: 0 would show nothing, and at 180 the tangent has no finite value.
    if (!(tuning.FieldOfView > 0.0f && tuning.FieldOfView < 180.0f)) {
        fields.Fail("fieldOfView", "a field of view between 0 and 180 degrees");
    }
    if (fields.Has("attach")) {
        JsonFields at = fields.At("attach");
        at.ExpectObject();
        auto& t = tuning.AttachTo;
        at.Read("height", t.Height);
        at.Read("distance", t.Distance);
    }
    if (fields.Has("follow")) {
        JsonFields at = fields.At("follow");
        at.ExpectObject();
        auto& t = tuning.SmoothFollow;
        at.Read("height", t.Height);
        at.Read("distance", t.Distance);
        at.Read("positionSmoothTime", t.PositionSmoothTime);
        at.Read("headingSmoothTime", t.HeadingSmoothTime);
        RequireAtLeast(at, "positionSmoothTime", t.PositionSmoothTime, 0.0f);
        RequireAtLeast(at, "headingSmoothTime", t.HeadingSmoothTime, 0.0f);
    }
    if (fields.Has("orbit")) {
        JsonFields at = fields.At("orbit");
        at.ExpectObject();
        auto& t = tuning.MouseOrbit;
        at.Read("distance", t.Distance);
        at.Read("minDistance", t.MinDistance);
        at.Read("maxDistance", t.MaxDistance);
        at.Read("pitch", t.Pitch);
        at.Read("minPitch", t.MinPitch);
        at.Read("maxPitch", t.MaxPitch);
        at.Read("yawSpeed", t.YawSpeed);
        at.Read("pitchSpeed", t.PitchSpeed);
        at.Read("zoomSpeed", t.ZoomSpeed);
        RequireAtLeast(at, "minDistance", t.MinDistance, 0.0f);
        RequireOrdered(at, "minDistance", t.MinDistance, t.MaxDistance);
        RequireAtLeast(at, "minPitch", t.MinPitch, 0.0f);
        RequireOrdered(at, "minPitch", t.MinPitch, t.MaxPitch);
        // Past 90 degrees the cosine in the orbit offset turns negative, and the camera would tip
        // over to the far side of the target while the heading stayed as it was.
        if (t.MaxPitch > 90.0f) {
            at.Fail("maxPitch", "a pitch of at most 90 degrees");
        }
    }
    if (fields.Has("lookAt")) {
        JsonFields at = fields.At("lookAt");
        at.ExpectObject();
        at.Read("point", tuning.LookAtPoint.Point);
    }
    if (fields.Has("start")) {
        JsonFields at = fields.At("start");
        at.ExpectObject();
        auto& t = tuning.Start;
        at.Read("hold", t.Hold);
        at.Read("glideTime", t.GlideTime);
        at.Read("margin", t.Margin);
        RequireAtLeast(at, "hold", t.Hold, 0.0f);
        RequireAtLeast(at, "glideTime", t.GlideTime, 0.0f);
        RequireAtLeast(at, "margin", t.Margin, 0.0f);
    }
    if (fields.Has("free")) {
        JsonFields at = fields.At("free");
        at.ExpectObject();
        auto& t = tuning.FreePan;
        at.Read("height", t.Height);
        at.Read("minHeight", t.MinHeight);
        at.Read("maxHeight", t.MaxHeight);
        at.Read("panSpeed", t.PanSpeed);
        at.Read("zoomSpeed", t.ZoomSpeed);
        RequireAtLeast(at, "minHeight", t.MinHeight, 0.0f);
        RequireOrdered(at, "minHeight", t.MinHeight, t.MaxHeight);
    }
}

} // namespace

CameraMode NextCameraMode(CameraMode mode) {
    return static_cast<CameraMode>((static_cast<int>(mode) + 1) % CAMERA_MODE_COUNT);
}

// The mode is only stored here, without raising ModeChanged. Awake's EnterMode then sets up its
// orbit or free view from the tuning.
void VehicleCameraRig::LoadFields(const JsonFields& fields) {
    if (fields.Has("mode")) {
        _mode = ReadMode(fields);
    }
    ReadTuning(fields, _tuning);
}

// The view focus is set along with the focus so that Focus() is right even before the next step
// places the camera. A null target leaves the last focus and heading as they are.
void VehicleCameraRig::SetTarget(Transform* target) {
    _target = target;
    if (target) {
        _focus = target->Position();
        _viewFocus = _focus;
        _heading = WrapDegrees(HeadingOf(target->Forward(), _heading));
    }
}

// Measures the target and the points along the view's own right and up axes on the ground, then
// stores the centre and the view height that fit them. The camera itself moves only in the next
// Step, through PlaceFollowing. Without a target or outside the following modes the call changes
// nothing.
void VehicleCameraRig::ShowAtStart(const std::vector<glm::vec3>& points) {
    Transform* target = _target.Get();
    if (!target) {
        return;
    }
    float followHeight = 0.0f;
    float followDistance = 0.0f;
    if (_mode == CameraMode::AttachTo) {
        followHeight = _tuning.AttachTo.Height;
        followDistance = _tuning.AttachTo.Distance;
    } else if (_mode == CameraMode::SmoothFollow) {
        followHeight = _tuning.SmoothFollow.Height;
        followDistance = _tuning.SmoothFollow.Distance;
    } else {
        return;
    }
    // The rectangle, in the view's own axes, around the target and the points.
    glm::vec3 origin = target->Position();
    glm::vec3 up = HeadingDirection(_heading);
    // A quarter turn from up on the ground: at heading 0 up is +z and right is +x, at heading 90
    // up is +x and right is -z.
    glm::vec3 right{up.z, 0.0f, -up.x};
    // Both corners start at the target, so it is always inside the rectangle, even when there are
    // no points.
    glm::vec2 low{0.0f};
    glm::vec2 high{0.0f};
    for (const glm::vec3& point : points) {
        glm::vec3 d = point - origin;
        glm::vec2 along{glm::dot(d, right), glm::dot(d, up)};
        low = glm::min(low, along);
        high = glm::max(high, along);
    }
    const float margin = _tuning.Start.Margin;
    low -= glm::vec2(margin);
    high += glm::vec2(margin);
    glm::vec2 middle = (low + high) * 0.5f;
    float aspect = static_cast<float>(Screen::Width()) / static_cast<float>(Screen::Height());
    // The width is divided by the aspect to compare it as a height. With one point 20 right and 40
    // ahead, a margin of 3 and an aspect of 2, the rectangle is 26 by 46 and max(46, 13) asks for
    // 46.
    float needed = std::max(high.y - low.y, (high.x - low.x) / aspect);
    float halfAngle = glm::radians(_tuning.FieldOfView) * 0.5f;
    // The view height the mode has by itself, from its slant distance to the focus. Height 25 and
    // distance 10 at 50 degrees give about 25.1, so the 46 above would win.
    float own = 2.0f * std::sqrt(followHeight * followHeight + followDistance * followDistance) * std::tan(halfAngle);
    _openingFocus = origin + right * middle.x + up * middle.y;
    _openingViewHeight = std::max(needed, own);
    _openingHold = _tuning.Start.Hold;
    _opening = 1.0f;
}

void VehicleCameraRig::SetMode(CameraMode mode) {
    int number = static_cast<int>(mode);
    if (number < 0 || number >= CAMERA_MODE_COUNT) {
        throw std::invalid_argument("VehicleCameraRig: no camera mode " + std::to_string(number));
    }
    if (mode == _mode) {
        return;
    }
    // The mode is entered before the event, so listeners already read the new one from
    // CurrentMode.
    EnterMode(mode);
    ModeChanged.Invoke(mode);
}

// Stores the view without switching mode. Entering the free mode resets the height to the tuned
// one but keeps focus and heading, so call this after SetMode for the height to last.
void VehicleCameraRig::SetFreeView(glm::vec3 focus, float height, float heading) {
    const auto& t = _tuning.FreePan;
    _focus = focus;
    _freeHeight = std::clamp(height, t.MinHeight, t.MaxHeight);
    _heading = WrapDegrees(heading);
}

// Uses EnterMode because SetMode would return at once for the mode already stored. It also ends
// any opening, so ShowAtStart has to come later.
void VehicleCameraRig::Awake() {
    CameraChangeRequested = false;
    EnterMode(_mode);
}

void VehicleCameraRig::OnEnable() {
    // The world is remembered both to keep a second enable from adding another hook and to remove
    // the hook from the world that holds it. The callback captures this rig, so it must be removed
    // before the rig goes away.
    if (_hookWorld == nullptr) {
        _hookWorld = &World::Current();
        _hook = _hookWorld->AddFrameHook(FramePhase::AfterLateUpdate, [this] { Step(); });
    }
    // A drag that began while the rig was off starts afresh.
    _wasLooking = false;
}

void VehicleCameraRig::OnDisable() {
    if (_hookWorld != nullptr) {
        _hookWorld->RemoveFrameHook(_hook);
        _hookWorld = nullptr;
    }
}

// Orbit starts at the present heading so that the view does not swing round, while tilt and
// distance come from the tuning: a pitch of 5 with a minimum of 15 starts at 15.
void VehicleCameraRig::EnterMode(CameraMode mode) {
    _mode = mode;
    _opening = 0.0f;
    switch (mode) {
    case CameraMode::MouseOrbit: {
        const auto& t = _tuning.MouseOrbit;
        _orbitYaw = _heading;
        _orbitPitch = std::clamp(t.Pitch, t.MinPitch, t.MaxPitch);
        _orbitDistance = std::clamp(t.Distance, t.MinDistance, t.MaxDistance);
        break;
    }
    case CameraMode::Free: {
        const auto& t = _tuning.FreePan;
        _freeHeight = std::clamp(t.Height, t.MinHeight, t.MaxHeight);
        break;
    }
    default:
        // The following modes pick up from the view as it stands.
        break;
    }
}

void VehicleCameraRig::Step() {
    if (CameraChangeRequested) {
        // Cleared before SetMode, so a request made by a listener of the change survives and is
        // served in the next step.
        CameraChangeRequested = false;
        SetMode(NextCameraMode(_mode));
        // A listener of the change may have switched the rig off.
        if (!IsActiveAndEnabled()) {
            return;
        }
    }

    const MobileDriveInput* touch = MobileDriveInput::CameraSlot;
    bool looking = touch ? touch->ReadLookInput : Input::GetMouseButton(0);
    glm::vec2 pointer = Input::MousePosition();
    glm::vec2 drag = looking && _wasLooking ? pointer - _lastPointer : glm::vec2(0.0f);
    _wasLooking = looking;
    // Recorded in every step that gets here, before any mode can return for want of a target, so
    // the next drag is measured from one step ago and not from an old position.
    _lastPointer = pointer;
    float dt = Time::DeltaTime();
    // The zoom axis runs for the frame's time; a wheel notch counts as the full axis held for
    // WHEEL_NOTCH_SECONDS, so it zooms the same step at any frame rate (and not while paused).
    float zoom = touch ? touch->ZoomAxis : 0.0f;
    if (dt > 0.0f) {
        // Dividing by the frame time cancels the later multiplication by it: at 0.02 s a notch
        // adds 5, and 5 * 30 m/s * 0.02 s is 3 m.
        zoom += Input::MouseScrollDelta() * WHEEL_NOTCH_SECONDS / dt;
    }
    Transform* target = _target.Get();

    switch (_mode) {
    case CameraMode::AttachTo: {
        if (!target) {
            return;
        }
        _focus = target->Position();
        _heading = WrapDegrees(HeadingOf(target->Forward(), _heading));
        const auto& t = _tuning.AttachTo;
        PlaceFollowing(t.Height, t.Distance);
        break;
    }
    case CameraMode::SmoothFollow: {
        if (!target) {
            return;
        }
        const auto& t = _tuning.SmoothFollow;
        glm::vec3 gap = target->Position() - _focus;
        // Closing a share of the gap each step never quite reaches the target, so the last 0.1 mm
        // is taken in one go.
        _focus = glm::length(gap) <= ARRIVED_DISTANCE
                     ? target->Position()
                     : _focus + gap * SmoothingShare(dt, t.PositionSmoothTime);
        float wanted = HeadingOf(target->Forward(), _heading);
        // Wrapping the difference picks the shorter way round: from 170 to -170 the raw -340
        // becomes 20, and the view turns through 180 rather than back through 0.
        float turn = WrapDegrees(wanted - _heading);
        _heading = std::abs(turn) <= ARRIVED_DEGREES
                       ? WrapDegrees(wanted)
                       : WrapDegrees(_heading + turn * SmoothingShare(dt, t.HeadingSmoothTime));
        PlaceFollowing(t.Height, t.Distance);
        break;
    }
    case CameraMode::MouseOrbit: {
        if (!target) {
            return;
        }
        const auto& t = _tuning.MouseOrbit;
        _focus = target->Position();
        // Drag is in pixels and is not scaled by frame time, so turning and tilting still work
        // while time stands still.
        _orbitYaw = WrapDegrees(_orbitYaw + drag.x * t.YawSpeed);
        _orbitPitch = std::clamp(_orbitPitch + drag.y * t.PitchSpeed, t.MinPitch, t.MaxPitch);
        _orbitDistance = std::clamp(_orbitDistance - zoom * t.ZoomSpeed * dt, t.MinDistance, t.MaxDistance);
        _heading = _orbitYaw;
        float pitch = glm::radians(_orbitPitch);
        // Splits the distance into a part backwards and a part upwards: 30 m at 60 degrees is 15 m
        // back and about 26 m up. At 90 degrees the camera is straight above, and Place falls back
        // on the heading for the screen's top.
        glm::vec3 offset = -HeadingDirection(_orbitYaw) * std::cos(pitch) * _orbitDistance +
                           WORLD_UP * std::sin(pitch) * _orbitDistance;
        Place(_focus + offset);
        break;
    }
    case CameraMode::LookAt: {
        if (!target) {
            return;
        }
        glm::vec3 point = _tuning.LookAtPoint.Point;
        _focus = target->Position();
        // Points from the camera to the target, so the screen's top leads away from the camera. A
        // target straight below the point keeps the previous heading.
        _heading = WrapDegrees(HeadingOf(_focus - point, _heading));
        Place(point);
        break;
    }
    case CameraMode::Free: {
        const auto& t = _tuning.FreePan;
        // The ground follows the pointer: dragging right moves the view's ground point left,
        // dragging down (window y grows downwards) moves it towards the top of the screen.
        glm::vec3 up = HeadingDirection(_heading);
        glm::vec3 right{up.z, 0.0f, -up.x};
        // At heading 0 and 0.05 m per pixel, a drag of 20 pixels to the right moves the focus 1 m
        // towards -x.
        _focus += (-right * drag.x + up * drag.y) * t.PanSpeed;
        _freeHeight = std::clamp(_freeHeight - zoom * t.ZoomSpeed * dt, t.MinHeight, t.MaxHeight);
        Place(_focus + WORLD_UP * _freeHeight);
        break;
    }
    }
}

void VehicleCameraRig::PlaceFollowing(float height, float distance) {
    if (_opening <= 0.0f) {
        Place(BehindAndAbove(_focus, _heading, height, distance));
        return;
    }
    float dt = Time::DeltaTime();
    // The step that uses up the hold still shows the full opening; the glide begins in the one
    // after.
    if (_openingHold > 0.0f) {
        _openingHold -= dt;
    } else {
        _opening *= 1.0f - SmoothingShare(dt, _tuning.Start.GlideTime);
        // The share only shrinks by a factor, so it is cut to 0 here; otherwise IsOpening would
        // stay true long after the views look alike.
        if (_opening < 1e-3f) {
            _opening = 0.0f;
        }
    }
    // The mode's own view drawn back along its line of sight until it sees as much as the
    // opening's share asks, looking at a point on the way from the opening's centre.
    float halfAngle = glm::radians(_tuning.FieldOfView) * 0.5f;
    float own = 2.0f * std::sqrt(height * height + distance * distance) * std::tan(halfAngle);
    float wanted = own + (_openingViewHeight - own) * _opening;
    // Height and distance grow by the same factor, which keeps the viewing angle. With an own view
    // of 25, an opening of 46 and a share of 0.5, wanted is 35.5 and the factor 1.42. A camera
    // with no height or distance has nothing to stretch and keeps 1.
    float stretch = own > 0.0f ? std::max(wanted / own, 1.0f) : 1.0f;
    // The blended point is kept apart from _focus, so the opening does not disturb the smoothing
    // that follows the target.
    glm::vec3 look = _focus + (_openingFocus - _focus) * _opening;
    Place(BehindAndAbove(look, _heading, height * stretch, distance * stretch), look);
}

void VehicleCameraRig::Place(glm::vec3 position) { Place(position, _focus); }

void VehicleCameraRig::Place(glm::vec3 position, glm::vec3 focus) {
    _viewFocus = focus;
    Transform& self = GetTransform();
    self.SetPosition(position);
    glm::vec3 look = focus - position;
    // Looking (nearly) straight down, world up says nothing: the heading is the screen's top.
    bool steep = std::abs(look.x) < 1e-3f && std::abs(look.z) < 1e-3f;
    self.LookAt(focus, steep ? HeadingDirection(_heading) : WORLD_UP);
    float halfAngle = glm::radians(_tuning.FieldOfView) * 0.5f;
    // The height of the view cone's slice at the focus: 40 m away at 50 degrees it is about 37.3
    // m.
    _viewHeight = 2.0f * glm::length(look) * std::tan(halfAngle);
}

REGISTER_COMPONENT(VehicleCameraRig)

} // namespace Engine
