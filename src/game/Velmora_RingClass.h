#pragma once
// RingClass: the ring that rides on the queen. It shows her travel mode (blue while she follows
// her route or waits, red during her straight approach to a site) and draws her remaining
// route as a trail of markers copied from the sprite "QueenPath", one per waypoint, each
// pointing along the route and a tenth fainter than the one before. The markers ("_Path")
// live one frame: every update removes the old trail and lays a new one.
#include <vector>

#include "framework/Orvane_Sprite.h"
#include "game/Velmora_LevelRelink.h"
#include "math/Math_Vector2D.h"

class RingClass : public Orvane::Sprite, public LevelRelinked {
    CORE_OBJECT_CLASS(RingClass, "RingClass")
public:
    RingClass() = default;
    explicit RingClass(const std::vector<Core::RefPtr<Orvane::SpriteAnimation>>& animations)
        : Orvane::Sprite(animations)
    {
    }
    RingClass(const RingClass& other) : Orvane::Sprite(other) { }
    Core::Object* Clone() override;

    void OnStart() override;
    void OnEnd() override { }
    void UpdateScript(float dt) override;
    void RelinkAfterLoad(GameLevel& level) override;
    // After the sprite's record: the trail's last and end points (the ring turns toward the
    // end point before it lays the new trail).
    void SaveToFile(Core::File& file) override;
    void LoadFromFile(Core::File& file) override;

private:
    Core::RefPtr<Orvane::Sprite> markerMaster;
    Math::Vector2D lastPoint;
    Math::Vector2D endPoint;
};
