/*
 * Builds the camera object around an engine camera node hung under the object's own node. It
 * remembers the game context it was made in, so on cleanup or destruction it can stop being that
 * context's active listener and be dropped from its viewports. The static listener functions go
 * through CurrentContext(), while instance methods use the stored m_context, so the two reach
 * different games when another one is current. UpdateFromKeyboard reads and writes the flight
 * state kept in the current context, so cameras in one game share a single flight pose.
 */
#include "framework/Orvane_Camera.h"

#include "framework/Orvane_GameContext.h"
#include "framework/Orvane_Viewport.h"
#include "input/Input_Keyboard.h"
#include "math/Math_Quaternion.h"
#include "math/Math_Vector3D.h"

namespace Orvane {

namespace {

Math::Vector3D Transformed(const Math::Matrix4& m, float x, float y, float z)
{
    // Only x, y and z of the transformed four-component point are kept.
    const Math::Vector4D v = m.TransformPoint(x, y, z);
    return Math::Vector3D(v.x, v.y, v.z);
}

Math::Vector3D NormalizedDifference(const Math::Vector3D& a, const Math::Vector3D& origin)
{
    // Taking the difference from the transformed origin removes any translation, leaving a unit
    // direction.
    Math::Vector3D d(a.x - origin.x, a.y - origin.y, a.z - origin.z);
    d.Normalize();
    return d;
}

void Turn(Math::Quaternion& q, Math::Vector3D axis, float degrees)
{
    Math::Quaternion step;
    step.FromAxisAngle(axis, degrees);
    q *= step;
    // Renormalizing after every step keeps repeated small turns from drifting away from unit
    // length.
    q.Normalize();
}
} // namespace

Camera::Camera(float fov) : m_context(CurrentContextRef()), fieldOfView(fov)
{
    sceneCamera.Assign(new ("Orvane_Camera", __LINE__) Engine::Camera(fieldOfView, kNear, kFar));
    m_sceneNode->AddChild(Core::RefPtr<Engine::Node>(sceneCamera.Get()));
    // The first camera made in a game becomes its listener; later cameras leave the listener as it
    // is.
    if (!m_context->activeListener)
        m_context->activeListener = this;
}

Camera::Camera(const Camera& other)
    : GameObject(other), m_context(CurrentContextRef()), fieldOfView(other.fieldOfView), cleanupDone(other.cleanupDone)
{
    // The copy gets its own clone of the engine camera rather than sharing the other's. It also
    // copies cleanupDone, so a copy of a cleaned-up camera skips cleanup.
    sceneCamera.Assign(static_cast<Engine::Camera*>(other.sceneCamera->Clone()));
    m_sceneNode->AddChild(Core::RefPtr<Engine::Node>(sceneCamera.Get()));
    CallOnClone(other);
}

Camera::~Camera()
{
    // Cleanup returns early when cleanupDone is set, which is why the listener and viewport
    // release is repeated below.
    Camera::Cleanup();
    // A camera loaded as already cleaned up skips its cleanup; it still must not stay
    // the listener or a viewport's camera once it is gone.
    if (m_context->activeListener == this)
        m_context->activeListener = nullptr;
    Viewport::DropCamera(*m_context, this);
}

int Camera::PushToScript(lua_State* state)
{
    return PushUserdata(state, this, "Camera");
}

Core::Object* Camera::Clone()
{
    return new ("Orvane_Camera", __LINE__) Camera(*this);
}

void Camera::Cleanup()
{
    if (cleanupDone)
        return;
    if (m_context->activeListener == this)
        m_context->activeListener = nullptr;
    // Viewports hold cameras without a count: none may keep a camera that is gone.
    Viewport::DropCamera(*m_context, this);
    cleanupDone = true;
    GameObject::Cleanup();
}

void Camera::SetFOV(float degrees)
{
    fieldOfView = degrees;
    sceneCamera->SetFOV(degrees);
}

void Camera::MakeActiveListener()
{
    m_context->activeListener = this;
}

bool Camera::IsActiveListener() const
{
    return m_context->activeListener == this;
}

Camera* Camera::GetActiveListener()
{
    // This uses the current game, not the game a particular camera was made in.
    return CurrentContext().activeListener;
}

void Camera::ClearActiveListener()
{
    CurrentContext().activeListener = nullptr;
}

void Camera::SaveActiveListener(Core::File& file)
{
    file.WriteObject(CurrentContext().activeListener);
}

void Camera::LoadActiveListener(Core::File& file)
{
    Camera* camera = nullptr;
    Core::ReadObjectPointer(file, camera);
    // A null reference read back clears the listener.
    CurrentContext().activeListener = camera;
}

void Camera::BuildFrustum(Math::Frustum& frustum, int32_t width, int32_t height) const
{
    sceneCamera->SetupProjection(frustum, width, height);
}

void Camera::SaveToFile(Core::File& file)
{
    GameObject::SaveToFile(file);
    file.WriteBool(cleanupDone);
    file.WriteFloat(fieldOfView);
}

void Camera::LoadFromFile(Core::File& file)
{
    GameObject::LoadFromFile(file);
    // The fields are read in the order SaveToFile writes them: the flag, then the field of view.
    cleanupDone = file.ReadBool();
    fieldOfView = file.ReadFloat();
    // The scene camera otherwise keeps the field of view it was built with, so the loaded value is
    // pushed to it here.
    sceneCamera->SetFOV(fieldOfView);
}

void Camera::UpdateFromKeyboard()
{
    UpdateFromKeyboard(Input::GetKeyboard());
}

void Camera::UpdateFromKeyboard(const Input::Keyboard* keyboard)
{
    CameraFlight& flight = CurrentContext().flight;
    // Normalizing first makes the matrix built from the rotation a pure rotation.
    flight.rotation.Normalize();
    Math::Matrix4 r;
    flight.rotation.ToMatrix(r);
    // Forward is the rotated -z direction, right is +x and up is +y, each measured from the
    // rotated origin and made unit length.
    const Math::Vector3D origin = Transformed(r, 0.0f, 0.0f, 0.0f);
    const Math::Vector3D forward = NormalizedDifference(Transformed(r, 0.0f, 0.0f, -1.0f), origin);
    const Math::Vector3D right = NormalizedDifference(Transformed(r, 1.0f, 0.0f, 0.0f), origin);
    const Math::Vector3D up = NormalizedDifference(Transformed(r, 0.0f, 1.0f, 0.0f), origin);
    // A null keyboard counts as no key held.
    auto pressed = [keyboard](int code) { return keyboard && keyboard->IsPressed(code); };
    auto move = [&flight](const Math::Vector3D& axis, float amount) {
        flight.translation =
            Math::Vector3D(flight.translation.x + axis.x * amount, flight.translation.y + axis.y * amount,
                           flight.translation.z + axis.z * amount);
    };
    // Each held key moves by 4 units or turns by 4 degrees per call. Opposite keys held together
    // cancel: for example, the up and down arrows add +4 and then -4 along forward.
    if (pressed(33))
        move(forward, 4.0f); // up arrow
    if (pressed(35))
        move(forward, -4.0f); // down arrow
    if (pressed(69))
        move(up, 4.0f); // Q
    if (pressed(53))
        move(up, -4.0f); // A
    if (pressed(78))
        move(right, -4.0f); // Z
    if (pressed(76))
        move(right, 4.0f); // X
    if (pressed(75))
        Turn(flight.rotation, right, -4.0f); // W
    if (pressed(71))
        Turn(flight.rotation, right, 4.0f); // S
    if (pressed(34))
        Turn(flight.rotation, up, 4.0f); // right arrow
    if (pressed(32))
        Turn(flight.rotation, up, -4.0f); // left arrow
    if (pressed(74))
        Turn(flight.rotation, forward, 4.0f); // V
    if (pressed(55))
        Turn(flight.rotation, forward, -4.0f); // C
    if (pressed(70))
        flight.Reset(); // R
    // The rotation taken at the start: a turn made by this call shows from the next one.
    m_sceneNode->SetMatrix(
        Math::Matrix4::Translation(flight.translation.x, flight.translation.y, flight.translation.z) * r);
}

} // namespace Orvane
