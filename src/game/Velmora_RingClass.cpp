/*
 * A ring sprite that sits on the object named queen and draws her remaining route. Each update it
 * moves onto her and deletes every object named _Path. Then, unless she has no path or has just
 * arrived, it clones the QueenPath sprite once per remaining waypoint into its own layer.
 * lastPoint chains each marker's heading from the one before, and endPoint keeps the final
 * waypoint for the next update's heading.
 */
#include "game/Velmora_RingClass.h"

#include "framework/Orvane_Layer.h"
#include "game/Velmora_ObjectLookup.h"
#include "game/Velmora_QueenBoid.h"
#include "game/Velmora_SavedState.h"

namespace {
const Core::String& QueenName()
{
    static const Core::String name("queen");
    return name;
}
const Core::String& MarkerName()
{
    static const Core::String name("_Path");
    return name;
}
} // namespace

Core::Object* RingClass::Clone()
{
    return new ("Velmora_RingClass", __LINE__) RingClass(*this);
}

void RingClass::OnStart()
{
    markerMaster = FindObjectByName<Orvane::Sprite>(Core::String("QueenPath"));
    SetCurrentAnimationName(Core::String("BLUE_INDICATE"), false);
    lastPoint = GetPosition();
}

// The marker to copy is found by name again; the points were read with the ring.
void RingClass::RelinkAfterLoad(GameLevel&)
{
    markerMaster = FindObjectByName<Orvane::Sprite>(Core::String("QueenPath"));
}

void RingClass::SaveToFile(Core::File& file)
{
    Orvane::Sprite::SaveToFile(file);
    SavedState::WritePlain(file, lastPoint);
    SavedState::WritePlain(file, endPoint);
}

void RingClass::LoadFromFile(Core::File& file)
{
    Orvane::Sprite::LoadFromFile(file);
    SavedState::ReadPlain(file, lastPoint);
    SavedState::ReadPlain(file, endPoint);
}

void RingClass::UpdateScript(float)
{
    if (QueenBoid* queen = FindObjectByName<QueenBoid>(QueenName())) {
        SetPosition(queen->GetPosition());
        // Faces the end recorded on the previous update, since endPoint is only set further down.
        SetDirection(endPoint.x - GetPositionX(), endPoint.y - GetPositionY());
    }
    std::vector<Orvane::GameObject*> oldMarkers;
    Orvane::FindGameObjectsByName(MarkerName(), oldMarkers);
    // All objects with the marker name are removed, whichever ring made them, and rebuilt below.
    for (Orvane::GameObject* marker : oldMarkers)
        marker->Destroy();

    QueenBoid* queen = FindObjectByName<QueenBoid>(QueenName());
    if (queen == nullptr)
        return;
    // Blue while she follows waypoints, red on the straight approach to a site.
    SetCurrentAnimationName(Core::String(queen->IsOnPath() ? "BLUE_INDICATE" : "RED_INDICATE"), false);
    const PathWaypointList& path = queen->GetPath();
    if (path.empty() || queen->HasArrived())
        return;

    // Past the tenth marker the opacity goes below 0; the sprite takes it as it is.
    float opacity = 1.0f;
    // Markers start at her current waypoint, so reached waypoints drop out, and opacity runs 1.0,
    // 0.9, 0.8 and so on.
    for (size_t i = queen->GetCurrentWaypoint(); i < path.size(); ++i) {
        const Math::Vector2D centre(path[i].x, path[i].y);
        if (markerMaster.Get() != nullptr && GetLayer() != nullptr) {
            Core::RefPtr<Orvane::Sprite> marker(dynamic_cast<Orvane::Sprite*>(markerMaster->Clone()));
            if (marker.Get() != nullptr) {
                marker->SetName(MarkerName());
                marker->SetPosition(centre);
                marker->SetDirection(centre.x - lastPoint.x, centre.y - lastPoint.y);
                marker->SetOpacity(opacity);
                marker->Stop();
                GetLayer()->AddGameObject(marker.Get());
            }
        }
        lastPoint = centre;
        endPoint = centre;
        opacity -= 0.1f;
    }
    // Reset to the ring's present position so the next update's first marker points from here.
    lastPoint = GetPosition();
}
