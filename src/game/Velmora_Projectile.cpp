/*
 * Straight-line flight shared by the projectile kinds. Launch fixes a unit direction, and each
 * update moves the sprite one speed step along it, lets the subclass act through OnFlight, then
 * tests the grid cells under its circle and calls OnHitWall for each blocked one. Victims call
 * HitTest themselves. The flight state is saved after the sprite's record in the order it is read
 * back.
 */
#include "game/Velmora_Projectile.h"

#include "game/Velmora_GameLevel.h"
#include "game/Velmora_MyGame.h"
#include "game/Velmora_SavedState.h"
#include "game/navigation/Game_OrientedRect.h"

namespace {
constexpr float kHalfCell = 32.0f;
} // namespace

Core::Object* Projectile::Clone()
{
    return new ("Velmora_Projectile", __LINE__) Projectile(*this);
}

void Projectile::OnStart()
{
    MyGame* game = MyGame::GetInstance();
    // If the current level is not a GameLevel this stays null, and the projectile then flies
    // without wall tests.
    level = game != nullptr ? dynamic_cast<GameLevel*>(game->GetCurrentLevel()) : nullptr;
}

void Projectile::Launch(float lifeTime_, float radiusScale_, float targetX, float targetY, float speed_)
{
    lifeTime = lifeTime_;
    radiusScale = radiusScale_;
    speed = speed_;
    // At the target itself the direction stays zero and the projectile stands still.
    direction = Math::Vector3D(targetX - GetPositionX(), targetY - GetPositionY(), 0.0f);
    direction.UpdatePlanarLength();
    direction.NormalizePlanar();
}

bool Projectile::HitTest(float x, float y, float r) const
{
    const float reach = GetScaleX() * radiusScale + r;
    const float dx = x - GetPositionX();
    const float dy = y - GetPositionY();
    // The reach uses scale times radiusScale directly, not the virtual GetRadius. Example: scale
    // 2, radiusScale 1 and r 16 give a reach of 18, and a circle at offset (10, 15) has 325
    // against 324, so it misses.
    return reach * reach > dx * dx + dy * dy;
}

void Projectile::UpdateScript(float dt)
{
    // The hidden master never moves.
    if (!GetVisible())
        return;
    OnFlight(dt);
    SetDirection(direction.x, direction.y);
    // The step ignores dt. From (0, 0) towards (30, 40) the direction is (0.6, 0.8), so with speed
    // 5 it moves (3, 4) on each update.
    SetPosition(GetPositionX() + direction.x * speed, GetPositionY() + direction.y * speed);
    if (level == nullptr)
        return;
    const float radius = GetRadius();
    const float x = GetPositionX();
    const float y = GetPositionY();
    std::vector<Math::Vector2D> centres;
    // Cells are tested as squares of half-size 32 against the virtual radius, so subclasses that
    // override GetRadius change what counts as touching a wall.
    level->cellQuery.ListCellsAround(x, y, radius, centres);
    for (const Math::Vector2D& c : centres) {
        if (level->GetCellAt(c) == 0)
            continue;
        // Every covered wall is tested; ending twice is the same as once.
        if (OrientedRect(c.x, c.y, kHalfCell, kHalfCell).OverlapsCircle(x, y, radius))
            OnHitWall();
    }
}

void Projectile::RelinkAfterLoad(GameLevel& owner)
{
    level = &owner;
}

// After the sprite's record: its flight (time left, size, direction, speed).
void Projectile::SaveToFile(Core::File& file)
{
    Orvane::Sprite::SaveToFile(file);
    file.WriteFloat(lifeTime);
    file.WriteFloat(radiusScale);
    SavedState::WritePlain(file, direction);
    file.WriteFloat(speed);
}

void Projectile::LoadFromFile(Core::File& file)
{
    Orvane::Sprite::LoadFromFile(file);
    lifeTime = file.ReadFloat();
    radiusScale = file.ReadFloat();
    SavedState::ReadPlain(file, direction);
    speed = file.ReadFloat();
}
